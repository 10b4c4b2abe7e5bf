#include "app/read_workers.h"

#include "app/read_connection.h"
#include "http/answer_compression.h"
#include "rest/answer_sink.h"

#include <QJsonObject>
#include <QThread>
#include <optional>
#include <stdexcept>
#include <thread>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace server {

namespace {

// Lets the short answers and the event loop go first while this thread writes a long one. The
// thread ends with its answer, so the priority is never raised again.
void yieldToShortWork() {
#ifdef Q_OS_LINUX
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 10);
#endif
}

} // namespace

// Turns a read that outgrows one piece into a streamed answer: the head goes to whoever asked
// at once, the pieces follow (compressed as a stream when the client takes gzip).
class ReadWorkers::Sink : public AnswerSink {
public:
    Sink(ReadWorkers& pool, Database& db, const ApiRequest& request, Done& done)
        : m_pool(pool)
        , m_db(db)
        , m_request(request)
        , m_done(done) {}
    ~Sink() override { giveTurn(); }

    bool began() const { return m_stream != nullptr; }
    bool started() const { return m_started; }
    bool leftPool() const { return m_leftPool; }

    void begin() override {
        m_stream = std::make_shared<BodyStream>(kStreamAheadBytes);
        // Out of the pool before waiting for a turn: short reads keep their workers meanwhile.
        m_leftPool = m_pool.beginStream(m_stream);
        if (m_leftPool) yieldToShortWork();
        // The rest of a long answer's pages are read into the connection's bounded page cache rather
        // than mapped: each connection maps the file apart, so long answers reading through their own
        // mappings at once would hold the table's pages resident once each.
        m_db.setMappedBytes(0);
        takeTurn();
    }

    void start(ApiResponse head) override {
        if (mayCompress(m_request, head.status, head.headers)) {
            m_gzip.emplace();
            head.headers.append({QByteArrayLiteral("content-encoding"), QByteArrayLiteral("gzip")});
            head.headers.append({QByteArrayLiteral("vary"), QByteArrayLiteral("accept-encoding")});
        }
        head.stream = std::make_shared<StreamedBody>(m_stream);
        m_started = true;
        m_done(std::move(head));
    }

    bool write(QByteArray piece) override {
        if (m_gzip) piece = m_gzip->feed(piece);
        if (piece.isEmpty()) return true;
        if (!m_stream->hasRoom()) {
            // Waiting for the client: another long answer may produce meanwhile.
            giveTurn();
            if (!m_stream->waitForRoom()) return false;
            takeTurn();
        }
        return m_stream->write(std::move(piece));
    }

    // With complete false, or before the head went, the body is cut short (or never read).
    void end(bool complete) {
        complete = complete && m_started;
        if (complete && m_gzip) {
            try {
                QByteArray tail = m_gzip->feed({}, true);
                if (!tail.isEmpty()) m_stream->write(std::move(tail));
            } catch (const std::exception& error) {
                qWarning("read failed: %s", error.what());
                complete = false;
            }
        }
        giveTurn();
        if (complete)
            m_stream->finish();
        else
            m_stream->abandon();
        m_pool.endStream(m_stream, m_leftPool);
    }

private:
    void takeTurn() {
        if (m_turn) return;
        m_pool.takeTurn();
        m_turn = true;
    }
    void giveTurn() {
        if (!m_turn) return;
        m_turn = false;
        m_pool.giveTurn();
    }

    ReadWorkers& m_pool;
    Database& m_db;
    const ApiRequest& m_request;
    Done& m_done;
    std::shared_ptr<BodyStream> m_stream;
    std::optional<GzipStream> m_gzip;
    bool m_leftPool = false;
    bool m_turn = false;
    bool m_started = false;
};

int ReadWorkers::defaultLongProducers() {
    return qMax(1, QThread::idealThreadCount() / 4);
}

ReadWorkers::ReadWorkers(const QString& databasePath, DataSettings settings, int threads, QObject* parent,
                         int longProducers)
    : QObject(parent)
    , m_databasePath(databasePath)
    , m_settings(settings)
    , m_longProducers(qMax(1, longProducers)) {
    std::vector<std::string> failures(size_t(qMax(0, threads)));
    for (int i = 0; i < threads; ++i) {
        {
            std::lock_guard lock(m_mutex);
            ++m_alive;
        }
        spawn(&failures[size_t(i)]);
    }
    // Every connection is open (or has failed) before the first read is handed out.
    std::unique_lock lock(m_mutex);
    m_wake.wait(lock, [&] { return m_opened >= threads; });
    lock.unlock();
    for (const std::string& failure : failures) {
        if (failure.empty()) continue;
        stop();
        throw std::runtime_error(failure);
    }
}

ReadWorkers::~ReadWorkers() {
    stop();
}

void ReadWorkers::stop() {
    std::unique_lock lock(m_mutex);
    m_stopping = true;
    m_jobs.clear();
    // Long answers wait for their clients: they are told to give up.
    for (const auto& stream : m_streams)
        stream->cancel();
    m_wake.notify_all();
    m_turnFree.notify_all();
    m_exited.wait(lock, [&] { return m_alive == 0; });
}

