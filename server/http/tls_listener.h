#pragma once

// The TLS side of the listener. A connection is handed on only once its handshake is over. Until then it is
// silent (nothing received yet), waiting (its handshake has begun on the client's side, but its address, or
// the server, has as many handshakes under way as allowed) or under way. A handshake under way is never
// given up for a newer connection, and a connection over the bounds of handshakes waits its turn: many
// clients behind one address (a school's NAT, every app reconnecting after a restart) are all served, in
// turn. Only silent sockets make room for newer ones: the oldest of the newcomer's address when that
// address holds its share, else the oldest of the address holding the most silent ones; so a flood of
// sockets kept open and silent, from one address or many, wears down its own sockets and not an honest
// client's, however slowly its first bytes arrive.

#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpServer>
#include <QTimer>
#include <map>

class QSocketNotifier;

namespace server {

struct TlsHandshakeLimits {
    // Silent or waiting since accepted, then again for the handshake itself.
    int timeoutMs = 5000;
    int perAddress = 8; // handshakes under way from one address
    int total = 256;    // under way in all (an address with none under way may still start one)
    // Sockets not yet through (silent, waiting, under way), per address and in all.
    int heldPerAddress = 128;
    int held = 1024;
};

class TlsListener : public QTcpServer {
    Q_OBJECT
public:
    TlsListener(QSslConfiguration configuration, TlsHandshakeLimits limits, QObject* parent = nullptr);
    ~TlsListener() override;

    // Handshakes under way, and sockets not yet through (tests).
    int handshakes() const { return m_underWay; }
    int held() const { return int(m_silent.size() + m_sockets.size()); }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    // A socket that has sent nothing yet is only its descriptor, watched for its first bytes: a flood of
    // them costs a system call each, not a TLS socket.
    struct Silent {
        qintptr descriptor = -1;
        QString key;
        QSocketNotifier* notifier = nullptr;
        QDeadlineTimer until;
    };
    enum class Phase { Waiting, UnderWay };
    struct Held {
        QString key;
        Phase phase = Phase::Waiting;
        QTimer* timeout = nullptr;
    };
    struct Address {
        QList<quint64> silent;      // oldest first
        QList<QSslSocket*> waiting; // in the order their first bytes came
        int underWay = 0;
        int held = 0;
    };

    bool makeRoom(const QString& key);
    bool dropOldestSilent(const QString& key);
    void dropSilent(quint64 serial, bool close = true);
    void sweepSilent();
    void firstBytes(quint64 serial);
    void startWaiting();
    bool mayStart(const Address& address) const;
    void begin(QSslSocket* socket);
    void forget(QSslSocket* socket);
    void drop(QSslSocket* socket);
    void release(const QString& key);
    void logFailure(QSslSocket* socket, const QString& what);

    QSslConfiguration m_configuration;
    TlsHandshakeLimits m_limits;
    std::map<quint64, Silent> m_silent; // in the order they came, and so of their deadlines
    quint64 m_nextSerial = 0;
    QTimer m_sweep;
    QHash<QSslSocket*, Held> m_sockets; // waiting or under way
    QHash<QString, Address> m_addresses;
    int m_underWay = 0;
    int m_waiting = 0;
    bool m_starting = false;
    QHash<QString, QDeadlineTimer> m_failureLogged; // per address: no second line before it expires
};

} // namespace server
