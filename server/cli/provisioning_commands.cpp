#include "app/provisioning.h"
#include "cli/commands.h"

#include <QFile>
#include <QJsonDocument>
#include <QUrl>

namespace server::cli {

namespace {

ServerSettings quiet() {
    ServerSettings settings;
    settings.logRequests = false;
    return settings;
}

} // namespace

int createSchool(const CommandLine& line, QTextStream& out, QTextStream& err) {
    const QString name = line.value(QStringLiteral("name")).trimmed();
    const QString email = AccountStore::normalizeEmail(line.value(QStringLiteral("admin-email")));
    const QString password = line.value(QStringLiteral("admin-password"));
    if (name.isEmpty()) {
        err << "--name is required\n";
        return 2;
    }
    const qsizetype at = email.indexOf(u'@');
    if (at <= 0 || at == email.size() - 1 || email.contains(u' ')) {
        err << "--admin-email must be an e-mail address\n";
        return 2;
    }
    if (password.size() < AccountStore::kMinPasswordLength) {
        err << "--admin-password must have at least " << AccountStore::kMinPasswordLength << " characters\n";
        return 2;
    }

    BackendServer backend(line.value(QStringLiteral("data")), quiet());
    if (backend.accounts().findByEmail(email)) {
        err << "an account with e-mail " << email << " already exists\n";
        return 1;
    }
    QString schoolId;
    backend.database().transaction([&] {
        Provisioning provisioning(backend);
        schoolId = provisioning.createSchool(name, line.value(QStringLiteral("id")).trimmed());
        NewUser admin;
        admin.schoolId = schoolId;
        admin.role = QStringLiteral("ADMIN");
        admin.email = email;
        admin.password = password;
        admin.firstName = QStringLiteral("Amministratore");
        admin.approved = true;
        admin.requiresPasswordChange = false;
        provisioning.createUser(admin);
    });
    out << schoolId << Qt::endl;
    return 0;
}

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
    int rows = 0;
    for (const QJsonValue& table : document.object())
        rows += static_cast<int>(table.toArray().size());
    out << "seeded " << rows << " rows in " << document.object().size() << " tables" << Qt::endl;
    return 0;
}

int keys(const CommandLine& line, QTextStream& out, QTextStream&) {
    BackendServer backend(line.value(QStringLiteral("data")), quiet());
    out << "SUPABASE_URL=" << line.value(QStringLiteral("url"), QStringLiteral("http://127.0.0.1:54321"))
        << "\n";
    out << "SUPABASE_ANON_KEY=" << backend.anonKey() << "\n";
    // The service key only on request: it must never end up in an application's .env by default.
    if (line.has(QStringLiteral("service")))
        out << "SUPABASE_SERVICE_ROLE_KEY=" << backend.serviceKey() << "\n";
    out.flush();
    return 0;
}

} // namespace server::cli
