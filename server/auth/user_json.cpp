/*
 * Renders an Account as the user object clients read, with times as UTC ISO text.
 */
#include "auth/user_json.h"

#include <QJsonArray>

namespace server {

QString authTimeText(const QDateTime& time) {
    // An invalid time yields an empty string; the user object turns it into JSON null instead.
    return time.isValid() ? time.toUTC().toString(Qt::ISODateWithMs) : QString();
}

QJsonObject userJson(const Account& account) {
    const auto timeOrNull = [](const QDateTime& time) -> QJsonValue {
        return time.isValid() ? QJsonValue(authTimeText(time)) : QJsonValue(QJsonValue::Null);
    };
    QJsonObject appMetadata = account.appMetadata;
    // An account with no app metadata reports the email provider by default.
    if (appMetadata.isEmpty())
        appMetadata = QJsonObject{{QStringLiteral("provider"), QStringLiteral("email")},
                                  {QStringLiteral("providers"), QJsonArray{QStringLiteral("email")}}};
    // confirmed_at mirrors email_confirmed_at, while phone, identities and is_anonymous are fixed
    // values, not read from the account.
    return QJsonObject{
        {QStringLiteral("id"), account.id},
        {QStringLiteral("aud"), QStringLiteral("authenticated")},
        {QStringLiteral("role"), QStringLiteral("authenticated")},
        {QStringLiteral("email"), account.email},
        {QStringLiteral("email_confirmed_at"), timeOrNull(account.emailConfirmedAt)},
        {QStringLiteral("confirmed_at"), timeOrNull(account.emailConfirmedAt)},
        {QStringLiteral("phone"), QString()},
        {QStringLiteral("last_sign_in_at"), timeOrNull(account.lastSignInAt)},
        {QStringLiteral("app_metadata"), appMetadata},
        {QStringLiteral("user_metadata"), account.userMetadata},
        {QStringLiteral("identities"), QJsonArray()},
        {QStringLiteral("created_at"), timeOrNull(account.createdAt)},
        {QStringLiteral("updated_at"), timeOrNull(account.updatedAt)},
        {QStringLiteral("is_anonymous"), false},
    };
}

} // namespace server
