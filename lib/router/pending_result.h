#pragma once

#include <QVariant>
#include <coroutine>
#include <memory>
#include <optional>

namespace router_internal {

// The value a pushed page is closed with, awaited by the push that opened it. Completing resumes the
// awaiting coroutine from the event loop, never inside the code that completed it (the router also
// waits until the pages a navigation removed are destroyed before completing).
class PendingResult {
public:
    void complete(std::optional<QVariant> value);
    bool isDone() const { return m_done; }

    struct Awaiter {
        std::shared_ptr<PendingResult> result;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle);
        std::optional<QVariant> await_resume() const { return result->m_value; }
    };

private:
    void scheduleResume();

    bool m_done = false;
    bool m_resumeQueued = false;
    std::optional<QVariant> m_value;
    std::coroutine_handle<> m_waiter;
};

} // namespace router_internal
