#pragma once

// The body of an answer still being produced on another thread. The producer hands it over in
// pieces and waits while the reader is more than `capacity` bytes behind, so a long answer costs
// the same memory as a short one; the reader takes what is there as its socket drains.

#include <QByteArray>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace server {

class BodyStream {
public:
    enum class State { Open, Finished, Broken };

    explicit BodyStream(qsizetype capacity)
        : m_capacity(capacity) {}

    // Producer side. Waits for room; false once the reader has gone (the producer should stop).
    bool write(QByteArray piece);
    // Whether a write now would go through without waiting for the reader.
    bool hasRoom();
    // Waits until it has; false once the reader has gone.
    bool waitForRoom();
    // The body is complete.
    void finish();
    // The producer failed part-way: the body will never be complete.
    void abandon();

    // Reader side. Everything buffered now (may be empty) and where the body stands after it.
    QByteArray take(State* state);
    // Called on the producer's thread when something can be taken after a take() came back
    // empty-handed (or before the first take), under the stream's lock: it must only post work to
    // the reader's thread.
    void setWakeUp(std::function<void()> wakeUp);
    // The reader has gone: the producer's waits end and its writes fail.
    void cancel();

private:
    void wake(std::unique_lock<std::mutex>& lock);

    const qsizetype m_capacity;
    std::mutex m_mutex;
    std::condition_variable m_room;
    std::deque<QByteArray> m_pieces;
    qsizetype m_buffered = 0;
    State m_state = State::Open;
    bool m_cancelled = false;
    bool m_wakeArmed = true;
    std::function<void()> m_wakeUp;
};

// The reader's hold on a stream: when the last answer holding it goes (its connection closed, or
// the answer dropped before it reached one), the producer is told to stop.
struct StreamedBody {
    explicit StreamedBody(std::shared_ptr<BodyStream> s)
        : stream(std::move(s)) {}
    ~StreamedBody() { stream->cancel(); }
    StreamedBody(const StreamedBody&) = delete;
    StreamedBody& operator=(const StreamedBody&) = delete;

    std::shared_ptr<BodyStream> stream;
};

} // namespace server
