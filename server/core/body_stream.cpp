/*
 * Hands a body from a producer thread to a reader through a queue of pieces guarded by one mutex.
 * write() and waitForRoom() block on m_room while the buffer is at capacity, and take() drains
 * everything and notifies them. The wake-up callback is one-shot: an empty take() or setWakeUp()
 * arms it, and write, finish or abandon fires it. cancel() comes from the reader and releases any
 * waiting producer.
 */
#include "core/body_stream.h"

namespace server {

void BodyStream::wake(std::unique_lock<std::mutex>&) {
    // After firing, the callback stays disarmed until a take() comes back empty, so a burst of
    // writes posts one wake-up instead of one per piece.
    if (!m_wakeArmed || !m_wakeUp) return;
    m_wakeArmed = false;
    // Called under the lock: once cancel() has returned, no wake-up is under way, so the reader
    // may be gone the moment after.
    m_wakeUp();
}

bool BodyStream::write(QByteArray piece) {
    std::unique_lock lock(m_mutex);
    // Room is checked before the piece is added, so the buffer can overshoot by one piece. With a
    // 64 KiB capacity and 60 KiB buffered, a 1 MiB piece is still accepted.
    m_room.wait(lock, [&] { return m_cancelled || m_buffered < m_capacity; });
    if (m_cancelled) return false;
    m_buffered += piece.size();
    m_pieces.push_back(std::move(piece));
    wake(lock);
    return true;
}

bool BodyStream::hasRoom() {
    std::lock_guard lock(m_mutex);
    return m_cancelled || m_buffered < m_capacity;
}

bool BodyStream::waitForRoom() {
    std::unique_lock lock(m_mutex);
    m_room.wait(lock, [&] { return m_cancelled || m_buffered < m_capacity; });
    return !m_cancelled;
}

void BodyStream::finish() {
    std::unique_lock lock(m_mutex);
    // A stream that is already Broken stays Broken.
    if (m_state == State::Open) m_state = State::Finished;
    wake(lock);
}

void BodyStream::abandon() {
    std::unique_lock lock(m_mutex);
    m_state = State::Broken;
    m_pieces.clear();
    m_buffered = 0;
    wake(lock);
}

QByteArray BodyStream::take(State* state) {
    QByteArray out;
    {
        std::lock_guard lock(m_mutex);
        // A lone piece is moved out without being copied.
        if (m_pieces.size() == 1) {
            out = std::move(m_pieces.front());
        } else {
            out.reserve(m_buffered);
            for (const QByteArray& piece : m_pieces)
                out.append(piece);
        }
        m_pieces.clear();
        m_buffered = 0;
        *state = m_state;
        // Nothing taken: the reader waits for the next piece and must be woken for it.
        if (out.isEmpty() && m_state == State::Open) m_wakeArmed = true;
    }
    // The notify happens after the lock is released, so a woken producer does not block on the
    // mutex straight away.
    m_room.notify_all();
    return out;
}

void BodyStream::setWakeUp(std::function<void()> wakeUp) {
    std::unique_lock lock(m_mutex);
    m_wakeUp = std::move(wakeUp);
    m_wakeArmed = true;
    // If data or the end is already waiting, the callback fires at once, because no later write
    // would trigger it.
    if (!m_pieces.empty() || m_state != State::Open) wake(lock);
}

void BodyStream::cancel() {
    {
        std::lock_guard lock(m_mutex);
        m_cancelled = true;
        m_pieces.clear();
        m_buffered = 0;
        // Dropping the callback under the lock ensures no later wake() calls into a reader that is
        // gone.
        m_wakeUp = nullptr;
    }
    m_room.notify_all();
}

} // namespace server
