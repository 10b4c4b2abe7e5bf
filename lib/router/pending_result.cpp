/*
 * A one-shot completion: the first complete() wins and later calls are ignored. Whichever of
 * complete() and await_suspend() runs second schedules the resume, and m_resumeQueued makes sure
 * it happens once.
 */
#include "router/pending_result.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace router_internal {

void PendingResult::complete(std::optional<QVariant> value) {
    if (m_done) return;
    m_done = true;
    m_value = std::move(value);
    if (m_waiter) scheduleResume();
}

void PendingResult::Awaiter::await_suspend(std::coroutine_handle<> handle) {
    result->m_waiter = handle;
    if (result->m_done) result->scheduleResume();
}

void PendingResult::scheduleResume() {
    if (m_resumeQueued) return;
    m_resumeQueued = true;
    auto* app = QCoreApplication::instance();
    // Without an application object there is no event loop, so the coroutine resumes right inside
    // the caller.
    if (!app) {
        m_waiter.resume();
        return;
    }
    // Posted after the deleteLater() calls of the navigation that completed this result.
    QMetaObject::invokeMethod(
        app, [handle = m_waiter] { handle.resume(); }, Qt::QueuedConnection);
}

} // namespace router_internal
