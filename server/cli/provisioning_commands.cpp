/*
 * The commands that set up a data folder (create-school, seed and keys), plus loading the TLS
 * identity and wording its expiry warnings. Each command checks its options before opening
 * BackendServer, so bad input exits with 2 and touches nothing. The backend is opened with request
 * logging off. The app's settings lines come from the URL, the anon key and, for https, the
 * fingerprint of the identity tlsIdentity loads.
 */
#include "app/provisioning.h"
#include "cli/commands.h"
#include "cli/first_run.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace server::cli {

namespace {

// Settings with request logging turned off.
ServerSettings quiet() {
    ServerSettings settings;
    settings.logRequests = false;
    return settings;
}

} // namespace

namespace {

// The app's .env lines; over https with the fingerprint of the certificate the server presents.
QString appSettings(BackendServer& backend, const CommandLine& line, QTextStream& err) {
    // Without --url, the settings point at the loopback address and default port.
    const QString url = line.value(u"url"_s, u"http://127.0.0.1:54321"_s);
    QString settings = u"SUPABASE_URL=%1\nSUPABASE_ANON_KEY=%2\n"_s.arg(url, backend.anonKey());
    // Only an https URL needs the fingerprint. tlsIdentity can throw, and it can write certificate
    // notices to `err`.
    if (QUrl(url).scheme() == u"https"_s)
        settings += u"SUPABASE_CERT_SHA256=%1\n"_s.arg(tlsIdentity(line, err).fingerprint());
    return settings;
}

// Creates `path` with the app's settings; an existing file is somebody's own and stays untouched.
bool writeSettingsFile(const QString& path, const QString& settings) {
    // QSaveFile writes to a temporary file and renames it on commit, so `path` never holds a
    // half-written file.
    if (QFileInfo::exists(path)) return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(settings.toUtf8());
    return file.commit();
}

} // namespace

// The checks run in this order: the password options conflict, then the name, the e-mail and the
// password length. All come before the data folder is opened.
int createSchool(const CommandLine& line, QTextStream& out, QTextStream& err) {
    const QString name = line.value(u"name"_s).trimmed();
    const QString email = AccountStore::normalizeEmail(line.value(u"admin-email"_s));
    const bool generated = line.has(u"generate-password"_s);
    if (generated && line.has(u"admin-password"_s)) {
        err << "give either --admin-password or --generate-password\n";
        return 2;
    }
    // The generated password is chosen before the checks, so it passes through the same length
    // check as a given one.
    const QString password = generated ? generatePassword() : line.value(u"admin-password"_s);
    if (name.isEmpty()) {
        err << "--name is required\n";
        return 2;
    }
    const qsizetype at = email.indexOf(u'@');
    // Rejects an '@' in the first or last place, a missing '@', and spaces: "a@" fails because at
    // == size − 1, and "@b" fails because at == 0.
    if (at <= 0 || at == email.size() - 1 || email.contains(u' ')) {
        err << "--admin-email must be an e-mail address\n";
        return 2;
    }
    if (password.size() < AccountStore::kMinPasswordLength) {
        err << "--admin-password must have at least " << AccountStore::kMinPasswordLength << " characters\n";
        return 2;
    }

    BackendServer backend(line.value(u"data"_s), quiet());
    // A folder that already has a school is left as it is, and says whose it is.
    if (line.has(u"if-no-school"_s)) {
        // limit=1: it only matters whether a school exists, plus one to name in the message.
        const QJsonArray schools =
            Provisioning(backend).select(u"school_tenants"_s, "select=id,name&limit=1");
        if (!schools.isEmpty()) {
            err << "This data folder already has a school: \"" << schools.first()[u"name"_s].toString()
                << "\" (id " << schools.first()[u"id"_s].toString() << "); nothing was created.\n";
            return kSchoolExists;
        }
    }
    // An existing account with this e-mail stops the command with exit code 1 before anything is
    // written.
    if (backend.accounts().findByEmail(email)) {
        err << "an account with e-mail " << email << " already exists\n";
        return 1;
    }
    QString schoolId;
    // The school, its first administrator and the version row are written inside one call to the
    // database's transaction. An empty --id is passed through as an empty string.
    backend.database().transaction([&] {
        Provisioning provisioning(backend);
        schoolId = provisioning.createSchool(name, line.value(u"id"_s).trimmed());
        NewUser admin;
        admin.schoolId = schoolId;
        admin.role = u"ADMIN"_s;
        admin.email = email;
        admin.password = password;
        admin.firstName = u"Amministratore"_s;
        admin.approved = true;
        admin.requiresPasswordChange = false;
        provisioning.createUser(admin);
        // Its result is ignored: an existing min_required_version row is kept.
        ensureVersionRow(backend);
    });

    out << "School \"" << name << "\" created, id " << schoolId << "\n";
    out << "Administrator e-mail: " << email << "\n";
    if (generated)
        out << "Administrator password: " << password << "  (shown only now, stored nowhere else)\n";
    else
        out << "Administrator password: the one given with --admin-password\n";
    // For an https URL this loads the TLS identity. A throw from it leaves run to report exit code
    // 1 after the school was already written.
    const QString settings = appSettings(backend, line, err);
    const QString envPath = line.value(u"env"_s);
    // Three outcomes: no --env prints the lines to paste, a new file is written, or an existing
    // file is kept and the lines are printed.
    if (envPath.isEmpty()) {
        // Where the README's office PC keeps them (the app also reads it there when started from the menu).
        out << "Put these lines in ~/.config/pimbrook/pimbrook.env (the office PC's app reads them there):\n"
            << settings;
    } else if (writeSettingsFile(envPath, settings)) {
        out << "The app's settings were written to " << envPath << "\n";
    } else {
        out << envPath << " was left as it is; the app's settings for this server are:\n" << settings;
    }
    out << "Sign in to the app with this e-mail and password." << Qt::endl;
    return 0;
}

