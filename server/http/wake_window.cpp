/*
 * Keeps a zero-interval timer running until a deadline that each keepAwake call pushes forward;
 * each tick checks the deadline and stops the timer once it has passed.
 */
#include "http/wake_window.h"

namespace server {

WakeWindow::WakeWindow(std::chrono::microseconds length, QObject* parent)
    : QObject(parent)
    , m_length(length)
    , m_poll(this) {
    m_poll.setInterval(0);
    connect(&m_poll, &QTimer::timeout, this, &WakeWindow::poll);
}

void WakeWindow::keepAwake() {
    if (m_length.count() <= 0) return;
    m_until = std::chrono::steady_clock::now() + m_length;
    if (!m_poll.isActive()) m_poll.start();
}

void WakeWindow::poll() {
    if (std::chrono::steady_clock::now() >= m_until) m_poll.stop();
}

} // namespace server
