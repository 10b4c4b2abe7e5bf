#pragma once

#include <QString>
#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>

namespace state {

// Thrown into a computation (at its next Ref call, or out of an awaited future) once that computation has
// been superseded by a newer one or its provider was disposed. Its result would be dropped anyway.
class CancelledError : public std::runtime_error {
public:
    CancelledError()
        : std::runtime_error("provider computation cancelled") {}
};

// A readable text for an exception: what() of a std::exception, a fixed text otherwise.
QString describeException(const std::exception_ptr& error);

// The state of an asynchronous provider: loading, data or error. While a new computation runs the previous
// value (and error) stay available, and an error keeps the last value, so a screen can keep showing it.
template <typename T> class AsyncValue {
public:
    using ValueType = T;

    AsyncValue() = default; // loading, nothing known yet

    static AsyncValue loading() { return {}; }
    static AsyncValue data(T value) {
        AsyncValue v;
        v.m_value.emplace(std::move(value));
        v.m_loading = false;
        return v;
    }
    static AsyncValue error(std::exception_ptr error, QString message = {}) {
        AsyncValue v;
        v.m_loading = false;
        v.setError(std::move(error), std::move(message));
        return v;
    }

    // True while a computation is running, also when a previous value is still shown.
    bool isLoading() const { return m_loading; }
    // Loading again after a value or an error was already known.
    bool isRefreshing() const { return m_loading && (m_value.has_value() || m_error != nullptr); }
    bool hasValue() const { return m_value.has_value(); }
    bool hasError() const { return m_error != nullptr; }
    // Data arrived and nothing is pending: the settled, successful state.
    bool isData() const { return !m_loading && !m_error && m_value.has_value(); }

    // The value (also the previous one during loading or after an error). Without one, rethrows the error,
    // or throws std::logic_error while loading for the first time.
    const T& value() const {
        if (!m_value) {
            if (m_error) std::rethrow_exception(m_error);
            throw std::logic_error("AsyncValue has no value yet");
        }
        return *m_value;
    }
    const T* valueOrNull() const { return m_value ? &*m_value : nullptr; }
    T valueOr(T fallback) const { return m_value ? *m_value : std::move(fallback); }

    std::exception_ptr error() const { return m_error; }
    const QString& errorMessage() const { return m_errorMessage; }

    // Picks one branch: loading only when nothing is known yet; an error (also while refreshing after it)
    // before data; otherwise the (possibly previous) value.
    template <typename OnData, typename OnError, typename OnLoading>
    auto when(OnData&& onData, OnError&& onError, OnLoading&& onLoading) const {
        if (m_error) return onError(m_error, m_errorMessage);
        if (m_value) return onData(*m_value);
        return onLoading();
    }

    // Transitions, used by the container.
    AsyncValue asLoading() const {
        AsyncValue v = *this;
        v.m_loading = true;
        return v;
    }
    AsyncValue withError(std::exception_ptr error, QString message = {}) const {
        AsyncValue v = *this; // keeps the previous value
        v.m_loading = false;
        v.setError(std::move(error), std::move(message));
        return v;
    }

private:
    void setError(std::exception_ptr error, QString message) {
        m_error = std::move(error);
        m_errorMessage = message.isEmpty() ? describeException(m_error) : std::move(message);
    }

    std::optional<T> m_value;
    std::exception_ptr m_error;
    QString m_errorMessage;
    bool m_loading = true;
};

} // namespace state
