/*
 * Works out, from service, method, path, JSON body and caller, which password checks and new
 * hashes a request will need. A password sign-in plans one check against the stored hash of the
 * e-mail. A password change plans the same-password check and a new hash. An admin user write or
 * an account-admin operation plans a new hash. A request that fails an early test gets empty work,
 * and then nothing is hashed ahead of it.
 */
#include "app/password_prework.h"

#include <QJsonDocument>
#include <QUrlQuery>
#include <optional>

using namespace Qt::StringLiterals;

namespace server {

namespace {

// The query is fully decoded, so an encoded "password" value still matches.
QString grantType(const QByteArray& rawQuery) {
    return QUrlQuery(QString::fromLatin1(rawQuery)).queryItemValue(u"grant_type"_s, QUrl::FullyDecoded);
}

// A missing bearer token, or one that fails verification, gives nullopt, and the caller plans no
// hashing for it.
std::optional<QJsonObject> verifiedClaims(const ApiRequest& request, const JwtCodec& jwt) {
    const QByteArray token = Gateway::bearerToken(request.header("authorization"));
    if (token.isEmpty()) return std::nullopt;
    const JwtCheck check = jwt.verify(token);
    if (!check.ok()) return std::nullopt;
    return check.claims;
}

// A new password the operation will hash (shorter ones are refused before any hashing).
std::optional<QString> newPassword(const QJsonObject& body) {
    const QJsonValue value = body.value(u"password"_s);
    // A non-string value or one below kMinPasswordLength gives nullopt.
    if (!value.isString() || value.toString().size() < AccountStore::kMinPasswordLength) return std::nullopt;
    return value.toString();
}

PasswordWork authWork(const ApiRequest& request, const QJsonObject& body, const AccountStore& accounts,
                      const JwtCodec& jwt) {
    PasswordWork work;
    const QString& path = request.path;
    if (path == u"token"_s && request.method == "POST" && grantType(request.rawQuery) == u"password"_s) {
        const QString email = body.value(u"email"_s).toString();
        const QString password = body.value(u"password"_s).toString();
        // A blank (after trimming) e-mail or an empty password plans nothing.
        if (email.trimmed().isEmpty() || password.isEmpty()) return work;
        // An unknown e-mail is checked against the dummy hash (empty here), as the sign-in does.
        work.toVerify.append({accounts.passwordHashOfEmail(email), password});
        return work;
    }
    // The password length is tested before the token, so a short password costs no token
    // verification.
    const auto password = newPassword(body);
    if (!password) return work;
    const auto claims = verifiedClaims(request, jwt);
    if (!claims) return work;
    const QString role = claims->value(u"role"_s).toString();
    // The role and the "sub" claim both come from the verified token, not from the routed caller.
    if (path == u"user"_s && request.method == "PUT" && role == u"authenticated"_s) {
        // The same-password check, then the new hash.
        const QByteArray stored = accounts.passwordHashOfId(claims->value(u"sub"_s).toString());
        // An account with no stored hash gets only the new hash.
        if (!stored.isEmpty()) work.toVerify.append({stored, *password});
        work.toHash.append(*password);
    } else if (path.startsWith(u"admin/users"_s) && (request.method == "POST" || request.method == "PUT") &&
               role == u"service_role"_s) {
        work.toHash.append(*password);
    }
    return work;
}

PasswordWork functionWork(const ApiRequest& request, const QJsonObject& body) {
    PasswordWork work;
    // Every other functions path plans nothing.
    if (request.path != u"account-admin"_s) return work;
    const QString op = body.value(u"op"_s).toString();
    const auto password = newPassword(body);
    if (!password) return work;
    // A family may sign up without a session; the other operations need a signed-in caller.
    if (op == u"sign_up_family"_s ||
        ((op == u"sign_up_educator"_s || op == u"reset_password"_s) && request.caller.isUser()))
        work.toHash.append(*password);
    return work;
}

} // namespace

PasswordWork plannedPasswordWork(Service service, const ApiRequest& request, const AccountStore& accounts,
                                 const JwtCodec& jwt) {
    // Only POST and PUT on auth or functions go on. A body that is not a JSON object parses to an
    // empty object, whose fields then read as empty.
    if (service != Service::Auth && service != Service::Functions) return {};
    if (request.method != "POST" && request.method != "PUT") return {};
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    return service == Service::Auth ? authWork(request, body, accounts, jwt) : functionWork(request, body);
}

} // namespace server
