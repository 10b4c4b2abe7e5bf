#pragma once

// Test-controlled completion for provider coroutines: a computation parks and stays suspended until the test
// releases it with a value or an error, in any order.

#include <QCoreApplication>
#include <QCoroTask>
#include <QEvent>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

class Parking {
public:
    struct Slot {
        std::coroutine_handle<> handle;
        std::optional<int> value;
        std::exception_ptr error;
        bool settled() const { return value || error; }
    };
    // Holds a plain pointer (the slot lives in m_slots): GCC 12 may destroy an awaiter temporary twice.
    struct Awaiter {
        Slot* slot;
        bool await_ready() const noexcept { return slot->settled(); }
        void await_suspend(std::coroutine_handle<> h) noexcept { slot->handle = h; }
        int await_resume() const {
            if (slot->error) std::rethrow_exception(slot->error);
            return *slot->value;
        }
    };

    Awaiter park() {
        m_slots.push_back(std::make_shared<Slot>());
        return Awaiter{m_slots.back().get()};
    }
    int count() const { return int(m_slots.size()); }
    bool isWaiting(int index) const { return !m_slots.at(index)->settled(); }

    void release(int index, int value) {
        m_slots.at(index)->value = value;
        resume(index);
    }
    void fail(int index, const char* message) {
        m_slots.at(index)->error = std::make_exception_ptr(std::runtime_error(message));
        resume(index);
    }
    // Ends every computation still parked, so no coroutine outlives the test.
    void reset() {
        for (int i = 0; i < count(); ++i)
            if (isWaiting(i)) fail(i, "test over");
        m_slots.clear();
    }

private:
    void resume(int index) {
        if (auto h = std::exchange(m_slots.at(index)->handle, {})) h.resume();
    }

    std::vector<std::shared_ptr<Slot>> m_slots;
};

// Lets the container finish what it scheduled for the next turn of the event loop.
inline void settle() {
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
}

// QCoro::waitFor never returns when the awaited task throws; this one rethrows the task's error instead.
template <typename T> T waitForResult(QCoro::Task<T>& task) {
    auto outcome = [](QCoro::Task<T>& t) -> QCoro::Task<std::pair<std::optional<T>, std::exception_ptr>> {
        try {
            co_return std::pair<std::optional<T>, std::exception_ptr>{co_await t, nullptr};
        } catch (...) {
            co_return std::pair<std::optional<T>, std::exception_ptr>{std::nullopt, std::current_exception()};
        }
    };
    auto [value, error] = QCoro::waitFor(outcome(task));
    if (error) std::rethrow_exception(error);
    return std::move(*value);
}
