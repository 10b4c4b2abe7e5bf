#pragma once

// Starts a coroutine that nobody awaits (a click handler's save, a navigation whose result is not needed):
//
//   connect(send, &QPushButton::clicked, this, [this] { runDetached(this, sendMessage()); });
//
// The task runs to its end whatever happens to `context`. It should catch and show its own errors (through
// ErrorHandler); one that escapes is written to the log, naming the context, instead of being lost. With
// `then`, the task's value is handed over only while `context` still exists, otherwise dropped.

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

namespace detail {
void logEscapedException(const QString& contextName, std::exception_ptr error);
QString contextName(const QObject* context);

template <typename T, typename Then>
QCoro::Task<> detach(QPointer<QObject> context, QString name, QCoro::Task<T> task, Then then) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            if (context) then();
        } else {
            T value = co_await std::move(task);
            if (context) then(std::move(value));
        }
    } catch (...) {
        logEscapedException(name, std::current_exception());
    }
}
} // namespace detail

template <typename T> void runDetached(QObject* context, QCoro::Task<T> task) {
    const auto ignore = [](auto&&...) {};
    auto running =
        detail::detach(QPointer<QObject>(context), detail::contextName(context), std::move(task), ignore);
    (void)running; // a task dropped before its end goes on running and frees itself when done
}

template <typename T, typename Then> void runDetached(QObject* context, QCoro::Task<T> task, Then then) {
    auto running = detail::detach(QPointer<QObject>(context), detail::contextName(context), std::move(task),
                                  std::move(then));
    (void)running;
}
