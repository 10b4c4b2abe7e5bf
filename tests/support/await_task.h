#pragma once

// Waits for a task in a nested event loop and passes its exception on. (QCoro::waitFor
// never returns when the task throws after it has suspended.)

#include <QCoroTask>
#include <QEventLoop>
#include <exception>
#include <optional>
#include <type_traits>

namespace testsupport {

namespace detail {

template <typename T>
QCoro::Task<> runToEnd(QCoro::Task<T> task,
                       std::optional<std::conditional_t<std::is_void_v<T>, bool, T>>& result,
                       std::exception_ptr& error, QEventLoop& loop) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            result = true;
        } else {
            result = co_await std::move(task);
        }
    } catch (...) {
        error = std::current_exception();
        result.reset();
    }
    loop.quit();
}

} // namespace detail

template <typename T> T awaitTask(QCoro::Task<T> task) {
    QEventLoop loop;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
    std::exception_ptr error;
    auto runner = detail::runToEnd(std::move(task), result, error, loop);
    if (!result && !error) loop.exec();
    if (error) std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>) return std::move(*result);
}

} // namespace testsupport
