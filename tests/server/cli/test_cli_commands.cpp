/*
 * Tests the server's command-line commands (create-school, seed, keys, usage, prune) and the
 * certificate watch by calling their functions in-process. Text streams stand in for standard
 * output and standard error. After a command finishes, the data folder is usually reopened as a
 * BackendServer to inspect what it stored. runCommand parses arguments as the executable does,
 * turning a parse failure into exit code 2 and a thrown exception into 1. init() gives every test
 * a new temporary folder through dir(), and cleanup() deletes it. The usage test runs beside a
 * live TestServer that shares its folder.
 */
#include "app/backend_server.h"
#include "app/provisioning.h"
#include "cli/certificate_watch.h"
#include "cli/commands.h"
#include "cli/first_run.h"
#include "test_registry.h"
#include "test_server.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSslKey>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using server::cli::CommandLine;

namespace {

// Exit code and captured text of one command; -1 remains only if the command never returned a
// code.
struct Outcome {
    int code = -1;
    QString out, err;
};

// Runs one command in-process, as `pimbrook-server` would after parsing its arguments.
Outcome runCommand(int (*command)(const CommandLine&, QTextStream&, QTextStream&),
                   const QStringList& arguments) {
    QString error;
    const auto line = CommandLine::parse(arguments, server::cli::flagOptions(), &error);
    // A parse failure stops here with code 2 and the parser's message on err, and the command
    // never runs.
    if (!line) return {2, {}, error};
    Outcome outcome;
    QTextStream out(&outcome.out);
    QTextStream err(&outcome.err);
    try {
        // The streams write straight into outcome.out and outcome.err, so the command's printing
        // ends up in the returned Outcome.
        outcome.code = command(*line, out, err);
    } catch (const std::exception& exception) {
        // An exception leaving the command becomes exit code 1, with its text appended to err,
        // instead of ending the test.
        outcome.code = 1;
        outcome.err += QString::fromUtf8(exception.what());
    }
    // QTextStream buffers its writes, so the streams are flushed before the strings are returned.
    out.flush();
    err.flush();
    return outcome;
}

int countRows(server::BackendServer& backend, const QString& table) {
    // select=* returns every row, so the count is the table's row count.
    return static_cast<int>(server::Provisioning(backend).select(table, "select=*").size());
}

} // namespace

