#pragma once

// HS256 JSON Web Tokens signed with the server's secret: the anon and service keys,
// users' access tokens, and every token a request presents.

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <mutex>

namespace server {

struct JwtCheck {
    enum class Status { Valid, Malformed, BadSignature, Expired };
    Status status = Status::Malformed;
    QJsonObject claims; // filled when the signature is right (also when expired)
    int parts = 0;      // number of dot-separated parts seen (for the malformed message)

    bool ok() const { return status == Status::Valid; }
};

class JwtCodec {
public:
    explicit JwtCodec(QByteArray secret = {});

    void setSecret(QByteArray secret);

    QString sign(const QJsonObject& claims) const;

    // Checks structure, algorithm, signature (constant time) and `exp` against `nowSecs`. A token
    // whose signature checked out before is not decoded again; its `exp` is checked every time.
    JwtCheck verify(const QByteArray& token, qint64 nowSecs) const;
    JwtCheck verify(const QByteArray& token) const;

    // A token of an ended session (its `session_id`) reads as expired from now on, though its `exp`
    // lies ahead: the client's refresh then fails and it signs out. Kept a day, longer than any token.
    void endSessions(const QStringList& sessionIds) const;
    bool isSessionEnded(const QString& sessionId) const;
    // Sessions ended before this process started (id → when), as the account store recorded them.
    void restoreEndedSessions(const QHash<QString, qint64>& ended) const;
    static constexpr qint64 kEndedSessionKeptSecs = 24 * 3600;

private:
    QByteArray mac(const QByteArray& signingInput) const;
    JwtCheck decode(const QByteArray& token) const;

    QByteArray m_secret;
    // Every request presents one or two tokens, nearly always the same few: their claims are kept
    // once signed by this secret. Bounded, and emptied when full.
    static constexpr qsizetype kMaxSigned = 1024;
    mutable std::mutex m_signedMutex;
    mutable QHash<QByteArray, QJsonObject> m_signed;
    mutable QHash<QString, qint64> m_endedSessions; // id → when it ended, under m_signedMutex
};

} // namespace server
