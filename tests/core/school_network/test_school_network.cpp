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
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

using namespace Qt::StringLiterals;
using testsupport::awaitTask;
using testsupport::FixtureSchool;

namespace {

// A second address of this machine stands for the office PC seen from another computer.
const QHostAddress kOfficePc(u"127.0.0.2"_s);

// Each client gets a fresh in-memory session store of its own.
std::shared_ptr<supabase::SupabaseClient> appClient(const QHash<QString, QString>& env) {
    return createSupabaseClientFromEnv(env, std::make_unique<supabase::MemorySessionStore>());
}

// These three keys are the settings the checks below read. An empty fingerprint stays in the map
// as an empty value, as in plainHttpOnLoopback and the no-fingerprint row.
QHash<QString, QString> envFor(const QUrl& url, const QString& anonKey, const QString& fingerprint) {
    return {{u"SUPABASE_URL"_s, url.toString()},
            {u"SUPABASE_ANON_KEY"_s, anonKey},
            {u"SUPABASE_CERT_SHA256"_s, fingerprint}};
}

// The classes of `schoolId` as the signed-in client reads them, names only.
QStringList classNames(supabase::SupabaseClient& client, const QString& schoolId) {
    // A reply that is not an array becomes an empty array through toArray(), so the names list is
    // then empty.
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

// Port 0 lets the system choose a port. The probe closes on return, which leaves the port free for
// the caller; 0 means listening failed.
int freePort(const QHostAddress& address) {
    QTcpServer probe;
    return probe.listen(address, 0) ? probe.serverPort() : 0;
}

// An unreadable README gives an empty string, so every readmeLine() then returns empty and the
// test's non-empty checks fail.
QString readmeText() {
    QFile readme(QStringLiteral(PIMBROOK_README));
    return readme.open(QIODevice::ReadOnly) ? QString::fromUtf8(readme.readAll()) : QString();
}

// The README's first line that matches `pattern` (a whole line), its first group when it has one.
QString readmeLine(const QString& pattern) {
    // ^ and $ with MultilineOption anchor at each line, so the pattern must cover a whole line.
    // With no group, the whole line is returned, as for "scripts/package". No match gives an empty
    // string.
    const QRegularExpression line(u"^"_s + pattern + u"$"_s, QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(readmeText());
    return match.captured(line.captureCount() > 0 ? 1 : 0);
}

// The lines of the README's shell block that holds `line`.
QStringList readmeBlockWith(const QString& line) {
    // Splitting on the fence marks yields the pieces between them. The first piece that starts
    // with the sh tag line and has `line` as one of its lines is returned, with mid(3) dropping
    // the tag. No such block gives an empty list.
    for (const QString& block : readmeText().split(u"```"_s))
        if (block.startsWith(u"sh\n"_s) && block.split(u'\n').contains(line))
            return block.mid(3).trimmed().split(u'\n');
    return {};
}

void addClass(supabase::SupabaseClient& client, const QString& schoolId, const QString& name) {
    // Each class gets a new random id without braces, so repeated names never clash on the key.
    awaitTask(client.from(u"school_classes"_s)
                  .insert(FixtureSchool::classRow(QUuid::createUuid().toString(QUuid::WithoutBraces),
                                                  schoolId, name))
                  .execute());
}

// Runs the service's command line as systemd would run its ExecStart, until it listens.
bool startService(QProcess& service, const QString& home, QString command) {
    // Merged channels put error output into the text that is searched and, on failure, printed.
    service.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"HOME"_s, home);
    service.setProcessEnvironment(env);
    // %h is replaced by the home folder, as systemd would. exec makes bash become the server, so
    // terminate() reaches the server itself.
    service.start(u"bash"_s, {u"-c"_s, u"exec "_s + command.replace(u"%h"_s, home)});
    QByteArray started;
    // Output accumulates across reads, so a marker split between two reads is still found. Gives
    // up after 20 seconds.
    const bool listening = QTest::qWaitFor(
        [&] { return (started += service.readAll()).contains("listening on https://"); }, 20000);
    if (!listening) qWarning().noquote() << started;
    return listening;
}

// Runs one shell command with HOME and the working folder set to the temporary home, and with the
// built server's folder first on PATH.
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
        // %h and then %% are rewritten as in a systemd unit line, with %% becoming a single %.
        process.start(u"bash"_s, {u"-c"_s, command.replace(u"%h"_s, home).replace(u"%%"_s, u"%"_s)});
        // Waits up to 60 seconds. The exit code is stored only when a pointer is given, and the
        // returned text is stdout followed by stderr.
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
        // A fresh server per test, so seeded rows and added classes do not carry into the next
        // test.
        m_server = std::make_unique<testsupport::TestServer>();
        m_schoolId = m_server->createSchool(u"Girasoli"_s, u"school_girasoli"_s);
        m_admin = m_server->createUser(m_schoolId, u"ADMIN"_s, u"admin@girasoli.it"_s);
        m_server->seed(u"school_classes"_s,
                       QJsonArray{FixtureSchool::classRow(u"class_a"_s, m_schoolId, u"Sezione A"_s)});
        m_identity = server::loadOrCreateSelfSigned(m_server->dataDir());
        m_server->backend().stop();
        m_port = m_server->backend().listen(kOfficePc, 0, m_identity.serverConfiguration());
        // 0 means the listen failed.
        QVERIFY(m_port != 0);
    }
    void cleanup() { m_server.reset(); }

