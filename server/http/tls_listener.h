#pragma once

// The TLS side of the listener. A connection is handed on only once its handshake is over, and a
// handshake costs a socket until then: so handshakes are bounded per address and in all, and a new
// connection over a bound takes the place of the oldest handshake (of its address, else of all) rather
// than waiting behind it. Silent sockets can then delay nobody: whoever sends a handshake at once is
// through long before the sockets kept open get their turn to be dropped.

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpServer>

namespace server {

struct TlsHandshakeLimits {
    int timeoutMs = 5000;
    int perAddress = 8;
    int total = 256;
};

class TlsListener : public QTcpServer {
    Q_OBJECT
public:
    TlsListener(QSslConfiguration configuration, TlsHandshakeLimits limits, QObject* parent = nullptr);

    // Handshakes under way (tests).
    int handshakes() const { return int(m_handshakes.size()); }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    struct Handshake {
        QPointer<QSslSocket> socket;
        QString key;
    };
    void drop(QSslSocket* socket);
    void forget(QSslSocket* socket);
    void dropOldest(const QString& key);

    QSslConfiguration m_configuration;
    TlsHandshakeLimits m_limits;
    QList<Handshake> m_handshakes; // oldest first
    QHash<QString, int> m_perAddress;
};

} // namespace server
