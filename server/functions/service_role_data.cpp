/*
 * Gives server functions access to data through the service role and to internal tables through
 * SQL. Table reads and profile writes go through call(), which builds an ApiRequest with a Service
 * caller, passes it to RestApi::handle and turns any status of 400 or more into a FunctionError.
 * Lookups keep the first row of the JSON array that comes back. The auth_* bookkeeping and the
 * children link check run on the SQL connection directly through internalValue(), which throws
 * std::runtime_error instead.
 */
#include "functions/service_role_data.h"

#include "functions/function_error.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QVariant>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace server {

namespace {

// Example: eq("email", "a&b@x") gives "email=eq.a%26b%40x".
QByteArray eq(const char* column, const QString& value) {
    // Percent-encoded so that no character of the value can end the filter or add another.
    return QByteArray(column) + "=eq." + QUrl::toPercentEncoding(value);
}

} // namespace

ServiceRoleData::ServiceRoleData(RestApi& rest, Database& db)
    : m_rest(rest)
    , m_db(db) {}

// Every request is declared as JSON; a non-empty prefer becomes its Prefer header.
ApiResponse ServiceRoleData::call(const QByteArray& method, const QString& table, const QByteArray& rawQuery,
                                  const QJsonObject& body, const QByteArray& prefer) {
    ApiRequest request;
    request.method = method;
    request.path = table;
    request.rawQuery = rawQuery;
    request.headers = {{QByteArrayLiteral("content-type"), QByteArrayLiteral("application/json")}};
    if (!prefer.isEmpty()) request.headers.append({QByteArrayLiteral("prefer"), prefer});
    // A GET carries no body; any other method carries the compact JSON of body, which is "{}" when
    // none is given.
    if (method != "GET") request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    request.caller.role = Caller::Role::Service;
    ApiResponse response = m_rest.handle(request);
    // The refusal's JSON "message" is preferred. When the body has none (it is not JSON, or lacks
    // the key), its raw text becomes the message instead.
    if (response.status >= 400) {
        const QString message =
            QJsonDocument::fromJson(response.body).object().value(u"message"_s).toString();
        throw FunctionError(response.status, message.isEmpty() ? QString::fromUtf8(response.body) : message);
    }
    return response;
}

std::optional<QJsonObject> ServiceRoleData::firstRow(const QString& table, const QByteArray& rawQuery) {
    // A body that is not a JSON array parses as an empty array and reads as no row; rows after the
    // first are ignored.
    const QJsonArray rows = QJsonDocument::fromJson(call("GET", table, rawQuery).body).array();
    if (rows.isEmpty()) return std::nullopt;
    return rows.first().toObject();
}

std::optional<QJsonObject> ServiceRoleData::profileById(const QString& id) {
    return firstRow(u"profiles"_s, "select=*&" + eq("id", id));
}

std::optional<QJsonObject> ServiceRoleData::profileByEmail(const QString& email) {
    return firstRow(u"profiles"_s, "select=*&" + eq("email", email));
}

// Only the id column is selected, since only the presence of a row matters.
bool ServiceRoleData::schoolExists(const QString& schoolId) {
    return firstRow(u"school_tenants"_s, "select=id&" + eq("id", schoolId)).has_value();
}

void ServiceRoleData::insertProfile(const QJsonObject& row) {
    // No query string is needed; "return=minimal" asks for no row back, and the answer is
    // discarded.
    call("POST", u"profiles"_s, {}, row, "return=minimal");
}

void ServiceRoleData::upsertProfile(const QJsonObject& row) {
    call("POST", u"profiles"_s, {}, row, "resolution=merge-duplicates,return=minimal");
}

// The id filter goes in the query string, while the columns to change form the PATCH body.
void ServiceRoleData::updateProfile(const QString& id, const QJsonObject& columns) {
    call("PATCH", u"profiles"_s, eq("id", id), columns, "return=minimal");
}

// Internal state the data API never shows; the first column of the first row, or null.
QVariant ServiceRoleData::internalValue(const QString& sql, const QVariantList& values) {
    // Bypasses the data API entirely. Values bind positionally in the order given, one for each ?
    // in sql.
    QSqlQuery query(m_db.connection());
    if (!query.prepare(sql))
        throw std::runtime_error("prepare failed: " + query.lastError().text().toStdString());
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec())
        throw std::runtime_error("internal query failed: " + query.lastError().text().toStdString());
    // A statement that returns no row, such as the INSERTs below, yields an invalid QVariant,
    // which those callers ignore.
    return query.next() ? query.value(0) : QVariant();
}

void ServiceRoleData::recordPublicRegistration(const QString& profileId) {
    // The timestamp is UTC in ISO format with milliseconds. INSERT OR REPLACE lets a repeat
    // overwrite an earlier row that collides on the table's key, instead of failing.
    internalValue(
        u"INSERT OR REPLACE INTO auth_public_registrations (profile_id, created_at) VALUES (?, ?)"_s,
        {profileId, QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)});
}

void ServiceRoleData::recordCreator(const QString& profileId, const QString& creatorId) {
    internalValue(u"INSERT OR REPLACE INTO auth_account_creators (profile_id, created_by, created_at) "
                  "VALUES (?, ?, ?)"_s,
                  {profileId, creatorId, QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)});
}

QString ServiceRoleData::creatorOf(const QString& profileId) {
    // No row, or a NULL created_by, converts to an empty string.
    return internalValue(u"SELECT created_by FROM auth_account_creators WHERE profile_id = ?"_s, {profileId})
        .toString();
}

// profileId binds to the first two placeholders (children linked to the profile) and familyOf to
// the last two (children to leave out). Example: a profile that guards only children whose parent
// is familyOf finds no row and gives false; one more child naming it under another parent gives
// true.
bool ServiceRoleData::isLinkedOutside(const QString& profileId, const QString& familyOf) {
    // An empty family binds as NULL: the IFNULL makes its unknown comparison "not the family's child"
    // instead of letting NOT NULL drop every row.
    return internalValue(
               u"SELECT 1 FROM children WHERE (parent_id = ? OR EXISTS "
               "(SELECT 1 FROM json_each(guardian_ids) WHERE value = ?)) AND NOT IFNULL(parent_id = ? "
               "OR EXISTS (SELECT 1 FROM json_each(guardian_ids) WHERE value = ?), 0) LIMIT 1"_s,
               {profileId, profileId, familyOf, familyOf})
        .isValid();
}

} // namespace server
