#pragma once

// HS256 JSON Web Tokens signed with the server's secret: the anon and service keys,
// users' access tokens, and every token a request presents.

#include <QByteArray>
#include <QJsonObject>
#include <QString>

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

    void setSecret(QByteArray secret) { m_secret = std::move(secret); }

    QString sign(const QJsonObject& claims) const;

    // Checks structure, algorithm, signature (constant time) and `exp` against `nowSecs`.
    JwtCheck verify(const QByteArray& token, qint64 nowSecs) const;
    JwtCheck verify(const QByteArray& token) const;

private:
    QByteArray mac(const QByteArray& signingInput) const;

    QByteArray m_secret;
};

} // namespace server
