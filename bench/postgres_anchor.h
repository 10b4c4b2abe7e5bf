/*
 * Runs a private PostgreSQL cluster from a folder under /tmp named after this process, with a
 * blocking loopback HTTP server in front of it. start() goes through startCluster() (initdb, then
 * pg_ctl start, reachable only over a Unix socket), creates the daily_events table with two
 * indexes, and calls listen(). listen() starts an acceptor thread, which starts one serve() thread
 * per client; each of those threads holds one libpq connection for its life. stop(), also run by
 * the destructor, closes the listener so the acceptor ends, joins every thread, then stops the
 * cluster and deletes its folder. startAnchor() finds the installation and reports on a stream why
 * an anchor cannot run.
 */
#pragma once

// The anchor the write rate is compared with: a throwaway PostgreSQL cluster (the server of this
// machine's installation, run as its own system user) behind the thinnest HTTP front that does the
// same work per request as the data API's insert: read the request, parse its JSON row, insert it
// with a prepared statement and commit, answer 201. One connection to the database per client
// connection, as a pooled backend would have.

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QTextStream>
#include <atomic>
#include <cstring>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Holds running threads and a listening descriptor; the std::thread members also make it
// non-copyable.
class PostgresAnchor {
public:
    // The folder of this machine's PostgreSQL programs (initdb, pg_ctl); empty when it has none.
    static QString installedBinDir() {
        const QString initdb = QStandardPaths::findExecutable(QStringLiteral("initdb"));
        // The link to initdb found on the PATH is resolved first, so the folder returned is the
        // one that really holds it; pg_ctl is later looked for in that same folder.
        return initdb.isEmpty() ? QString() : QFileInfo(QFileInfo(initdb).canonicalFilePath()).path();
    }

    ~PostgresAnchor() { stop(); }

    // Starts the cluster and the front; false (with why()) when this machine cannot.
    bool start(const QString& binDir) {
        if (!startCluster(binDir)) return false;
        PGconn* db = PQconnectdb(m_conninfo.constData());
        if (PQstatus(db) != CONNECTION_OK) {
            PQfinish(db);
            return fail(QStringLiteral("cannot connect to the cluster"));
        }
        // The columns match the eight serve() fills, and the server fills created_at; every insert
        // therefore also updates the primary key and both indexes.
        PQclear(PQexec(
            db, "CREATE TABLE daily_events (id text PRIMARY KEY, school_id text NOT NULL, child_id text,"
                " title text NOT NULL, description text, author_id text, type text,"
                " date timestamp NOT NULL, created_at timestamptz DEFAULT now())"));
        PQclear(PQexec(db, "CREATE INDEX ON daily_events (school_id, date)"));
        PQclear(PQexec(db, "CREATE INDEX ON daily_events (child_id, date)"));
        PQfinish(db);
        // The front opens only once the table exists, so no request can reach a missing table.
        return listen();
    }

