/*
 * Routes the service-role admin requests on "users" and "users/<id>" to the AccountStore, turning
 * JSON bodies and query strings into its calls and its results back into user JSON. handle() picks
 * the operation from the path depth and method; create, list and update each read their own fields
 * and throw AuthError on bad input, which the caller turns into the error response. List responses
 * also carry paging headers computed from the store's total count.
 */
#include "auth/admin_users_api.h"

#include "auth/auth_error.h"
#include "auth/user_json.h"

#include <QJsonArray>
#include <QUrlQuery>

namespace server {

namespace {

// An absent or JSON null field reads as an empty string, so callers treat "missing" and "null"
// alike; any other non-string value, such as a number, is a validation error rather than a silent
// conversion.
QString stringField(const QJsonObject& body, const QString& name) {
    const QJsonValue value = body.value(name);
    if (value.isUndefined() || value.isNull()) return {};
    if (!value.isString()) throw AuthError::validation(QStringLiteral("Invalid value for %1").arg(name));
    return value.toString();
}

// A missing, non-numeric, zero or negative value falls back, so "page=0" or "page=abc" behaves
// like no page at all.
int positiveInt(const QUrlQuery& query, const QString& name, int fallback) {
    bool ok = false;
    const int value = query.queryItemValue(name).toInt(&ok);
    return ok && value > 0 ? value : fallback;
}

} // namespace

AdminUsersApi::AdminUsersApi(AccountStore& accounts)
    : m_accounts(accounts) {}

ApiResponse AdminUsersApi::handle(const QByteArray& method, const QString& subPath,
                                  const QByteArray& rawQuery, const QJsonObject& body) {
    // Empty segments are skipped, so "users/" and "/users" both give ["users"]; anything deeper
    // than "users/<id>" is a 404.
    const QStringList parts = subPath.split(u'/', Qt::SkipEmptyParts);
    if (parts.value(0) != QLatin1String("users") || parts.size() > 2)
        throw AuthError(404, QStringLiteral("not_found"), QStringLiteral("Not Found"));
    if (parts.size() == 1) {
        if (method == "POST") return create(body);
        if (method == "GET") return list(rawQuery);
        throw AuthError(405, QStringLiteral("method_not_allowed"), QStringLiteral("Method Not Allowed"));
    }
    const QString id = parts.at(1);
    if (method == "GET") {
        auto account = m_accounts.findById(id);
        if (!account) throw AuthError::userNotFound();
        return ApiResponse::json(200, userJson(*account));
    }
    if (method == "PUT") return update(id, body);
    if (method == "DELETE") {
        // The account is read before deletion so the response can still return it; an unknown id
        // fails before anything is deleted.
        auto account = m_accounts.findById(id);
        if (!account) throw AuthError::userNotFound();
        m_accounts.deleteAccount(id);
        return ApiResponse::json(200, userJson(*account));
    }
    throw AuthError(405, QStringLiteral("method_not_allowed"), QStringLiteral("Method Not Allowed"));
}

ApiResponse AdminUsersApi::create(const QJsonObject& body) {
    NewAccount input;
    input.email = stringField(body, QStringLiteral("email"));
    input.password = stringField(body, QStringLiteral("password"));
    // Unlike update, an absent or non-boolean email_confirm means unconfirmed, so created accounts
    // cannot sign in with a password until confirmed.
    input.emailConfirmed = body.value(QStringLiteral("email_confirm")).toBool(false);
    // A missing or non-object user_metadata becomes an empty object.
    input.userMetadata = body.value(QStringLiteral("user_metadata")).toObject();
    input.id = stringField(body, QStringLiteral("id"));
    // Rejects an email that is missing, null or only whitespace here, before the store is called.
    if (input.email.trimmed().isEmpty())
        throw AuthError::validation(QStringLiteral("Unable to validate email address: invalid format"));
    return ApiResponse::json(200, userJson(m_accounts.createAccount(input)));
}

ApiResponse AdminUsersApi::list(const QByteArray& rawQuery) {
    const QUrlQuery query(QString::fromLatin1(rawQuery));
    const int page = positiveInt(query, QStringLiteral("page"), 1);
    // Example: page=3, per_page=20 gives offset 40 and 20 rows; per_page is capped at 1000, and a
    // missing or invalid value means 50.
    const int perPage = qMin(positiveInt(query, QStringLiteral("per_page"), 50), 1000);
    const int total = m_accounts.count();
    QJsonArray users;
    for (const Account& account : m_accounts.list((page - 1) * perPage, perPage))
        users.append(userJson(account));

    ApiResponse response =
        ApiResponse::json(200, QJsonObject{{QStringLiteral("aud"), QStringLiteral("authenticated")},
                                           {QStringLiteral("users"), users}});
    response.headers.append({QByteArrayLiteral("x-total-count"), QByteArray::number(total)});
    // Rounds up and never goes below one page: 0 accounts gives 1, and 101 accounts at 50 per page
    // gives 3.
    const int lastPage = qMax(1, (total + perPage - 1) / perPage);
    const auto link = [perPage](int target, const char* rel) {
        return QByteArrayLiteral("</admin/users?page=") + QByteArray::number(target) +
               "&per_page=" + QByteArray::number(perPage) + ">; rel=\"" + rel + '"';
    };
    QList<QByteArray> links;
    // "next" is left out on the last page, while "last" is always sent.
    if (page < lastPage) links.append(link(page + 1, "next"));
    links.append(link(lastPage, "last"));
    response.headers.append({QByteArrayLiteral("link"), links.join(", ")});
    return response;
}

ApiResponse AdminUsersApi::update(const QString& id, const QJsonObject& body) {
    // An unknown id fails before any field is read, so a bad id never reports a body validation
    // error.
    if (!m_accounts.findById(id)) throw AuthError::userNotFound();
    const QString email = stringField(body, QStringLiteral("email"));
    const QString password = stringField(body, QStringLiteral("password"));
    const QJsonValue confirm = body.value(QStringLiteral("email_confirm"));
    // Per AccountStore's contract, no kept session is passed here, so an admin change of email or
    // password ends every session of the account.
    if (!email.isEmpty()) m_accounts.setEmail(id, email, confirm.toBool(false));
    if (!password.isEmpty()) m_accounts.setPassword(id, password);
    // Confirming is applied even when no email change is given; a false or absent email_confirm
    // never unconfirms an account.
    if (confirm.toBool(false)) m_accounts.setEmailConfirmed(id, true);
    if (body.value(QStringLiteral("user_metadata")).isObject())
        m_accounts.mergeUserMetadata(id, body.value(QStringLiteral("user_metadata")).toObject());
    return ApiResponse::json(200, userJson(*m_accounts.findById(id)));
}

} // namespace server
