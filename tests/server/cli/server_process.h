#pragma once

// `pimbrook-server` as a process of its own, for the tests that need the real command: killed outright,
// run twice on one folder, started on a copy, on a disk of its own, over TLS.

#include <QByteArray>
#include <QNetworkRequest>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>

class QNetworkReply;

namespace serverprocess {

// The built server.
QString program();

struct Finished {
    int code = -1;
    QString out, err;
};
// Runs one command to its end (at most a minute).
Finished run(const QStringList& arguments);
// Its standard output when it succeeded, else nothing.
QString output(const QStringList& arguments);

struct Served {
    std::unique_ptr<QProcess> process;
    QString baseUrl; // empty when the server did not start listening
    QString printed; // its standard output until then
    Served() = default;
    Served(Served&&) = default;
    Served& operator=(Served&&) = default;
    ~Served(); // stops the server
    void stop();
};
// Starts `program` `arguments` (a server, or a command that ends by starting one) and waits for the
// listening line. Its standard error goes to `errorFile` (none by default: a server logs every request).
Served start(const QString& program, const QStringList& arguments, const QString& errorFile = {});
// `serve --data DATA --host 127.0.0.1 --port 0` plus `extra`.
Served serve(const QString& data, const QStringList& extra = {}, const QString& errorFile = {});

// The anon key of a data folder (from `keys`).
QByteArray anonKey(const QString& data);
// `create-school` with admin@scuola.it / secret-password; returns the school's id.
QString createSchool(const QString& data);

QNetworkRequest apiRequest(const QString& url, const QByteArray& apiKey, const QByteArray& token);
// Waits for the reply (its body), with the HTTP status in `status`.
QByteArray waitFor(QNetworkReply* reply, int* status = nullptr);

} // namespace serverprocess