    // Starts the cluster alone, for clients of the database's own protocol (conninfo()).
    bool startCluster(const QString& binDir) {
        m_bin = binDir;
        // The process id keeps concurrent runs on one machine in separate folders.
        m_dir = QStringLiteral("/tmp/pimbrook-anchor-%1").arg(QCoreApplication::applicationPid());
        QDir().mkpath(m_dir);
        // The server refuses to run as root: the installation's own user runs it.
        const bool root = ::geteuid() == 0;
        // As root the programs run as the postgres user (see runAs()), which must own the folder
        // to create the data in it.
        if (root && QProcess::execute(QStringLiteral("chown"), {QStringLiteral("postgres"), m_dir}) != 0)
            return fail(QStringLiteral("cannot hand the cluster folder to the postgres user"));
        // Spreads runs over 15432 to 16431: process 12345 gets 15777. With listen_addresses empty
        // no TCP port opens; the number only names the socket file in the folder, and conninfo
        // repeats it.
        m_port = 15432 + int(QCoreApplication::applicationPid() % 1000);
        // Trust authentication and the superuser postgres let every later connection in without a
        // password.
        if (!runAs(root, m_bin + QStringLiteral("/initdb"),
                   {QStringLiteral("-D"), m_dir + QStringLiteral("/data"), QStringLiteral("-A"),
                    QStringLiteral("trust"), QStringLiteral("-U"), QStringLiteral("postgres")}))
            return fail(QStringLiteral("initdb failed"));
        const QString options = QStringLiteral("-k %1 -p %2 -c listen_addresses='' -c max_connections=100")
                                    .arg(m_dir)
                                    .arg(m_port);
        // With -w, pg_ctl returns only once the server accepts connections, so the first connect
        // in start() does not race the server's startup.
        if (!runAs(root, m_bin + QStringLiteral("/pg_ctl"),
                   {QStringLiteral("-D"), m_dir + QStringLiteral("/data"), QStringLiteral("-o"), options,
                    QStringLiteral("-w"), QStringLiteral("-l"), m_dir + QStringLiteral("/log"),
                    QStringLiteral("start")}))
            return fail(QStringLiteral("the cluster did not start"));
        // Set only after a successful start, so stop() stops and deletes only a cluster that came
        // up.
        m_root = root;
        m_started = true;
        // A directory given as host makes libpq use the Unix socket inside it.
        m_conninfo =
            QStringLiteral("host=%1 port=%2 user=postgres dbname=postgres").arg(m_dir).arg(m_port).toUtf8();
        return true;
    }

    const QByteArray& conninfo() const { return m_conninfo; }
    // The HTTP front's port, picked by the kernel in listen(); not the cluster's.
    quint16 port() const { return m_httpPort; }
    QString why() const { return m_why; }

    void stop() {
        m_stopping = true;
        // Shutting down and closing the listener makes the acceptor's blocked accept() fail, which
        // ends its loop.
        if (m_listener >= 0) {
            ::shutdown(m_listener, SHUT_RDWR);
            ::close(m_listener);
            m_listener = -1;
        }
        // The acceptor is joined first, so no thread is added to m_connections while the loop
        // below walks it.
        if (m_acceptor.joinable()) m_acceptor.join();
        // A serve() thread ends only when its client closes or a send fails, so stop() waits for
        // the clients to disconnect.
        for (auto& thread : m_connections)
            if (thread.joinable()) thread.join();
        m_connections.clear();
        if (m_started) {
            runAs(m_root, m_bin + QStringLiteral("/pg_ctl"),
                  {QStringLiteral("-D"), m_dir + QStringLiteral("/data"), QStringLiteral("-m"),
                   QStringLiteral("fast"), QStringLiteral("-w"), QStringLiteral("stop")});
            m_started = false;
            QDir(m_dir).removeRecursively();
        }
    }

private:
    bool fail(const QString& why) {
        m_why = why;
        return false;
    }

