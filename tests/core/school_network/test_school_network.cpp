#include "await_task.h"
#include "school_fixture.h"
#include "services/platform/backend_client.h"
#include "supabase/memory_session_store.h"
#include "supabase/realtime_client.h"
#include "supabase/realtime_stream.h"
#include "supabase/supabase_client.h"
#include "supabase/supabase_error.h"
#include "test_registry.h"
#include "test_server.h"
#include "tls/tls_identity.h"
#include "utils/dotenv.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using testsupport::awaitTask;
using testsupport::FixtureSchool;

namespace {

// A second address of this machine stands for the office PC seen from another computer.
const QHostAddress kOfficePc(u"127.0.0.2"_s);

std::shared_ptr<supabase::SupabaseClient> appClient(const QHash<QString, QString>& env) {
    return createSupabaseClientFromEnv(env, std::make_unique<supabase::MemorySessionStore>());
}

QHash<QString, QString> envFor(const QUrl& url, const QString& anonKey, const QString& fingerprint) {
    return {{u"SUPABASE_URL"_s, url.toString()},
            {u"SUPABASE_ANON_KEY"_s, anonKey},
            {u"SUPABASE_CERT_SHA256"_s, fingerprint}};
}

// The classes of `schoolId` as the signed-in client reads them, names only.
QStringList classNames(supabase::SupabaseClient& client, const QString& schoolId) {
    const QJsonArray rows = awaitTask(client.from(u"school_classes"_s)
                                          .select(u"name"_s)
                                          .eq(u"school_id"_s, schoolId)
                                          .order(u"name"_s, true)
                                          .execute())
                                .toArray();
    QStringList names;
    for (const QJsonValue& row : rows)
        names.append(row[u"name"_s].toString());
    return names;
}

int freePort(const QHostAddress& address) {
    QTcpServer probe;
    return probe.listen(address, 0) ? probe.serverPort() : 0;
}

// The README's command line that starts with `pimbrook-server <command>` (the first one).
QString readmeCommand(const QString& command) {
    QFile readme(QStringLiteral(PIMBROOK_README));
    if (!readme.open(QIODevice::ReadOnly)) return {};
    const QString text = QString::fromUtf8(readme.readAll());
    const QRegularExpression line(u"^(?:ExecStart=%h/\\.local/bin/)?(pimbrook-server %1 .*)$"_s.arg(command),
                                  QRegularExpression::MultilineOption);
    return line.match(text).captured(1);
}

struct Shell {
    QString home;
    QString run(QString command, int* code = nullptr) const {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"HOME"_s, home);
        env.insert(u"PATH"_s,
                   QFileInfo(QStringLiteral(PIMBROOK_SERVER_EXE)).path() + u':' + env.value(u"PATH"_s));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(home);
        process.start(u"bash"_s, {u"-c"_s, command.replace(u"%h"_s, home)});
        process.waitForFinished(60000);
        if (code) *code = process.exitCode();
        return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    }
};

} // namespace

