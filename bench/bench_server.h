#pragma once

// The backend of a benchmark, on its own thread as it would be in its own process, so that its event loop
// and the clients' do not share time. `seed` fills it before it listens.

#include "app/backend_server.h"

#include <QDateTime>
#include <QJsonObject>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <functional>

class BenchServer : public QThread {
public:
    using Seed = std::function<void(server::BackendServer&)>;

    explicit BenchServer(Seed seed)
        : m_seed(std::move(seed)) {}
    ~BenchServer() override {
        quit();
        wait();
    }

    // Starts the thread and returns once the server listens (or failed: see error()).
    bool startAndWait() {
        start();
        m_ready.acquire();
        return m_error.isEmpty();
    }
    quint16 port() const { return m_port; }
    QString anonKey() const { return m_anonKey; }
    QString error() const { return m_error; }
    // The server's database file, for a bench that reads it beside the server.
    QString databaseFile() const { return m_databaseFile; }

    // Runs `work` on the server's thread while it listens, and returns once it is done.
    void onServer(const Seed& work) {
        QMetaObject::invokeMethod(
            m_context, [this, &work] { work(*m_backend); }, Qt::BlockingQueuedConnection);
    }

    // A signed-in user's access token, valid for an hour.
    static QString tokenFor(server::BackendServer& backend, const QString& userId) {
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        return backend.jwt().sign(QJsonObject{{QStringLiteral("sub"), userId},
                                              {QStringLiteral("role"), QStringLiteral("authenticated")},
                                              {QStringLiteral("aud"), QStringLiteral("authenticated")},
                                              {QStringLiteral("iat"), now},
                                              {QStringLiteral("exp"), now + 3600}});
    }

protected:
    void run() override {
        try {
            QTemporaryDir dir;
            server::ServerSettings settings;
            settings.logRequests = false;
            server::BackendServer backend(dir.path(), settings);
            if (m_seed) m_seed(backend);
            m_port = backend.listen(QHostAddress::LocalHost, 0);
            m_anonKey = backend.anonKey();
            m_databaseFile = dir.filePath(QStringLiteral("pimbrook.db"));
            QObject context;
            m_context = &context;
            m_backend = &backend;
            m_ready.release();
            exec();
            return;
        } catch (const std::exception& error) {
            m_error = QString::fromUtf8(error.what());
        }
        m_ready.release();
    }

private:
    Seed m_seed;
    QSemaphore m_ready;
    quint16 m_port = 0;
    QString m_anonKey;
    QString m_error;
    QString m_databaseFile;
    QObject* m_context = nullptr;               // lives on the server's thread
    server::BackendServer* m_backend = nullptr; // while it listens
};
