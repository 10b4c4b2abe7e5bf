#pragma once

// A loopback front for the test server that behaves as an office PC that hangs and comes back. While
// frozen it accepts connections and takes in what is sent, but hands nothing on, so nothing is answered;
// woken, it hands everything it held to the server, also the requests whose caller gave up meanwhile (a
// server that wakes still runs what it had received), and from then on passes bytes both ways. The
// realtime socket passes it too.
//
//   FrozenFront front(*m_server);
//   auto client = front.client(m_school->admin);   // signed in while the front is awake
//   front.freeze();  … a save that gives up …  front.wake();

#include "school_fixture.h"

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <memory>
#include <vector>

namespace testsupport {

class FrozenFront : public QObject {
public:
    explicit FrozenFront(TestServer& backend)
        : m_backend(backend) {
        if (!m_listener.listen(QHostAddress::LocalHost)) qFatal("the frozen front cannot listen");
        connect(&m_listener, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket* down = m_listener.nextPendingConnection())
                pipe(down);
        });
    }

    ~FrozenFront() override {
        for (const auto& pipe : m_pipes)
            pipe->up.disconnect(this);
    }

    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_listener.serverPort())); }
    std::shared_ptr<supabase::SupabaseClient>
    client(const std::optional<SeededUser>& user = std::nullopt) const {
        return clientAt(url(), m_backend, user);
    }

    void freeze() { m_frozen = true; }
    // Freezes once a request beginning with `start` (e.g. "POST /rest/v1/school_fees") arrives, before it
    // is handed on: the reads before it are answered, it and what follows are held.
    void freezeAt(QByteArray start) { m_freezeAt = std::move(start); }
    void wake() {
        m_frozen = false;
        for (const auto& pipe : m_pipes)
            pipe->handOn(m_frozen);
    }

private:
    // One connection: what the caller sends goes up to the server (held while frozen), what the server
    // answers comes down to the caller while it is still there. A caller that gave up leaves its request
    // to run once handed on; the server closing ends the pipe.
    struct Pipe {
        QPointer<QTcpSocket> down;
        QTcpSocket up;
        QByteArray held;
        void handOn(bool frozen) {
            if (frozen || up.state() != QAbstractSocket::ConnectedState || held.isEmpty()) return;
            up.write(held);
            held.clear();
        }
    };

    void pipe(QTcpSocket* down) {
        down->setParent(this);
        auto& pipe = *m_pipes.emplace_back(std::make_unique<Pipe>());
        pipe.down = down;
        Pipe* p = &pipe;
        connect(down, &QTcpSocket::readyRead, this, [this, p] {
            if (p->down) p->held.append(p->down->readAll());
            if (!m_freezeAt.isEmpty() && p->held.startsWith(m_freezeAt)) {
                m_frozen = true;
                m_freezeAt.clear();
            }
            p->handOn(m_frozen);
        });
        connect(&pipe.up, &QTcpSocket::connected, this, [this, p] { p->handOn(m_frozen); });
        connect(&pipe.up, &QTcpSocket::readyRead, this, [p] {
            const QByteArray answer = p->up.readAll();
            if (p->down && p->down->state() == QAbstractSocket::ConnectedState) p->down->write(answer);
        });
        connect(&pipe.up, &QTcpSocket::disconnected, this, [p] {
            if (p->down) p->down->disconnectFromHost();
        });
        pipe.up.connectToHost(QHostAddress::LocalHost, quint16(m_backend.url().port()));
    }

    TestServer& m_backend;
    QTcpServer m_listener;
    std::vector<std::unique_ptr<Pipe>> m_pipes; // kept for the front's life: a test makes few
    bool m_frozen = false;
    QByteArray m_freezeAt;
};

} // namespace testsupport