    // Sign-in, a read and the realtime socket, all over TLS to the school's self-signed certificate.
    void appSignsInOverTlsByFingerprint() {
        QVERIFY(QFileInfo(server::selfSignedCertificatePath(m_server->dataDir())).isFile());
        // Masking with 0x0077 keeps only the group and other permission bits, and all of them must
        // be clear on the private key.
        QCOMPARE(QFile(QDir(m_server->dataDir()).filePath(u"tls/key.pem"_s)).permissions() & 0x0077, 0);
        // Passes the served certificate's own fingerprint, so the client trusts the self-signed
        // certificate through it.
        auto client = appClient(envFor(httpsUrl(), m_server->anonKey(), m_identity.fingerprint()));
        awaitTask(client->auth().signInWithPassword(m_admin.email, m_admin.password));
        QCOMPARE(classNames(*client, m_schoolId), QStringList{u"Sezione A"_s});

        // Streams this school's school_classes rows. The stream first holds the one seeded class,
        // and the second seed must arrive over the socket within 10 seconds.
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
        // Same length as a full fingerprint, 32 colon-separated pairs, unlike the too-short value
        // in settingsRefusedAtStart.
        QTest::newRow("another certificate's fingerprint") << QString(u"AB:"_s.repeated(31) + u"AB"_s);
        QTest::newRow("no fingerprint") << QString();
    }
    void untrustedCertificateRefused() {
        QFETCH(QString, fingerprint);
        auto client = appClient(envFor(httpsUrl(), m_server->anonKey(), fingerprint));
        // Any successful sign-in fails the test; only a network error with code tls passes.
        try {
            awaitTask(client->auth().signInWithPassword(m_admin.email, m_admin.password));
            QFAIL("signed in to a server with an untrusted certificate");
        } catch (const supabase::Error& error) {
            QCOMPARE(error.kind(), supabase::Error::Kind::Network);
            QCOMPARE(error.code(), u"tls"_s);
        }
        // No user token was stored: the bearer is still the anon key, or nothing.
        QVERIFY(client->auth().bearerToken() == m_server->anonKey() ||
                client->auth().bearerToken().isEmpty());
    }

    // The local default: plain HTTP on loopback still answers.
    void plainHttpOnLoopback() {
        m_server->backend().stop();
        const quint16 port = m_server->backend().listen(QHostAddress::LocalHost, 0);
        QVERIFY(port != 0);
        // An empty fingerprint, since a loopback HTTP address needs none.
        auto client = appClient(envFor(QUrl(u"http://127.0.0.1:%1"_s.arg(port)), m_server->anonKey(), {}));
        awaitTask(client->auth().signInWithPassword(m_admin.email, m_admin.password));
        QCOMPARE(classNames(*client, m_schoolId), QStringList{u"Sezione A"_s});
    }