bool ReadWorkers::idle() const {
    std::lock_guard lock(m_mutex);
    return m_jobs.empty() && m_busy == 0;
}

int ReadWorkers::threadCount() const {
    std::lock_guard lock(m_mutex);
    return m_alive;
}

void ReadWorkers::spawn(std::string* failure, bool standIn) {
    std::thread([this, failure, standIn] { work(failure, standIn); }).detach();
}

void ReadWorkers::submit(ApiRequest request, Done done) {
    submitDirect(std::move(request), [this, done = std::move(done)](ApiResponse response) {
        QMetaObject::invokeMethod(
            this, [done, response = std::move(response)] { done(response); }, Qt::QueuedConnection);
    });
}

void ReadWorkers::submitDirect(ApiRequest request, Done done) {
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(Job{std::move(request), std::move(done)});
    }
    m_wake.notify_one();
}

bool ReadWorkers::beginStream(const std::shared_ptr<BodyStream>& stream) {
    {
        std::lock_guard lock(m_mutex);
        // Stopping: nobody will read it.
        if (m_stopping) {
            stream->cancel();
            return false;
        }
        m_streams.insert(stream);
        if (m_long >= kMaxLongAnswers) return false;
        ++m_long;
        ++m_alive;
        --m_busy; // its place is taken by the stand-in spawned below
        ++m_standIns;
    }
    spawn(nullptr, true);
    return true;
}

bool ReadWorkers::rejoinPool() {
    std::lock_guard lock(m_mutex);
    // The thread back keeps a warm connection (its page cache, its file map, its statements) where the
    // stand-in's is new: the stand-in leaves instead, once idle.
    if (m_stopping || m_standIns <= m_retiring) return false;
    ++m_retiring;
    return true;
}

void ReadWorkers::endStream(const std::shared_ptr<BodyStream>& stream, bool leftPool) {
    std::lock_guard lock(m_mutex);
    if (leftPool) --m_long;
    m_streams.erase(stream);
}

void ReadWorkers::takeTurn() {
    std::unique_lock lock(m_mutex);
    // When stopping, the stream is cancelled: the producer stops at its next write.
    m_turnFree.wait(lock, [&] { return m_stopping || m_producing < m_longProducers; });
    ++m_producing;
}

void ReadWorkers::giveTurn() {
    {
        std::lock_guard lock(m_mutex);
        --m_producing;
    }
    m_turnFree.notify_one();
}

void ReadWorkers::answer(Job& job, RestApi& rest, Database& db, bool* leftPool) {
    Sink sink(*this, db, job.request, job.done);
    ApiResponse response;
    bool failed = false;
    try {
        db.transaction([&] { response = rest.handle(job.request, &sink); });
        // Compressed here, off the event loop, like the rest of the answer's building.
        if (!sink.started()) compressForClient(response, job.request);
    } catch (const std::exception& error) {
        qWarning("read failed: %s", error.what());
        failed = true;
        response = ApiResponse::json(
            500, QJsonObject{{QStringLiteral("message"), QStringLiteral("Internal server error")}});
    }
    if (!sink.started()) job.done(std::move(response));
    if (sink.began()) {
        // Once the head has gone, a failure can only cut the body short.
        sink.end(!failed && response.status < 400);
        *leftPool = sink.leftPool();
    }
    // A connection that stays in the pool reads through its map again.
    if (sink.began() && !*leftPool) mapAgain(db);
}

void ReadWorkers::mapAgain(Database& db) {
    // A new map: the old one may still hold the long answer's pages resident.
    try {
        db.setMappedBytes(0);
        db.setMappedBytes(Database::kMappedBytes);
    } catch (const std::exception& error) {
        qWarning("read worker: %s", error.what());
    }
}

void ReadWorkers::work(std::string* failure, bool standIn) {
    {
        std::unique_ptr<ReadConnection> connection;
        try {
            connection = std::make_unique<ReadConnection>(m_databasePath, m_settings);
        } catch (const std::exception& error) {
            if (failure)
                *failure = error.what();
            else
                qWarning("read worker not started: %s", error.what());
        }
        {
            std::lock_guard lock(m_mutex);
            ++m_opened;
        }
        m_wake.notify_all();

        while (connection) {
            Job job;
            {
                std::unique_lock lock(m_mutex);
                const auto retires = [&] { return standIn && m_retiring > 0; };
                m_wake.wait(lock, [&] { return m_stopping || !m_jobs.empty() || retires(); });
                if (m_stopping) break;
                if (retires()) {
                    --m_retiring;
                    break;
                }
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
                ++m_busy;
            }
            bool leftPool = false;
            answer(job, connection->rest(), connection->db(), &leftPool);
            if (!leftPool) {
                std::lock_guard lock(m_mutex);
                --m_busy;
            }
            // Its place in the pool was taken when the answer turned long.
            if (leftPool && (standIn || !rejoinPool())) break;
            if (leftPool) {
                m_wake.notify_all(); // a stand-in is due to retire
                mapAgain(connection->db());
            }
        }
        connection.reset();
    }
    std::lock_guard lock(m_mutex);
    --m_alive;
    if (standIn) --m_standIns;
    m_exited.notify_all();
}

} // namespace server
