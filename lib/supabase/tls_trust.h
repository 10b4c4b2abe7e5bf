#pragma once

// Which server certificates a client accepts over TLS: those the system's trust store vouches for, and
// the one certificate whose SHA-256 fingerprint the installation names (a school's self-signed server).
// Anything else is refused: the connection fails and the call raises NetworkError with code "tls".
// One trust per process, the installation's: the backend client's calls and realtime socket, and the
// connections made outside it (pictures, logos), all go by it.

#include <QByteArray>
#include <QList>
#include <QSslError>
#include <QString>

class QNetworkAccessManager;
class QWebSocket;

namespace supabase {

class TlsTrust {
public:
    TlsTrust() = default;
    // `fingerprint`: 64 hex digits, with or without ':' between pairs, either case; empty = no pin.
    // Throws std::invalid_argument when it is not such a fingerprint.
    explicit TlsTrust(const QString& fingerprint);

    bool hasPin() const { return !m_pin.isEmpty(); }
    // Whether a handshake that met `errors` may go on: all of them concern the pinned certificate.
    bool accepts(const QList<QSslError>& errors) const;

    // Lets the manager's and the socket's connections go on under this trust (it is copied).
    void attach(QNetworkAccessManager& manager) const;
    void attach(QWebSocket& socket) const;

    // The installation's trust, for connections made outside the backend client.
    static const TlsTrust& application();
    static void setApplication(const TlsTrust& trust);

private:
    QByteArray m_pin; // the raw SHA-256 digest
};

} // namespace supabase