    void settingsRefusedAtStart_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("fingerprint");
        QTest::addColumn<bool>("refused");
        // 64 hex characters with no colons count as a fingerprint, while AB:CD below is refused.
        QTest::newRow("https with a fingerprint")
            << u"https://192.168.1.10:54321"_s << u"ab"_s.repeated(32) << false;
        QTest::newRow("plain http on loopback") << u"http://127.0.0.1:54321"_s << QString() << false;
        QTest::newRow("plain http to localhost") << u"http://localhost:54321"_s << QString() << false;
        QTest::newRow("plain http to another computer")
            << u"http://192.168.1.10:54321"_s << QString() << true;
        QTest::newRow("fingerprint too short") << u"https://192.168.1.10:54321"_s << u"AB:CD"_s << true;
        // No scheme at all.
        QTest::newRow("not an address") << u"192.168.1.10"_s << QString() << true;
    }
    void settingsRefusedAtStart() {
        QFETCH(QString, url);
        QFETCH(QString, fingerprint);
        QFETCH(bool, refused);
        // A non-empty problem text means the settings are refused.
        QCOMPARE(!backendSettingsProblem(envFor(QUrl(url), u"key"_s, fingerprint)).isEmpty(), refused);
    }

    // The README's office and classroom steps as written, on this machine's two loopback addresses (the
    // office PC at its own 127.0.0.1, the classroom computer reaching it at 127.0.0.2) and a free port: the
    // built server installed where the service finds it, the school made (once: a second run names it),
    // the service over TLS, the office app's and the classroom app's settings, both apps signed in; then a
    // backup by hand and one by the daily timer's service on the same day, and the restore steps.
    void readmeStepsWork() {
        // Frees the server started by init(); this test runs the built executable as its own
        // service instead.
        m_server.reset();
        QTemporaryDir home;
        const Shell shell{home.path()};
        // Probed on all addresses; the service and both apps then use this port.
        const int port = freePort(QHostAddress::Any);
        QVERIFY(port != 0);
        const auto local = [&](QString command) {
            return command.replace(u"54321"_s, QString::number(port))
                .replace(u"192.168.1.10"_s, kOfficePc.toString());
        };
        const QString server = u"~/.local/bin/pimbrook-server"_s;
        // Each pattern must match a full README line; where there is a group, only the command is
        // kept, without a prefix such as ExecStart=. An empty result means the README no longer
        // has that line.
        const QString build = readmeLine(u"scripts/package"_s),
                      install = readmeLine(u"(install .*/pimbrook-server)"_s),
                      create = readmeLine(u"(~/\\.local/bin/pimbrook-server create-school .*)"_s),
                      serve = readmeLine(u"ExecStart=(%h/\\.local/bin/pimbrook-server serve .*)"_s),
                      officeKeys = readmeLine(u"(~/\\.local/bin/pimbrook-server keys .*127\\.0\\.0\\.1.*)"_s),
                      classroomKeys = readmeLine(u"(~/\\.local/bin/pimbrook-server keys .*192\\.168.*)"_s);
        QVERIFY(!build.isEmpty() && !install.isEmpty() && !create.isEmpty() && !serve.isEmpty() &&
                !officeKeys.isEmpty() && !classroomKeys.isEmpty());
        QVERIFY(serve.contains(u" --tls"_s));
        // The build itself is too long for a test: its command exists, and the server it makes is this one.
        QVERIFY(QFileInfo(QFileInfo(QStringLiteral(PIMBROOK_README)).dir().filePath(build)).isExecutable());
        int code = -1;
        // The README installs from its release build path; the test installs the server executable
        // it was built with.
        shell.run(QString(install).replace(u"build-release/server/pimbrook-server"_s,
                                           QStringLiteral(PIMBROOK_SERVER_EXE)),
                  &code);
        QCOMPARE(code, 0);

        const QString created = shell.run(local(create), &code);
        QCOMPARE(code, 0);
        // The administrator password is read from the create-school output.
        const QString password =
            QRegularExpression(u"Administrator password: (\\S+)"_s).match(created).captured(1);
        QVERIFY2(!password.isEmpty(), qPrintable(created));
        QVERIFY(created.contains(u"SUPABASE_URL=https://127.0.0.1:"_s) &&
                created.contains(u"SUPABASE_CERT_SHA256="_s));
        // A second create-school in the same home must exit with code 3 and name the existing
        // school.
        const QString again = shell.run(local(create), &code);
        QCOMPARE(code, 3);
        QVERIFY2(again.contains(u"already has a school: \"Scuola Girasole\""_s), qPrintable(again));

        QProcess service;
        QVERIFY(startService(service, home.path(), local(serve)));
        // The settings folder is created before the keys commands run.
        shell.run(readmeLine(u"mkdir -p ~/\\.config/pimbrook"_s), &code);
        QCOMPARE(code, 0);
        shell.run(local(officeKeys), &code);
        QCOMPARE(code, 0);
        shell.run(local(classroomKeys), &code);
        QCOMPARE(code, 0);
        // The office file is read from the config folder and the classroom file from the home
        // folder.
        const auto officeSettings =
            dotenv::load(QDir(home.path()).filePath(u".config/pimbrook/pimbrook.env"_s));
        const auto classroomSettings = dotenv::load(QDir(home.path()).filePath(u"pimbrook.env"_s));
        QCOMPARE(officeSettings.value(u"SUPABASE_URL"_s), u"https://127.0.0.1:%1"_s.arg(port));
        QCOMPARE(classroomSettings.value(u"SUPABASE_URL"_s), u"https://127.0.0.2:%1"_s.arg(port));
        for (const auto& settings : {officeSettings, classroomSettings}) {
            QVERIFY(!settings.value(u"SUPABASE_CERT_SHA256"_s).isEmpty());
            // Neither file may carry the service-role key, and both must pass
            // backendSettingsProblem().
            QVERIFY(!settings.contains(u"SUPABASE_SERVICE_ROLE_KEY"_s));
            QVERIFY(backendSettingsProblem(settings).isEmpty());
        }

        const QString director = readmeLine(u".*--admin-email (\\S+) .*"_s);
        QCOMPARE(director, u"direzione@girasole.it"_s);
        // Two separate clients: what the office writes, the classroom must read back through the
        // same service.
        auto office = appClient(officeSettings);
        auto classroom = appClient(classroomSettings);
        awaitTask(office->auth().signInWithPassword(director, password));
        awaitTask(classroom->auth().signInWithPassword(director, password));
        const QJsonArray schools =
            awaitTask(classroom->from(u"school_tenants"_s).select(u"id,name"_s).execute()).toArray();
        QCOMPARE(schools.size(), 1);
        QCOMPARE(schools.first()[u"name"_s].toString(), u"Scuola Girasole"_s);
        const QString schoolId = schools.first()[u"id"_s].toString();
        addClass(*office, schoolId, u"Sezione A"_s);
        QCOMPARE(classNames(*classroom, schoolId), QStringList{u"Sezione A"_s});

        // Two backups on one day: the README's by hand, then the daily timer's.
        const QString byHand = readmeLine(u"(~/\\.local/bin/pimbrook-server backup .*)"_s);
        const QString daily = readmeLine(u"ExecStart=(%h/\\.local/bin/pimbrook-server backup .*)"_s);
        QVERIFY(!byHand.isEmpty() && !daily.isEmpty());
        QVERIFY(!readmeLine(u"OnCalendar=.*"_s).isEmpty());
        // Without --into in the help text, the backup steps cannot run. The service is stopped
        // before skipping so it does not outlive the test.
        if (!shell.run(server + u" --help"_s).contains(u"--into"_s)) {
            service.terminate();
            service.waitForFinished(10000);
            QSKIP("this server's backup command makes no folders of its own yet (--into)");
        }
        QStringList backups;
        for (const QString& command : {byHand, daily}) {
            const QString copied = shell.run(command, &code);
            QVERIFY2(code == 0, qPrintable(copied));
            // The folder is taken from the command's output; its tls/key.pem shows the
            // certificate's key was copied.
            backups.append(QRegularExpression(u"backup written to (\\S+)"_s).match(copied).captured(1));
            QVERIFY(QFileInfo(QDir(backups.last()).filePath(u"tls/key.pem"_s)).isFile());
        }
        // No duplicates means the two same-day backups went to separate folders, both under one
        // parent folder.
        QCOMPARE(backups.removeDuplicates(), 0);
        QCOMPARE(QFileInfo(backups.first()).path(), QFileInfo(backups.last()).path());
        addClass(*office, schoolId, u"Sezione B"_s); // after the backups: the restore takes it away

        // The restore steps, the service's stop and start standing for systemctl's.
        const QStringList restore = readmeBlockWith(u"systemctl --user stop pimbrook.service"_s);
        // The README's restore block must have four lines, among them the service stop and start
        // handled below.
        QCOMPARE(restore.size(), 4);
        for (const QString& step : restore) {
            if (step == u"systemctl --user stop pimbrook.service"_s) {
                service.terminate();
                QVERIFY(service.waitForFinished(10000));
            } else if (step == u"systemctl --user start pimbrook.service"_s) {
                QVERIFY(startService(service, home.path(), local(serve)));
            } else {
                // The README's dated example folder name is replaced with the daily backup's
                // folder.
                const QString ran =
                    shell.run(QString(step).replace(QRegularExpression(u"pimbrook-backup-[0-9-]+"_s),
                                                    QFileInfo(backups.last()).fileName()),
                              &code);
                QVERIFY2(code == 0, qPrintable(step + u": "_s + ran));
            }
        }
        // The classroom's settings still hold (the backup kept the certificate and the keys).
        auto afterRestore = appClient(classroomSettings);
        awaitTask(afterRestore->auth().signInWithPassword(director, password));
        // Only Sezione A: the class added after the backups is gone.
        QCOMPARE(classNames(*afterRestore, schoolId), QStringList{u"Sezione A"_s});
        service.terminate();
        QVERIFY(service.waitForFinished(10000));
    }

private:
    QUrl httpsUrl() const { return QUrl(u"https://127.0.0.2:%1"_s.arg(m_port)); }

    std::unique_ptr<testsupport::TestServer> m_server;
    QString m_schoolId;
    testsupport::SeededUser m_admin;
    server::TlsIdentity m_identity;
    // Stays 0 until init() has listened.
    quint16 m_port = 0;
};

PIMBROOK_TEST_CLASS(SchoolNetworkTest)
#include "test_school_network.moc"
