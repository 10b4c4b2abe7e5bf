/*
 * Holds the pinned certificate digest and hooks it into Qt's sslErrors signals. A handshake's
 * errors are ignored only when accepts() finds every one of them about the pinned certificate and
 * of a kind the pin may excuse. The process-wide trust is a function-local static. attach copies
 * the trust into its handler, so a later setApplication does not change connections already
 * hooked.
 */
#include "supabase/tls_trust.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QWebSocket>
#include <stdexcept>

namespace supabase {

namespace {

TlsTrust& applicationTrust() {
    static TlsTrust trust;
    return trust;
}

} // namespace

TlsTrust::TlsTrust(const QString& fingerprint) {
    QString hex = fingerprint.trimmed();
    // Colons are removed before the empty test, so a value of only colons and spaces also means no
    // pin.
    hex.remove(u':');
    static const QRegularExpression digits(QStringLiteral("^[0-9A-Fa-f]{64}$"));
    if (hex.isEmpty()) return;
    if (!digits.match(hex).hasMatch())
        throw std::invalid_argument("a certificate fingerprint is 64 hexadecimal digits (SHA-256)");
    // 64 hex digits give the 32-byte digest that accepts() compares with each certificate's
    // SHA-256 digest.
    m_pin = QByteArray::fromHex(hex.toLatin1());
}

bool TlsTrust::accepts(const QList<QSslError>& errors) const {
    // An empty error list returns false, leaving the handshake as it was.
    if (m_pin.isEmpty() || errors.isEmpty()) return false;
    // The pin replaces the authority and the name check, never the certificate itself: every error
    // must be about the pinned certificate, and none may say it is unusable for another reason.
    for (const QSslError& error : errors) {
        if (error.certificate().isNull() || error.certificate().digest(QCryptographicHash::Sha256) != m_pin)
            return false;
        switch (error.error()) {
        case QSslError::SelfSignedCertificate:
        case QSslError::SelfSignedCertificateInChain:
        case QSslError::UnableToGetLocalIssuerCertificate:
        case QSslError::UnableToVerifyFirstCertificate:
        case QSslError::CertificateUntrusted:
        case QSslError::HostNameMismatch:
            break;
        // Any other kind, an expired or revoked certificate for example, refuses the handshake
        // even when it is the pinned one.
        default:
            return false;
        }
    }
    return true;
}

void TlsTrust::attach(QNetworkAccessManager& manager) const {
    if (m_pin.isEmpty()) return;
    QObject::connect(&manager, &QNetworkAccessManager::sslErrors, &manager,
                     [trust = *this](QNetworkReply* reply, const QList<QSslError>& errors) {
                         if (trust.accepts(errors)) reply->ignoreSslErrors(errors);
                     });
}

void TlsTrust::attach(QWebSocket& socket) const {
    if (m_pin.isEmpty()) return;
    QObject::connect(&socket, &QWebSocket::sslErrors, &socket,
                     [trust = *this, s = &socket](const QList<QSslError>& errors) {
                         if (trust.accepts(errors)) s->ignoreSslErrors(errors);
                     });
}

const TlsTrust& TlsTrust::application() {
    return applicationTrust();
}

void TlsTrust::setApplication(const TlsTrust& trust) {
    applicationTrust() = trust;
}

} // namespace supabase
