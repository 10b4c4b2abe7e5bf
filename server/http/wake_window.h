#pragma once

// Keeps a thread's event loop polling instead of sleeping for a moment after work, when more is
// expected soon: the answer to a request handed to another thread, or a client's next request.
// Waking a sleeping thread costs tens of microseconds on a virtual machine, paid at every hop
// between threads; a loop still polling takes the work in at once. An idle server sleeps as before.

#include <QObject>
#include <QTimer>
#include <chrono>

namespace server {

class WakeWindow : public QObject {
public:
    // `length` 0 never keeps the loop awake.
    explicit WakeWindow(std::chrono::microseconds length, QObject* parent = nullptr);

    // The loop of this object's thread keeps polling until `length` from now; called on that thread.
    void keepAwake();
    bool awake() const { return m_poll.isActive(); }

private:
    void poll();

    std::chrono::steady_clock::duration m_length;
    std::chrono::steady_clock::time_point m_until;
    QTimer m_poll; // zero interval: the loop does not block while it runs
};

} // namespace server