// The server reached from another computer over TLS, the app trusting it by fingerprint, and the README's
// commands for a school with several computers.
class SchoolNetworkTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        m_server = std::make_unique<testsupport::TestServer>();
        m_schoolId = m_server->createSchool(u"Girasoli"_s, u"school_girasoli"_s);
        m_admin = m_server->createUser(m_schoolId, u"ADMIN"_s, u"admin@girasoli.it"_s);
        m_server->seed(u"school_classes"_s,
                       QJsonArray{FixtureSchool::classRow(u"class_a"_s, m_schoolId, u"Sezione A"_s)});
        m_identity = server::loadOrCreateSelfSigned(m_server->dataDir());
        m_server->backend().stop();
        m_port = m_server->backend().listen(kOfficePc, 0, m_identity.serverConfiguration());
        QVERIFY(m_port != 0);
    }
    void cleanup() { m_server.reset(); }

    // Sign-in, a read and the realtime socket, all over TLS to the school's self-signed certificate.
    void appSignsInOverTlsByFingerprint() {
        QVERIFY(QFileInfo(server::selfSignedCertificatePath(m_server->dataDir())).isFile());
        QCOMPARE(QFile(QDir(m_server->dataDir()).filePath(u"tls/key.pem"_s)).permissions() & 0x0077, 0);
        auto client = appClient(envFor(httpsUrl(), m_server->anonKey(), m_identity.fingerprint()));
        awaitTask(client->auth().signInWithPassword(m_admin.email, m_admin.password));
        QCOMPARE(classNames(*client, m_schoolId), QStringList{u"Sezione A"_s});

        std::unique_ptr<supabase::RealtimeStream> stream(
            client->realtime().stream(u"school_classes"_s, {u"id"_s}, u"school_id"_s, m_schoolId));
        QTRY_COMPARE_WITH_TIMEOUT(stream->currentRows().size(), 1, 10000);
        m_server->seed(u"school_classes"_s,
                       QJsonArray{FixtureSchool::classRow(u"class_b"_s, m_schoolId, u"Sezione B"_s)});
        QTRY_COMPARE_WITH_TIMEOUT(stream->currentRows().size(), 2, 10000);
        QVERIFY(client->realtime().isConnected());
    }

    // Another certificate, or none named while the system does not vouch for it: no request leaves.
    void untrustedCertificateRefused_data() {
        QTest::addColumn<QString>("fingerprint");
        QTest::newRow("another certificate's fingerprint") << QString(u"AB:"_s.repeated(31) + u"AB"_s);
        QTest::newRow("no fingerprint") << QString();
    }
    void untrustedCertificateRefused() {
        QFETCH(QString, fingerprint);
        auto client = appClient(envFor(httpsUrl(), m_server->anonKey(), fingerprint));
        try {
            awaitTask(client->auth().signInWithPassword(m_admin.email, m_admin.password));
            QFAIL("signed in to a server with an untrusted certificate");
        } catch (const supabase::Error& error) {
            QCOMPARE(error.kind(), supabase::Error::Kind::Network);
            QCOMPARE(error.code(), u"tls"_s);
        }
        QVERIFY(client->auth().bearerToken() == m_server->anonKey() ||
                client->auth().bearerToken().isEmpty());
    }

    // The local default: plain HTTP on loopback still answers.
    void plainHttpOnLoopback() {
        m_server->backend().stop();
        const quint16 port = m_server->backend().listen(QHostAddress::LocalHost, 0);
        QVERIFY(port != 0);
        auto client = appClient(envFor(QUrl(u"http://127.0.0.1:%1"_s.arg(port)), m_server->anonKey(), {}));
        awaitTask(client->auth().signInWithPassword(m_admin.email, m_admin.password));
        QCOMPARE(classNames(*client, m_schoolId), QStringList{u"Sezione A"_s});
    }

    void settingsRefusedAtStart_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("fingerprint");
        QTest::addColumn<bool>("refused");
        QTest::newRow("https with a fingerprint")
            << u"https://192.168.1.10:54321"_s << u"ab"_s.repeated(32) << false;
        QTest::newRow("plain http on loopback") << u"http://127.0.0.1:54321"_s << QString() << false;
        QTest::newRow("plain http to localhost") << u"http://localhost:54321"_s << QString() << false;
        QTest::newRow("plain http to another computer")
            << u"http://192.168.1.10:54321"_s << QString() << true;
        QTest::newRow("fingerprint too short") << u"https://192.168.1.10:54321"_s << u"AB:CD"_s << true;
        QTest::newRow("not an address") << u"192.168.1.10"_s << QString() << true;
    }
    void settingsRefusedAtStart() {
        QFETCH(QString, url);
        QFETCH(QString, fingerprint);
        QFETCH(bool, refused);
        QCOMPARE(!backendSettingsProblem(envFor(QUrl(url), u"key"_s, fingerprint)).isEmpty(), refused);
    }

    // The README's commands as written (a free port, and this machine's second address for the office PC's
    // address on the school network): the school
    // made, the server started for the network, the .env printed for another computer, which signs in
    // with it; and the backup taken while the server runs.
    void readmeCommandsWork() {
        m_server.reset();
        QTemporaryDir home;
        const Shell shell{home.path()};
        const int port = freePort(QHostAddress::Any);
        QVERIFY(port != 0);
        const auto local = [&](QString command) {
            return command.replace(u"54321"_s, QString::number(port))
                .replace(u"192.168.1.10"_s, kOfficePc.toString());
        };
        const QString create = readmeCommand(u"create-school"_s), serve = readmeCommand(u"serve"_s),
                      keys = readmeCommand(u"keys"_s), backup = readmeCommand(u"backup"_s);
        QVERIFY(!create.isEmpty() && !serve.isEmpty() && !keys.isEmpty() && !backup.isEmpty());

        int code = -1;
        const QString created = shell.run(create, &code);
        QCOMPARE(code, 0);
        const QString password =
            QRegularExpression(u"Administrator password: (\\S+)"_s).match(created).captured(1);
        QVERIFY2(!password.isEmpty(), qPrintable(created));

        QProcess server;
        server.setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"HOME"_s, home.path());
        env.insert(u"PATH"_s,
                   QFileInfo(QStringLiteral(PIMBROOK_SERVER_EXE)).path() + u':' + env.value(u"PATH"_s));
        server.setProcessEnvironment(env);
        server.start(u"bash"_s, {u"-c"_s, u"exec "_s + local(serve).replace(u"%h"_s, home.path())});
        QByteArray started;
        QTRY_VERIFY2_WITH_TIMEOUT((started += server.readAll()).contains("listening on https://"),
                                  started.constData(), 20000);

        const QString printed = shell.run(local(keys), &code);
        QCOMPARE(code, 0);
        const auto settings = dotenv::load(QDir(home.path()).filePath(u"pimbrook.env"_s));
        QCOMPARE(settings.value(u"SUPABASE_URL"_s), u"https://127.0.0.2:%1"_s.arg(port));
        QVERIFY(!settings.value(u"SUPABASE_CERT_SHA256"_s).isEmpty());
        QVERIFY(!settings.contains(u"SUPABASE_SERVICE_ROLE_KEY"_s));

        auto client = appClient(settings);
        const auto session =
            awaitTask(client->auth().signInWithPassword(u"direzione@girasole.it"_s, password));
        Q_UNUSED(session);
        const QJsonArray schools =
            awaitTask(client->from(u"school_tenants"_s).select(u"name"_s).execute()).toArray();
        QCOMPARE(schools.size(), 1);
        QCOMPARE(schools.first()[u"name"_s].toString(), u"Scuola Girasole"_s);

        const QString copied = shell.run(backup, &code);
        QVERIFY2(code == 0, qPrintable(copied));
        const QString folder = QRegularExpression(u"backup written to (\\S+)"_s).match(copied).captured(1);
        QVERIFY(QFileInfo(QDir(folder).filePath(u"tls/key.pem"_s)).isFile());
        {
            auto db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"backup"_s);
            db.setDatabaseName(QDir(folder).filePath(u"pimbrook.db"_s));
            QVERIFY(db.open());
            QSqlQuery query(u"select name from school_tenants"_s, db);
            QVERIFY(query.next());
            QCOMPARE(query.value(0).toString(), u"Scuola Girasole"_s);
        }
        QSqlDatabase::removeDatabase(u"backup"_s);
        server.terminate();
        QVERIFY(server.waitForFinished(10000));
    }

private:
    QUrl httpsUrl() const { return QUrl(u"https://127.0.0.2:%1"_s.arg(m_port)); }

    std::unique_ptr<testsupport::TestServer> m_server;
    QString m_schoolId;
    testsupport::SeededUser m_admin;
    server::TlsIdentity m_identity;
    quint16 m_port = 0;
};

PIMBROOK_TEST_CLASS(SchoolNetworkTest)
#include "test_school_network.moc"
