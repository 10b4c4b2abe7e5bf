#pragma once

// The user object of the auth API (sign-in answer, /user, admin API).

#include "auth/account_store.h"

#include <QJsonObject>

namespace server {

QJsonObject userJson(const Account& account);
QString authTimeText(const QDateTime& time); // "2025-01-10T09:00:00.000Z", empty when invalid

} // namespace server
