/*
 * Turns each service's failed answer into its error type. jsonObject accepts only a body whose top
 * level is a JSON object. text flattens any field to a string, so firstOf can take the first
 * non-empty one among alternative field names. bodyText gives the fallback message: the trimmed
 * raw body, or "HTTP <status>" when that is empty. Each public parser tries its service's field
 * names in order and falls back to bodyText when none of them holds text.
 */
#include "supabase/error_parsing.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace supabase {

namespace {

std::optional<QJsonObject> jsonObject(const QByteArray& body) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    return doc.object();
}

// Text of a field that may be a string, a number or a structure; empty for null or absent.
QString text(const QJsonObject& object, QLatin1StringView key) {
    const QJsonValue value = object.value(key);
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
        // 17 significant digits keep any double exact, and whole numbers print plainly: a "code"
        // of 400 becomes "400".
        return QString::number(value.toDouble(), 'g', 17);
    case QJsonValue::Bool:
        return value.toBool() ? u"true"_s : u"false"_s;
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    default:
        return {};
    }
}

QString firstOf(const QJsonObject& object, std::initializer_list<QLatin1StringView> keys) {
    for (const auto key : keys) {
        const QString value = text(object, key);
        if (!value.isEmpty()) return value;
    }
    return {};
}

QString bodyText(int status, const QByteArray& body) {
    const QString text = QString::fromUtf8(body).trimmed();
    // A 502 answer with an empty or whitespace-only body gives the message "HTTP 502".
    return text.isEmpty() ? u"HTTP %1"_s.arg(status) : text;
}

} // namespace

bool dataCallRejectedAsExpired(const HttpResponse& response) {
    // Only a 401 can count as an expired token. The message test catches the older "JWT expired"
    // answer, whatever its code or letter case.
    if (response.status != 401) return false;
    const PostgrestError error = postgrestErrorFrom(response.status, response.body);
    return error.code() == u"PGRST303"_s || error.message().contains(u"jwt expired"_s, Qt::CaseInsensitive);
}

PostgrestError postgrestErrorFrom(int status, const QByteArray& body) {
    const auto object = jsonObject(body);
    if (!object) return PostgrestError(status, {}, bodyText(status, body));
    QString message = text(*object, "message"_L1);
    if (message.isEmpty()) message = bodyText(status, body);
    return PostgrestError(status, text(*object, "code"_L1), message, text(*object, "details"_L1),
                          text(*object, "hint"_L1));
}

AuthError authErrorFrom(int status, const QByteArray& body) {
    const auto object = jsonObject(body);
    if (!object) return AuthError(status, {}, bodyText(status, body));
    QString code;
    // Only a string "code" is taken here. A numeric one, such as 400 echoing the status, is
    // skipped, so "error_code" and then "error" supply the code.
    if (object->value("code"_L1).isString()) code = object->value("code"_L1).toString();
    if (code.isEmpty()) code = firstOf(*object, {"error_code"_L1, "error"_L1});
    // "error" comes last, so {"error":"invalid_grant"} alone yields "invalid_grant" as both code
    // and message.
    QString message = firstOf(*object, {"msg"_L1, "message"_L1, "error_description"_L1, "error"_L1});
    if (message.isEmpty()) message = bodyText(status, body);
    return AuthError(status, code, message);
}

StorageError storageErrorFrom(int status, const QByteArray& body) {
    const auto object = jsonObject(body);
    if (!object) return StorageError(status, {}, bodyText(status, body));
    bool numeric = false;
    // statusCode arrives as a string. An HTTP 400 carrying "404" becomes a StorageError with
    // status 404, while an absent or non-numeric value keeps the HTTP status.
    const int realStatus = text(*object, "statusCode"_L1).toInt(&numeric);
    QString message = firstOf(*object, {"message"_L1, "error"_L1});
    if (message.isEmpty()) message = bodyText(status, body);
    return StorageError(numeric ? realStatus : status, firstOf(*object, {"code"_L1, "error"_L1}), message);
}

FunctionsError functionsErrorFrom(int status, const QByteArray& body) {
    const QString raw = QString::fromUtf8(body);
    QString message;
    if (const auto object = jsonObject(body)) message = text(*object, "error"_L1);
    if (message.isEmpty()) message = bodyText(status, body);
    return FunctionsError(status, message, raw);
}

} // namespace supabase
