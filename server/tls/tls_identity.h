#pragma once

// The certificate and key the server presents over TLS: the files an administrator names (a real
// certificate with its chain), or the data folder's own self-signed pair, made on first use. Other
// computers trust the self-signed one by its SHA-256 fingerprint.

#include <QDateTime>
#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QString>
#include <optional>
#include <utility>

namespace server {

struct TlsIdentity {
    QSslCertificate certificate;
    QList<QSslCertificate> chain; // intermediates after the certificate, may be empty
    QSslKey key;

    // The server side of a TLS listener presenting this identity (TLS 1.2 and later).
    QSslConfiguration serverConfiguration() const;
    // "AB:CD:…", as `openssl x509 -noout -fingerprint -sha256` prints it.
    QString fingerprint() const;
};

// Reads a PEM certificate (chain) and a PEM key (RSA or EC). Throws std::runtime_error saying what is wrong.
TlsIdentity loadTlsIdentity(const QString& certificatePath, const QString& keyPath);

// The data folder's pair in <dataDir>/tls/ (certificate.pem, key.pem with mode 0600), made when missing:
// an EC P-256 key and a certificate for this machine's name, "localhost" and the loopback addresses.
// Throws std::runtime_error. `made` (when given) tells whether the pair was made now.
TlsIdentity loadOrCreateSelfSigned(const QString& dataDir, bool* made = nullptr);

// A self-signed certificate valid between the two times and its key, both PEM (certificate, key).
std::pair<QByteArray, QByteArray> makeSelfSigned(const QString& hostName, const QDateTime& validFrom,
                                                 const QDateTime& validUntil);

// How soon before its end a certificate is warned about.
constexpr int kExpiryWarningDays = 30;
// What to tell the administrator of a certificate expired, or ending within kExpiryWarningDays, at `now`.
std::optional<QString> expiryWarning(const TlsIdentity& identity, const QDateTime& now);

// Where loadOrCreateSelfSigned keeps the certificate (to hand to another program).
QString selfSignedCertificatePath(const QString& dataDir);

} // namespace server
