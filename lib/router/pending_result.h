#pragma once

#include <QVariant>
#include <coroutine>
#include <memory>
#include <optional>

// The value a pushed page is closed with, awaited by the push that opened it. Completing resumes the
// awaiting coroutine from the event loop, never inside the navigation that closed the page, so the
// pages that navigation removed are already deleted when it runs and its `QPointer` checks see that.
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