    static bool runAs(bool root, const QString& program, const QStringList& arguments) {
        QProcess process;
        if (root)
            process.start(
                QStringLiteral("runuser"),
                QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"), program} +
                    arguments);
        else
            process.start(program, arguments);
        // True only when the program finished within two minutes, exited normally and returned 0;
        // a timeout or a crash counts as failure.
        return process.waitForFinished(120'000) && process.exitStatus() == QProcess::NormalExit &&
               process.exitCode() == 0;
    }

    bool listen() {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        // The zeroed address leaves port 0, so the kernel picks a free port; getsockname() reads
        // it back below.
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_listener, 64) != 0)
            return fail(QStringLiteral("the front cannot listen"));
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_httpPort = ntohs(address.sin_port);
        m_acceptor = std::thread([this] {
            for (;;) {
                const int client = ::accept(m_listener, nullptr, nullptr);
                // accept() fails once stop() has closed the listener, which ends the thread.
                if (client < 0) return;
                m_connections.emplace_back([this, client] { serve(client); });
            }
        });
        return true;
    }

    void serve(int client) {
        PGconn* db = PQconnectdb(m_conninfo.constData());
        PQclear(PQprepare(
            db, "insert",
            "INSERT INTO daily_events (id, school_id, child_id, title, description, author_id, type,"
            " date) VALUES ($1, $2, $3, $4, $5, $6, $7, $8)",
            8, nullptr));
        static const char* const kColumns[] = {"id",          "school_id", "child_id", "title",
                                               "description", "author_id", "type",     "date"};
        QByteArray in;
        char buffer[16 * 1024];
        for (;;) {
            // Each pass either answers one complete buffered request or reads more bytes. Bytes
            // past a request stay in `in`, so pipelined or split requests are handled in order.
            const qsizetype end = in.indexOf("\r\n\r\n");
            qsizetype length = -1;
            if (end >= 0) {
                const QByteArray head = in.left(end).toLower();
                const qsizetype at = head.indexOf("content-length:");
                // 15 is the length of "content-length:", and the value runs to the end of its
                // line: "content-length: 42\r" gives 42. On the head's last line there is no '\r',
                // so the length goes negative and mid() takes the rest of the head. With no such
                // header the body length is 0.
                length =
                    at < 0 ? 0 : head.mid(at + 15, head.indexOf('\r', at) - at - 15).trimmed().toLongLong();
            }
            if (end >= 0 && in.size() >= end + 4 + length) {
                const QJsonObject row = QJsonDocument::fromJson(in.mid(end + 4, length)).object();
                // Only this request is dropped, so a pipelined one after it stays in the buffer.
                in.remove(0, end + 4 + length);
                std::vector<QByteArray> values;
                std::vector<const char*> pointers;
                for (const char* column : kColumns)
                    values.push_back(row.value(QLatin1String(column)).toString().toUtf8());
                // Pointers are taken only after every value is in place, because growing `values`
                // would move the arrays they point into.
                for (const auto& value : values)
                    pointers.push_back(value.constData());
                PGresult* result =
                    PQexecPrepared(db, "insert", int(pointers.size()), pointers.data(), nullptr, nullptr, 0);
                const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
                PQclear(result);
                const char* answer = ok ? "HTTP/1.1 201 Created\r\ncontent-length: 0\r\n\r\n"
                                        : "HTTP/1.1 500 Internal Server Error\r\ncontent-length: 0\r\n\r\n";
                // With MSG_NOSIGNAL, writing to a closed client gives an error that ends the loop,
                // rather than a SIGPIPE that would end the process.
                if (::send(client, answer, strlen(answer), MSG_NOSIGNAL) < 0) break;
                continue;
            }
            const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
            if (got <= 0) break;
            in.append(buffer, got);
        }
        ::close(client);
        PQfinish(db);
    }

    QString m_bin;
    QString m_dir;
    QString m_why;
    QByteArray m_conninfo;
    int m_port = 0;
    bool m_root = false;
    bool m_started = false;
    int m_listener = -1;
    quint16 m_httpPort = 0;
    std::atomic<bool> m_stopping{false};
    std::thread m_acceptor;
    std::vector<std::thread> m_connections;
};

// Starts `anchor` (this one or the LISTEN/NOTIFY one) on this machine's PostgreSQL with `args` after its
// folder, or says on `out` why there is none: true when it runs.
template <typename Anchor, typename... Args>
bool startAnchor(Anchor& anchor, QTextStream& out, const Args&... args) {
    const QString bin = PostgresAnchor::installedBinDir();
    if (bin.isEmpty()) {
        out << "PostgreSQL is not installed: no anchor\n";
        return false;
    }
    // `args` follow the folder; PostgresAnchor's own start() takes none.
    if (!anchor.start(bin, args...)) {
        out << "PostgreSQL anchor not started: " << anchor.why() << "\n";
        return false;
    }
    return true;
}
