/*
 * Runs the built server executable as a separate process for tests. run() and output() run
 * one-shot commands, while start() and serve() launch a long-running server and wait until it
 * prints its listening URL. anonKey() and createSchool() pull values out of command output with
 * regular expressions, and apiRequest() and waitFor() make and await network calls against a
 * served instance. A Served owns its QProcess and stops it in its destructor, so letting one go
 * out of scope ends the server.
 */
#include "server_process.h"

#include <QEventLoop>
#include <QNetworkReply>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace serverprocess {

QString program() {
    return QStringLiteral(PIMBROOK_SERVER_EXE);
}

Finished run(const QStringList& arguments) {
    QProcess process;
    process.start(program(), arguments);
    Finished finished;
    // On a timeout the default code -1 and empty text come back, so callers see a failure.
    if (!process.waitForFinished(60'000)) return finished;
    finished.code = process.exitCode();
    finished.out = QString::fromUtf8(process.readAllStandardOutput());
    finished.err = QString::fromUtf8(process.readAllStandardError());
    return finished;
}

QString output(const QStringList& arguments) {
    const Finished finished = run(arguments);
    // A failed command yields an empty string, which the regex parsers below turn into empty
    // captures.
    return finished.code == 0 ? finished.out : QString();
}

Served::~Served() {
    stop();
}

void Served::stop() {
    // Nothing to stop for a moved-from or default Served, or once the process has ended.
    if (!process || process->state() == QProcess::NotRunning) return;
    process->terminate();
    // terminate() asks the process to end; kill() follows only when it is still running after ten
    // seconds, and the last wait lets it exit.
    if (!process->waitForFinished(10'000)) process->kill();
    process->waitForFinished(10'000);
}

Served start(const QString& program, const QStringList& arguments, const QString& errorFile) {
    Served served;
    served.process = std::make_unique<QProcess>();
    served.process->setStandardErrorFile(errorFile.isEmpty() ? QProcess::nullDevice() : errorFile);
    served.process->start(program, arguments);
    static const QRegularExpression listening(u"listening on (https?://\\S+)"_s);
    // Output is accumulated because the listening line may arrive across several reads. The loop
    // also ends when a wait passes 30 seconds or the process exits, and baseUrl is then left
    // empty.
    while (served.process->waitForReadyRead(30'000)) {
        served.printed += QString::fromUtf8(served.process->readAllStandardOutput());
        const auto match = listening.match(served.printed);
        if (match.hasMatch()) {
            served.baseUrl = match.captured(1);
            break;
        }
    }
    return served;
}

Served serve(const QString& data, const QStringList& extra, const QString& errorFile) {
    // Port 0 lets the system choose a free port, which start() learns from the printed listening
    // line.
    return start(
        program(),
        QStringList{u"serve"_s, u"--data"_s, data, u"--host"_s, u"127.0.0.1"_s, u"--port"_s, u"0"_s} + extra,
        errorFile);
}

QByteArray anonKey(const QString& data) {
    return QRegularExpression(u"SUPABASE_ANON_KEY=(\\S+)"_s)
        .match(output({u"keys"_s, u"--data"_s, data}))
        .captured(1)
        .toLatin1();
}

QString createSchool(const QString& data) {
    const QString created =
        output({u"create-school"_s, u"--data"_s, data, u"--name"_s, u"Scuola"_s, u"--admin-email"_s,
                u"admin@scuola.it"_s, u"--admin-password"_s, u"secret-password"_s});
    return QRegularExpression(u"created, id (\\S+)"_s).match(created).captured(1);
}

QNetworkRequest apiRequest(const QString& url, const QByteArray& apiKey, const QByteArray& token) {
    QNetworkRequest request{QUrl(url)};
    request.setRawHeader("apikey", apiKey);
    // With no token, the api key itself goes out as the bearer, as an anonymous client sends it.
    request.setRawHeader("authorization", "Bearer " + (token.isEmpty() ? apiKey : token));
    request.setRawHeader("content-type", "application/json");
    return request;
}

QByteArray waitFor(QNetworkReply* reply, int* status) {
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The reply may already be finished before the connection was made, and its finished signal
    // would then never reach the loop.
    if (!reply->isFinished()) loop.exec();
    if (status) *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // deleteLater only schedules the deletion, so the body can still be read on the next line.
    reply->deleteLater();
    return reply->readAll();
}

} // namespace serverprocess
