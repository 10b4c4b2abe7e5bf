/*
 * Writes rows through the backend's data API as the service role, and turns any answer of status
 * 400 or above into a ProvisioningError. A school is created by one POST. A user is an account
 * plus a profile row, written in one database transaction. A seed checks every table name before
 * any write, then upserts the tables inside one transaction in reference order, so a table comes
 * after the tables its rows name.
 */
#include "app/provisioning.h"

#include "access/table_rules.h"

#include <QJsonDocument>
#include <QSet>
#include <QUuid>

namespace server {

namespace {

QString describe(const ApiResponse& response) {
    return QStringLiteral("HTTP %1: %2").arg(response.status).arg(QString::fromUtf8(response.body));
}

} // namespace

Provisioning::Provisioning(BackendServer& backend)
    : m_backend(backend) {}

// Each table after the tables its rows name, as the tables' records say.
const QStringList& Provisioning::tableOrder() {
    // Computed on the first call only, then shared by every later call.
    static const QStringList order = tablesInReferenceOrder();
    return order;
}

ApiResponse Provisioning::call(const QByteArray& method, const QString& table, const QByteArray& rawQuery,
                               const QJsonValue& body, const HeaderList& extraHeaders) {
    ApiRequest request;
    request.method = method;
    request.path = table;
    request.rawQuery = rawQuery;
    // The JSON content type comes first, and the extra headers are appended after it.
    request.headers = {{QByteArrayLiteral("content-type"), QByteArrayLiteral("application/json")}};
    request.headers.append(extraHeaders);
    // A body that is neither object nor array, such as the default, leaves the request body empty.
    if (body.isObject())
        request.body = QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    else if (body.isArray())
        request.body = QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact);
    request.caller.role = Caller::Role::Service;
    ApiResponse response = m_backend.rest().handle(request);
    // The error text carries the method, the table, the status and the raw body.
    if (response.status >= 400)
        throw ProvisioningError(QStringLiteral("%1 %2: %3")
                                    .arg(QString::fromLatin1(method), table, describe(response))
                                    .toStdString());
    return response;
}

void Provisioning::upsertRows(const QString& table, const QJsonArray& rows) {
    // Merging duplicates makes each POST an upsert, and minimal return keeps the answers bodiless.
    const HeaderList prefer{
        {QByteArrayLiteral("prefer"), QByteArrayLiteral("resolution=merge-duplicates,return=minimal")}};
    QJsonArray batch;
    QStringList batchKeys;
    const auto flush = [&] {
        if (!batch.isEmpty()) call("POST", table, {}, batch, prefer);
        batch = QJsonArray();
    };
    for (const QJsonValue& row : rows) {
        // Rows in batches already flushed have been sent before this throws.
        if (!row.isObject())
            throw ProvisioningError(QStringLiteral("a row of %1 is not an object").arg(table).toStdString());
        const QStringList keys = row.toObject().keys();
        // A batch is sent when the key list changes or it reaches 1000 rows. For example, rows
        // keyed {a,b}, {a,b}, {a,c} give two POSTs: the first two rows, then the third. The first
        // row flushes only an empty batch, which sends nothing.
        if (keys != batchKeys || batch.size() >= 1000) flush();
        batchKeys = keys;
        batch.append(row);
    }
    flush();
}

QJsonArray Provisioning::select(const QString& table, const QByteArray& rawQuery) {
    const ApiResponse response = call("GET", table, rawQuery);
    return QJsonDocument::fromJson(response.body).array();
}

QString Provisioning::createSchool(const QString& name, const QString& id) {
    // An empty id gets a fresh UUID without braces.
    const QString schoolId = id.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : id;
    call("POST", QStringLiteral("school_tenants"), {},
         QJsonObject{{QStringLiteral("id"), schoolId},
                     {QStringLiteral("name"), name},
                     {QStringLiteral("is_setup_completed"), false}});
    return schoolId;
}

QString Provisioning::createUser(const NewUser& user) {
    QString accountId;
    // The account and its profile share one transaction.
    m_backend.database().transaction([&] {
        NewAccount account;
        account.email = user.email;
        account.password = user.password;
        // Provisioned accounts start with the e-mail already confirmed.
        account.emailConfirmed = true;
        accountId = m_backend.accounts().createAccount(account).id;

        QJsonObject profile{
            {QStringLiteral("id"), accountId},
            {QStringLiteral("school_id"), user.schoolId},
            {QStringLiteral("first_name"), user.firstName},
            {QStringLiteral("last_name"), user.lastName},
            {QStringLiteral("email"), AccountStore::normalizeEmail(user.email)},
            {QStringLiteral("role"), user.role},
            {QStringLiteral("is_approved"), user.approved},
            {QStringLiteral("requires_password_change"), user.requiresPasswordChange},
        };
        // These are inserted last, so a column named here replaces the same standard column above.
        for (auto it = user.extraProfileColumns.begin(); it != user.extraProfileColumns.end(); ++it)
            profile.insert(it.key(), it.value());
        call("POST", QStringLiteral("profiles"), {}, profile);
    });
    return accountId;
}

void Provisioning::seed(const QJsonObject& tables) {
    QStringList unknown;
    // All unknown names are collected and reported together, before anything is written.
    for (const QString& table : tables.keys())
        if (!tableOrder().contains(table)) unknown.append(table);
    if (!unknown.isEmpty())
        throw ProvisioningError(
            QStringLiteral("unknown tables: %1").arg(unknown.join(QStringLiteral(", "))).toStdString());
    m_backend.database().transaction([&] {
        // The order follows tableOrder, whatever order the keys of `tables` have.
        for (const QString& table : tableOrder()) {
            if (!tables.contains(table)) continue;
            // A table whose value is not an array throws here, inside the transaction.
            if (!tables.value(table).isArray())
                throw ProvisioningError(
                    QStringLiteral("the value of %1 is not an array").arg(table).toStdString());
            upsertRows(table, tables.value(table).toArray());
        }
    });
}

} // namespace server