// Needs exactly one positional file. Its top level must be a JSON object whose members are tables.
int seed(const CommandLine& line, QTextStream& out, QTextStream& err) {
    if (line.positional.size() != 1) {
        err << "seed needs exactly one FILE.json\n";
        return 2;
    }
    QFile file(line.positional.first());
    if (!file.open(QIODevice::ReadOnly)) {
        err << "cannot read " << file.fileName() << "\n";
        return 1;
    }
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        err << file.fileName() << " is not a JSON object of tables: " << parseError.errorString() << "\n";
        return 1;
    }
    BackendServer backend(line.value(QStringLiteral("data")), quiet());
    Provisioning(backend).seed(document.object());
    // The count adds the size of each member's array. A member that is not an array adds 0, since
    // toArray gives an empty array.
    int rows = 0;
    for (const QJsonValue& table : document.object())
        rows += static_cast<int>(table.toArray().size());
    out << "seeded " << rows << " rows in " << document.object().size() << " tables" << Qt::endl;
    return 0;
}

// --tls-cert and --tls-key must come together; supplying only one of them throws. `made` can
// become true only on the self-signed path.
TlsIdentity tlsIdentity(const CommandLine& line, QTextStream& err) {
    const bool certificate = line.has(QStringLiteral("tls-cert"));
    if (certificate != line.has(QStringLiteral("tls-key")))
        throw std::runtime_error("--tls-cert and --tls-key go together");
    bool made = false;
    const TlsIdentity identity =
        certificate
            ? loadTlsIdentity(line.value(QStringLiteral("tls-cert")), line.value(QStringLiteral("tls-key")))
            : loadOrCreateSelfSigned(line.value(QStringLiteral("data")), &made);
    if (made) {
        // Every other computer must be handed its fingerprint: the office needs to know it changed.
        err << "made a new self-signed TLS certificate in "
            << QFileInfo(selfSignedCertificatePath(line.value(u"data"_s))).path() << ", valid until "
            << identity.certificate.expiryDate().toUTC().toString(u"yyyy-MM-dd"_s) << ", SHA-256 fingerprint "
            << identity.fingerprint() << "\n";
    }
    // Writes nothing when expiryNotice is empty. The flush makes warnings show at once rather than
    // when `err` is destroyed.
    err << expiryNotice(identity, line, QDateTime::currentDateTimeUtc());
    err.flush();
    return identity;
}

// Two kinds of advice: a certificate named by --tls-cert is renewed in place, while the
// self-signed one is remade by moving its folder away, which changes the fingerprint every
// computer needs.
QString expiryNotice(const TlsIdentity& identity, const CommandLine& line, const QDateTime& now) {
    const auto warning = expiryWarning(identity, now);
    if (!warning) return {};
    if (line.has(QStringLiteral("tls-cert")))
        return u"warning: %1\n  renew it (e.g. `certbot renew`) and restart the server; a certificate the "
               "system trusts needs no change on the other computers\n"_s.arg(*warning);
    return u"warning: %1\n  to make a new one: stop the server, move %2 away and start it again; then run "
           "`keys --url https://…` again and give every computer the new pimbrook.env (the fingerprint "
           "changes)\n"_s.arg(*warning, QFileInfo(selfSignedCertificatePath(line.value(u"data"_s))).path());
}

int keys(const CommandLine& line, QTextStream& out, QTextStream& err) {
    const QUrl url(line.value(QStringLiteral("url"), QStringLiteral("http://127.0.0.1:54321")));
    if (!url.isValid() || (url.scheme() != u"http"_s && url.scheme() != u"https"_s) || url.host().isEmpty()) {
        err << "--url must be an http:// or https:// address\n";
        return 2;
    }
    BackendServer backend(line.value(QStringLiteral("data")), quiet());
    out << "SUPABASE_URL=" << url.toString(QUrl::StripTrailingSlash) << "\n";
    out << "SUPABASE_ANON_KEY=" << backend.anonKey() << "\n";
    // The certificate the server presents, so that the app trusts it without a certificate authority.
    if (url.scheme() == u"https"_s)
        out << "SUPABASE_CERT_SHA256=" << tlsIdentity(line, err).fingerprint() << "\n";
    // The service key only on request: it must never end up in an application's .env by default.
    if (line.has(QStringLiteral("service")))
        out << "SUPABASE_SERVICE_ROLE_KEY=" << backend.serviceKey() << "\n";
    out.flush();
    return 0;
}

} // namespace server::cli
