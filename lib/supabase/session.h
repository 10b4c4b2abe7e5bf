#pragma once

// A signed-in user's session as the auth service returns it and as it is stored.

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <optional>

namespace supabase {

struct Session {
    QString accessToken;
    QString refreshToken;
    QString tokenType = QStringLiteral("bearer");
    qint64 expiresIn = 0;
    qint64 expiresAt = 0; // seconds since the epoch
    QJsonObject user;

    QString userId() const { return user.value(QLatin1StringView("id")).toString(); }
    QString userEmail() const { return user.value(QLatin1StringView("email")).toString(); }
    QDateTime expiresAtTime() const { return QDateTime::fromSecsSinceEpoch(expiresAt, Qt::UTC); }

    // True when the access token is past its expiry, or will be within `marginSeconds`.
    bool expiresWithin(qint64 marginSeconds, qint64 nowSeconds = QDateTime::currentSecsSinceEpoch()) const {
        return expiresAt - marginSeconds <= nowSeconds;
    }

    // Reads the token answer or a stored session. A missing `expires_at` is taken from
    // `expires_in`, then from the token's own `exp` claim. Returns none without both tokens.
    static std::optional<Session> fromJson(const QJsonObject& json,
                                           qint64 nowSeconds = QDateTime::currentSecsSinceEpoch());
    QJsonObject toJson() const;

    // Compact JSON blob for a SessionStore, and back (none for an empty or unreadable blob).
    QByteArray toBlob() const;
    static std::optional<Session> fromBlob(const QByteArray& blob);
};

} // namespace supabase

Q_DECLARE_METATYPE(supabase::Session)