// The provisioning commands on a data folder: create-school, seed and keys.
class CliCommandsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        m_folder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_folder->isValid());
    }
    void cleanup() { m_folder.reset(); }

    // Each row leaves out or misuses one option of create-school and names the option that the
    // error must mention. Every row is a usage error: exit code 2 and nothing on standard output.
    void createSchoolValidates_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");

        QTest::newRow("no name") << QStringList{u"--admin-email"_s, u"a@b.it"_s, u"--admin-password"_s,
                                                u"secret1"_s}
                                 << u"--name"_s;
        QTest::newRow("bad e-mail") << QStringList{u"--name"_s,           u"S"_s,
                                                   u"--admin-email"_s,    u"ab.it"_s,
                                                   u"--admin-password"_s, u"secret1"_s}
                                    << u"--admin-email"_s;
        // An explicit password and a generated one exclude each other; the error names the second.
        QTest::newRow("both a password and a generated one")
            << QStringList{u"--name"_s,           u"S"_s,       u"--admin-email"_s,      u"a@b.it"_s,
                           u"--admin-password"_s, u"secret1"_s, u"--generate-password"_s}
            << u"--generate-password"_s;
        // A five-character password is refused with the option named, while the seven-character
        // secret1 is accepted elsewhere in these tests.
        QTest::newRow("short password")
            << QStringList{u"--name"_s,           u"S"_s,    u"--admin-email"_s, u"a@b.it"_s,
                           u"--admin-password"_s, u"12345"_s}
            << u"--admin-password"_s;
    }
    void createSchoolValidates() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);

        const Outcome outcome =
            runCommand(server::cli::createSchool,
                       QStringList{u"create-school"_s, u"--data"_s, dir().path()} + arguments);
        QCOMPARE(outcome.code, 2);
        QVERIFY2(outcome.err.contains(message), qPrintable(outcome.err));
        QVERIFY(outcome.out.isEmpty());
    }

    void createSchoolMakesSchoolAndAdministrator() {
        // The e-mail is given padded and in mixed case; the printed lines and the stored profile
        // must show it trimmed and lower-cased.
        const QStringList base{u"create-school"_s,
                               u"--data"_s,
                               dir().path(),
                               u"--name"_s,
                               u"Scuola Girasole"_s,
                               u"--admin-email"_s,
                               u"  Direzione@Girasole.IT "_s,
                               u"--admin-password"_s,
                               u"secret1"_s};
        const Outcome created =
            runCommand(server::cli::createSchool,
                       base + QStringList{u"--id"_s, u"S1"_s, u"--url"_s, u"http://127.0.0.1:6000"_s});
        QCOMPARE(created.code, 0);
        // What a person needs next: the school, the e-mail to sign in with, and the app's settings.
        const QStringList lines = created.out.trimmed().split(u'\n');
        QCOMPARE(lines.value(0), u"School \"Scuola Girasole\" created, id S1"_s);
        QCOMPARE(lines.value(1), u"Administrator e-mail: direzione@girasole.it"_s);
        QCOMPARE(lines.value(2), u"Administrator password: the one given with --admin-password"_s);
        // The password itself must never be echoed, and the printed settings leave out the service
        // key.
        QVERIFY(!created.out.contains(u"secret1"_s));
        QCOMPARE(
            lines.value(3),
            u"Put these lines in ~/.config/pimbrook/pimbrook.env (the office PC's app reads them there):"_s);
        QCOMPARE(lines.value(4), u"SUPABASE_URL=http://127.0.0.1:6000"_s);
        QVERIFY(lines.value(5).startsWith(u"SUPABASE_ANON_KEY=ey"_s));
        QVERIFY(!created.out.contains(u"SERVICE"_s));

        // The same administrator e-mail again is refused and adds no second school.
        const Outcome again = runCommand(server::cli::createSchool, base);
        // The base command, run again without --id, fails with 1 because the administrator e-mail
        // exists; the school count below shows nothing was added.
        QCOMPARE(again.code, 1);

        // The command has finished, so the folder is opened again as a full backend to read what
        // it stored.
        server::BackendServer backend(dir().path());
        const auto account = backend.accounts().checkCredentials(u"direzione@girasole.it"_s, u"secret1"_s);
        QVERIFY(account.has_value());
        QVERIFY(account->isConfirmed());
        // At the server's own password cost: nothing in this process lowered it.
        QVERIFY(
            backend.accounts().passwordHashOfId(account->id).startsWith("$argon2id$v=19$m=32768,t=2,p=1$"));
        const QJsonArray schools =
            server::Provisioning(backend).select(u"school_tenants"_s, "select=id,name,is_setup_completed");
        QCOMPARE(schools.size(), 1);
        QCOMPARE(schools.at(0).toObject().value(u"name"_s).toString(), u"Scuola Girasole"_s);
        // toBool(true) reads a missing field as true, so the check passes only when the column is
        // present and false; the same holds for requires_password_change below.
        QCOMPARE(schools.at(0).toObject().value(u"is_setup_completed"_s).toBool(true), false);
        const QJsonObject profile =
            server::Provisioning(backend).select(u"profiles"_s, "select=*").at(0).toObject();
        // The profile shares its id with the auth account, linking the administrator to school S1.
        QCOMPARE(profile.value(u"id"_s).toString(), account->id);
        QCOMPARE(profile.value(u"school_id"_s).toString(), u"S1"_s);
        QCOMPARE(profile.value(u"email"_s).toString(), u"direzione@girasole.it"_s);
        QCOMPARE(profile.value(u"role"_s).toString(), u"ADMIN"_s);
        QCOMPARE(profile.value(u"first_name"_s).toString(), u"Amministratore"_s);
        QCOMPARE(profile.value(u"is_approved"_s).toBool(), true);
        QCOMPARE(profile.value(u"requires_password_change"_s).toBool(true), false);
    }

    // The start script's first run: a generated password printed once and stored only as the account's
    // hash, the app's settings written to the file named, and nothing made when a school exists.
    void firstRunMakesOneSchoolWithAGeneratedPassword() {
        // The settings file sits beside the data folder, so both live inside the temporary
        // directory.
        const QString envPath = dir().filePath(u"app.env"_s);
        const QStringList arguments{u"create-school"_s,
                                    u"--data"_s,
                                    dir().filePath(u"data"_s),
                                    u"--if-no-school"_s,
                                    u"--generate-password"_s,
                                    u"--name"_s,
                                    u"La mia scuola"_s,
                                    u"--admin-email"_s,
                                    u"admin@pimbrook.local"_s,
                                    u"--env"_s,
                                    envPath};
        const Outcome first = runCommand(server::cli::createSchool, arguments);
        QCOMPARE(first.code, 0);
        // Takes the password from the one line that shows it; the test expects the generator to
        // give 16 characters.
        static const QRegularExpression passwordLine(u"^Administrator password: (\\S+)  \\(shown only now"_s,
                                                     QRegularExpression::MultilineOption);
        const QString password = passwordLine.match(first.out).captured(1);
        QCOMPARE(password.size(), 16);
        QVERIFY(first.out.contains(u"The app's settings were written to "_s + envPath));

        QFile env(envPath);
        QVERIFY(env.open(QIODevice::ReadOnly));
        const QString settings = QString::fromUtf8(env.readAll());
        // Without --url the written settings carry the default local URL, and the file holds the
        // anon key but never the password.
        QVERIFY(settings.startsWith(u"SUPABASE_URL=http://127.0.0.1:54321\nSUPABASE_ANON_KEY=ey"_s));
        QVERIFY(!settings.contains(password));

        // The second run differs only in the administrator e-mail. With --if-no-school it must
        // stop with kSchoolExists before making anything, printing nothing on standard output and
        // naming the existing school on standard error.
        const Outcome second = runCommand(
            server::cli::createSchool,
            QStringList(arguments).replaceInStrings(u"admin@pimbrook.local"_s, u"altro@pimbrook.local"_s));
        QCOMPARE(second.code, server::cli::kSchoolExists);
        QVERIFY(second.out.isEmpty());
        QVERIFY2(second.err.contains(u"already has a school: \"La mia scuola\""_s), qPrintable(second.err));

        // One school, the first administrator able to sign in with the printed password, and no
        // account for the second e-mail.
        server::BackendServer backend(dir().filePath(u"data"_s));
        QCOMPARE(countRows(backend, u"school_tenants"_s), 1);
        QVERIFY(backend.accounts().checkCredentials(u"admin@pimbrook.local"_s, password).has_value());
        QVERIFY(!backend.accounts().findByEmail(u"altro@pimbrook.local"_s));
    }

    // The settings file is somebody's own once it exists: kept, and the lines printed instead.
    void anExistingSettingsFileIsKept() {
        // The file exists beforehand with one line of its own; after create-school it must read
        // back unchanged, and the settings appear on standard output instead.
        QFile env(dir().filePath(u"app.env"_s));
        QVERIFY(env.open(QIODevice::WriteOnly));
        env.write("SUPABASE_URL=https://hosted.example\n");
        env.close();
        const Outcome created = runCommand(server::cli::createSchool,
                                           {u"create-school"_s, u"--data"_s, dir().filePath(u"data"_s),
                                            u"--name"_s, u"S"_s, u"--admin-email"_s, u"a@b.it"_s,
                                            u"--admin-password"_s, u"secret1"_s, u"--env"_s, env.fileName()});
        QCOMPARE(created.code, 0);
        QVERIFY(created.out.contains(env.fileName() + u" was left as it is"_s));
        QVERIFY(created.out.contains(u"SUPABASE_ANON_KEY=ey"_s));
        QVERIFY(env.open(QIODevice::ReadOnly));
        QCOMPARE(env.readAll(), "SUPABASE_URL=https://hosted.example\n");
    }

    // The version check of the app reads this row: a new school asks for the app it was built with, a
    // value somebody set beforehand stays.
    void theVersionRowIsWrittenOnceAndNeverOverwritten() {
        // Returns the single min_required_version value, or a "rows: N" string, which makes the
        // comparison fail visibly when there are zero rows or several.
        const auto minimum = [](server::BackendServer& backend) {
            const QJsonArray rows = server::Provisioning(backend).select(
                u"app_config"_s, "select=value&key=eq.min_required_version");
            return rows.size() == 1 ? rows.at(0).toObject().value(u"value"_s).toString()
                                    : u"rows: %1"_s.arg(rows.size());
        };
        const QString fresh = dir().filePath(u"fresh"_s);
        QCOMPARE(runCommand(server::cli::createSchool,
                            {u"create-school"_s, u"--data"_s, fresh, u"--name"_s, u"S"_s, u"--admin-email"_s,
                             u"a@b.it"_s, u"--generate-password"_s})
                     .code,
                 0);
        {
            server::BackendServer backend(fresh);
            // A new school gets the app version the server was built with, and ensureVersionRow
            // returns false when that row already exists.
            QCOMPARE(minimum(backend), server::cli::builtAppVersion());
            QVERIFY(!server::cli::builtAppVersion().isEmpty());
            QVERIFY(!server::cli::ensureVersionRow(backend));
        }

        const QString published = dir().filePath(u"published"_s);
        {
            // Here the row is written by hand first with another value; ensureVersionRow returns
            // false and the value stays 9.9.9.
            server::BackendServer backend(published);
            server::Provisioning(backend).upsertRows(
                u"app_config"_s,
                QJsonArray{QJsonObject{{u"key"_s, u"min_required_version"_s}, {u"value"_s, u"9.9.9"_s}}});
            QVERIFY(!server::cli::ensureVersionRow(backend));
            QCOMPARE(minimum(backend), u"9.9.9"_s);
        }
    }

    // Runs seed three times on one folder. The first run inserts rows, and the second replaces the
    // school's name under the same id. The third adds a valid app_config row next to a class whose
    // colour is text where the first file has a number, and it must apply neither row. A fourth
    // run names a table the seed does not accept.
    void seedInsertsOrReplacesAllOrNothing() {
        // Writes the tables as one JSON object into the temporary folder and returns its path for
        // the seed command.
        const auto writeSeed = [this](const QString& name, const QJsonObject& tables) {
            QFile file(dir().filePath(name));
            file.open(QIODevice::WriteOnly);
            file.write(QJsonDocument(tables).toJson());
            return file.fileName();
        };
        // Classes come before their school in the file; the schema's order applies anyway.
        const QJsonObject tables{
            {u"school_classes"_s, QJsonArray{QJsonObject{{u"id"_s, u"K1"_s},
                                                         {u"school_id"_s, u"S1"_s},
                                                         {u"name"_s, u"Girasoli"_s},
                                                         {u"color"_s, -16711936}}}},
            {u"school_tenants"_s, QJsonArray{QJsonObject{{u"id"_s, u"S1"_s}, {u"name"_s, u"Prima"_s}}}},
            {u"app_config"_s,
             QJsonArray{QJsonObject{{u"key"_s, u"min_required_version"_s}, {u"value"_s, u"1.0.0"_s}}}},
        };
        const QString first = writeSeed(u"first.json"_s, tables);
        QCOMPARE(runCommand(server::cli::seed, {u"seed"_s, u"--data"_s, dir().path(), first}).code, 0);

        QJsonObject renamed = tables;
        renamed.insert(u"school_tenants"_s,
                       QJsonArray{QJsonObject{{u"id"_s, u"S1"_s}, {u"name"_s, u"Seconda"_s}}});
        // Same ids with a new school name: the row is replaced rather than duplicated, as the
        // counts at the end show.
        QCOMPARE(runCommand(server::cli::seed,
                            {u"seed"_s, u"--data"_s, dir().path(), writeSeed(u"second.json"_s, renamed)})
                     .code,
                 0);

        // A bad row anywhere leaves the whole file unapplied.
        QJsonObject broken = renamed;
        // This app_config row is valid on its own; its absence afterwards shows that one bad row
        // keeps the whole file out.
        broken.insert(u"app_config"_s, QJsonArray{QJsonObject{{u"key"_s, u"other"_s}, {u"value"_s, u"x"_s}}});
        broken.insert(u"school_classes"_s, QJsonArray{QJsonObject{{u"id"_s, u"K2"_s},
                                                                  {u"school_id"_s, u"S1"_s},
                                                                  {u"name"_s, u"Tulipani"_s},
                                                                  {u"color"_s, u"red"_s}}});
        const Outcome failed = runCommand(
            server::cli::seed, {u"seed"_s, u"--data"_s, dir().path(), writeSeed(u"broken.json"_s, broken)});
        QCOMPARE(failed.code, 1);
        // The failure message has to carry the database's error code for the rejected class row.
        QVERIFY2(failed.err.contains(u"22P02"_s), qPrintable(failed.err));

        // A table the seed does not accept fails the command, even with no rows, and is named in
        // the error.
        const Outcome unknown =
            runCommand(server::cli::seed, {u"seed"_s, u"--data"_s, dir().path(),
                                           writeSeed(u"unknown.json"_s, {{u"auth_users"_s, QJsonArray{}}})});
        QCOMPARE(unknown.code, 1);
        QVERIFY(unknown.err.contains(u"auth_users"_s));

        server::BackendServer backend(dir().path());
        // One row per table and the second name: the first two runs took effect, while the broken
        // and unknown files changed nothing.
        QCOMPARE(countRows(backend, u"school_tenants"_s), 1);
        QCOMPARE(countRows(backend, u"school_classes"_s), 1);
        QCOMPARE(countRows(backend, u"app_config"_s), 1);
        QCOMPARE(server::Provisioning(backend)
                     .select(u"school_tenants"_s, "select=name")
                     .at(0)
                     .toObject()
                     .value(u"name"_s)
                     .toString(),
                 u"Seconda"_s);
    }

    // Over https the app's settings name the certificate the server serves, from keys and create-school.
    void httpsSettingsCarryTheFingerprint() {
        // Both commands get an https URL; the fingerprint is then read from the same folder's
        // certificate, which loadOrCreateSelfSigned finds already made.
        const QString data = dir().filePath(u"data"_s);
        const Outcome created =
            runCommand(server::cli::createSchool, {u"create-school"_s, u"--data"_s, data, u"--name"_s, u"S"_s,
                                                   u"--admin-email"_s, u"a@b.it"_s, u"--admin-password"_s,
                                                   u"secret1"_s, u"--url"_s, u"https://127.0.0.1:54321"_s});
        const Outcome keys = runCommand(
            server::cli::keys, {u"keys"_s, u"--data"_s, data, u"--url"_s, u"https://127.0.0.1:54321"_s});
        QCOMPARE(created.code, 0);
        QCOMPARE(keys.code, 0);
        const QString fingerprint = server::loadOrCreateSelfSigned(data).fingerprint();
        QVERIFY(keys.out.startsWith(u"SUPABASE_URL=https://127.0.0.1:54321\n"_s));
        // keys prints the URL first and the certificate fingerprint last, and create-school prints
        // the same block within its output.
        QVERIFY(keys.out.endsWith(u"SUPABASE_CERT_SHA256="_s + fingerprint + u'\n'));
        QVERIFY2(created.out.contains(keys.out), qPrintable(created.out));
        // The certificate made by the first command, and said so once, with the fingerprint to hand out.
        QVERIFY2(created.err.contains(u"made a new self-signed TLS certificate in "_s + data +
                                      u"/tls, valid until "_s),
                 qPrintable(created.err));
        QVERIFY(created.err.contains(u"SHA-256 fingerprint "_s + fingerprint));
        // Only the first command creates the certificate, so only its standard error announces it,
        // and keys reuses it without a word.
        QVERIFY2(!keys.err.contains(u"made a new"_s), qPrintable(keys.err));
    }

    // A server runs for months on one certificate: looked at again at each turn, its nearing end is said,
    // then its end; one with long to go says nothing.
    void theCertificateIsWatchedWhileServing_data() {
        // Two seconds lies within the warning window and runs out during the test; a year lies
        // outside it.
        QTest::addColumn<int>("secondsLeft");
        QTest::newRow("ending in two seconds") << 2;
        QTest::newRow("a year left") << 365 * 24 * 3600;
    }
    void theCertificateIsWatchedWhileServing() {
        QFETCH(int, secondsLeft);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // The certificate is valid from a day ago until secondsLeft from now, and is paired with
        // its EC key to form the identity the watch reads.
        const auto [certificate, key] =
            server::makeSelfSigned(u"scuola"_s, now.addDays(-1), now.addSecs(secondsLeft));
        const server::TlsIdentity identity{
            QSslCertificate(certificate), {}, QSslKey(key, QSsl::Ec, QSsl::Pem, QSsl::PrivateKey)};
        CommandLine line;
        line.options.insert(u"data"_s, dir().path());
        QStringList notices;
        // The watch checks every 200 ms and reports through the lambda, so notices keeps filling
        // for as long as it lives.
        const server::cli::CertificateWatch watch(
            identity, line, [&](const QString& notice) { notices.append(notice); },
            std::chrono::milliseconds(200));
        // The long-lived certificate gets 700 ms, several checks, and must produce no notice at
        // all.
        if (secondsLeft > 60) {
            QTest::qWait(700);
            QVERIFY2(notices.isEmpty(), qPrintable(notices.join(u'\n')));
            return;
        }
        const QString date = now.addSecs(secondsLeft).toString(u"yyyy-MM-dd"_s);
        // QTRY keeps the event loop running so the watch can fire. The first notice warns of the
        // coming expiry day and says how to renew, and a later one, within five seconds, says the
        // certificate has expired.
        QTRY_VERIFY(notices.size() >= 2);
        QVERIFY2(notices.first().startsWith(u"warning: the TLS certificate expires on "_s + date),
                 qPrintable(notices.first()));
        QVERIFY(notices.first().contains(u"tls away and start it again"_s));
        QTRY_VERIFY_WITH_TIMEOUT(
            notices.constLast().startsWith(u"warning: the TLS certificate expired on "_s + date), 5000);
    }

    void keysPrintTheServiceKeyOnlyOnRequest() {
        const QStringList base{u"keys"_s, u"--data"_s, dir().path(), u"--url"_s, u"http://127.0.0.1:6000"_s};
        // keys runs twice on one folder; the secret is made once and reused, so the plain output
        // must be a prefix of the one with --service.
        const Outcome plain = runCommand(server::cli::keys, base);
        const Outcome withService = runCommand(server::cli::keys, base + QStringList{u"--service"_s});
        QCOMPARE(plain.code, 0);
        const QStringList lines = plain.out.trimmed().split(u'\n');
        // Exactly two lines, the URL and the anon key, and no service key unless --service is
        // given.
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0), u"SUPABASE_URL=http://127.0.0.1:6000"_s);
        QVERIFY(lines.at(1).startsWith(u"SUPABASE_ANON_KEY=ey"_s));
        QVERIFY(!plain.out.contains(u"SERVICE"_s));
        QVERIFY(withService.out.startsWith(plain.out)); // same secret, same anon key

        server::BackendServer backend(dir().path());
        // The printed anon key equals the backend's, verifies against the folder's secret, and
        // carries the anon role.
        QCOMPARE(lines.at(1).section(u'=', 1), backend.anonKey());
        QVERIFY(withService.out.contains(u"SUPABASE_SERVICE_ROLE_KEY="_s + backend.serviceKey()));
        const auto check = backend.jwt().verify(backend.anonKey().toLatin1());
        QVERIFY(check.ok());
        QCOMPARE(check.claims.value(u"role"_s).toString(), u"anon"_s);
        // The secret file is readable and writable by its owner only.
        QCOMPARE(QFile::permissions(dir().filePath(u"jwt_secret"_s)),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                     QFileDevice::WriteUser);
    }

    // Beside a live server: `usage` names who takes the space and what no row names; `prune` frees what
    // no row has named for long enough, and the server then answers without it.
    void usageAndPruneFreeWhatNoRowNames() {
        // A live server stores two 2048-byte files for a parent; one file is then back-dated, so
        // only it is old enough to prune.
        testsupport::TestServer live;
        live.createSchool(u"Scuola Girasole"_s, u"S1"_s);
        const auto parent = live.createUser(u"S1"_s, u"PARENT"_s, u"anna@example.it"_s);
        const testsupport::HttpHeaders headers{{"apikey", live.anonKey().toLatin1()},
                                               {"authorization", "Bearer " + live.signIn(parent).toLatin1()},
                                               {"content-type", "application/pdf"}};
        const QStringList paths{u"S1/1700000000001.pdf"_s, u"S1/1700000000002.pdf"_s};
        for (const QString& path : paths)
            QCOMPARE(live.send("POST", u"/storage/v1/object/document_submissions/"_s + path, headers,
                               QByteArray(2048, 'p'))
                         .status,
                     200);
        // The timestamp is changed straight in the live database, since no request can set it.
        QSqlQuery q(live.backend().database().connection());
        QVERIFY(q.exec(u"UPDATE storage_objects SET updated_at = '2020-01-01T00:00:00.000000+00:00'"
                       u" WHERE path = 'S1/1700000000001.pdf'"_s));

        // The commands read the live server's folder while it is still open.
        const QStringList data{u"--data"_s, live.dataDir()};
        const Outcome usage = runCommand(server::cli::usage, QStringList{u"usage"_s} + data);
        QCOMPARE(usage.code, 0);
        // 2 × 2048 bytes prints as 4.0 kB, counted for the school, for the parent, and as named by
        // no row, because no table row refers to either path.
        QVERIFY2(usage.out.contains(u"school Scuola Girasole (S1): 4.0 kB in 2 files"_s),
                 qPrintable(usage.out));
        QVERIFY2(usage.out.contains(QRegularExpression(u"anna@example.it \\(PARENT\\) +4.0 kB in 2 files"_s)),
                 qPrintable(usage.out));
        QVERIFY(usage.out.contains(u"named by no row: 4.0 kB in 2 files"_s));

        // A minimum age of zero minutes is rejected as a usage error with code 2.
        QCOMPARE(
            runCommand(server::cli::prune, QStringList{u"prune"_s, u"--min-age-minutes"_s, u"0"_s} + data)
                .code,
            2);
        // With the default age only the back-dated file goes, 1 file of 2.0 kB; the server then
        // answers 400 for it and still serves the other.
        const Outcome pruned = runCommand(server::cli::prune, QStringList{u"prune"_s} + data);
        QCOMPARE(pruned.code, 0);
        QVERIFY2(pruned.out.endsWith(u"removed 1 files named by no row, 2.0 kB\n"_s), qPrintable(pruned.out));
        QCOMPARE(live.send("GET", u"/storage/v1/object/public/document_submissions/"_s + paths.at(0)).status,
                 400);
        QCOMPARE(live.send("GET", u"/storage/v1/object/public/document_submissions/"_s + paths.at(1)).status,
                 200);
        // A data folder that does not exist makes usage fail with code 1.
        QCOMPARE(runCommand(server::cli::usage, {u"usage"_s, u"--data"_s, dir().filePath(u"none"_s)}).code,
                 1);
    }

private:
    QTemporaryDir& dir() { return *m_folder; }
    std::unique_ptr<QTemporaryDir> m_folder; // a fresh data folder for every test
};

PIMBROOK_TEST_CLASS(CliCommandsTest)
#include "test_cli_commands.moc"
