#pragma once

#include "state/async_value.h"
#include "state/detail/node.h"
#include "state/provider_container.h"
#include "state/ref.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace state {

template <typename T> class FutureProvider;
template <typename T> class StreamProvider;
template <typename T> class StreamSink;

namespace detail {

template <typename T> QCoro::Task<T> settledTask(AsyncValue<T> value) {
    if (value.hasError()) std::rethrow_exception(value.error());
    co_return value.value();
}

template <typename T> QCoro::Task<T> waitOn(std::shared_ptr<Waiter<T>> waiter) {
    // A named awaiter: GCC 12 destroys an awaiter temporary of a co_await expression twice.
    WaiterAwaiter<T> awaiter{waiter};
    co_await awaiter;
    co_return waiter->take();
}

// Holds an AsyncValue and delivers the results of the current computation; results of abandoned
// computations (older generation) are dropped here.
template <typename T> class AsyncNode : public TypedNode<AsyncValue<T>> {
public:
    using TypedNode<AsyncValue<T>>::TypedNode;

    const AsyncValue<T>* listenerState() const override { return &m_value; }
    const AsyncValue<T>& value() const { return m_value; }

    bool hasWaiters() const override { return !m_waiters.empty(); }
    void removeWaiter(const WaiterBase* waiter) override {
        std::erase_if(m_waiters, [waiter](const auto& w) { return w.get() == waiter; });
        this->considerDisposal();
    }
    void failWaiters(std::exception_ptr error) override {
        auto waiters = std::exchange(m_waiters, {});
        for (auto& w : waiters)
            w->fail(error);
    }

    // A waiter for the next settled value, or null when the value is settled now.
    std::shared_ptr<Waiter<T>> addWaiter() {
        if (!m_value.isLoading()) return nullptr;
        auto waiter = std::make_shared<Waiter<T>>(this->container);
        waiter->node = this->weak_from_this();
        m_waiters.push_back(waiter);
        return waiter;
    }

    // Enters loading (keeping the previous value) for a new computation and returns its generation.
    quint64 beginComputation() {
        const bool wasLoading = m_value.isLoading();
        m_value = m_value.asLoading();
        this->changed(wasLoading ? WatchFuture : (WatchValue | WatchFuture));
        return this->generation;
    }

    void deliver(quint64 generation, std::optional<T> data, std::exception_ptr error) {
        if (this->disposed || generation != this->generation) return;
        Batch batch(this->container);
        // A value that follows a settled one (a stream's next event) is new to those awaiting futures too.
        const bool wasLoading = m_value.isLoading();
        if (error)
            m_value = m_value.withError(error);
        else
            m_value = AsyncValue<T>::data(std::move(*data));
        auto waiters = std::exchange(m_waiters, {});
        for (auto& w : waiters) {
            if (error)
                w->fail(error);
            else
                w->succeed(m_value.value());
        }
        this->changed(wasLoading ? WatchValue : (WatchValue | WatchFuture));
        if (!waiters.empty()) this->considerDisposal();
    }

private:
    AsyncValue<T> m_value;
    std::vector<std::shared_ptr<Waiter<T>>> m_waiters;
};

template <typename T>
QCoro::Task<> runComputation(QCoro::Task<T> task, std::weak_ptr<AsyncNode<T>> node, quint64 generation,
                             std::shared_ptr<Ref> ref) {
    std::optional<T> value;
    std::exception_ptr error;
    try {
        value.emplace(co_await task);
    } catch (...) {
        error = std::current_exception();
    }
    ref.reset();
    if (auto n = node.lock()) n->deliver(generation, std::move(value), error);
}

template <typename T> class FutureNode : public AsyncNode<T> {
public:
    using AsyncNode<T>::AsyncNode;
    void compute(const std::shared_ptr<Ref>& ref) override {
        const quint64 generation = this->beginComputation();
        QCoro::Task<T> task;
        try {
            task = static_cast<const FutureProvider<T>&>(this->provider).computeFunction()(*ref);
        } catch (...) {
            this->deliver(generation, std::nullopt, std::current_exception());
            return;
        }
        auto self = std::static_pointer_cast<AsyncNode<T>>(this->shared_from_this());
        runComputation<T>(std::move(task), self, generation, ref);
    }
};

template <typename T> class StreamNode : public AsyncNode<T> {
public:
    using AsyncNode<T>::AsyncNode;
    void compute(const std::shared_ptr<Ref>& ref) override;
};

} // namespace detail

// An asynchronous value computed by a coroutine: loading until it completes, then its value, or the error it
// threw (keeping the previous value). While a new computation runs, the previous value stays, refreshing.
template <typename T> class FutureProvider : public detail::ProviderBase {
public:
    using ValueType = T;
    using State = AsyncValue<T>;
    using Node = detail::FutureNode<T>;
    using Compute = std::function<QCoro::Task<T>(Ref&)>;

    FutureProvider(const char* name, Compute compute, ProviderOptions options = {})
        : ProviderBase(name, options)
        , m_compute(std::move(compute)) {}

    std::shared_ptr<detail::NodeBase> createNode(ProviderContainer& container) const override {
        return std::make_shared<Node>(container, *this);
    }
    static AsyncValue<T> readState(const Node& node) { return node.value(); }
    const Compute& computeFunction() const { return m_compute; }

private:
    Compute m_compute;
};

// Where a stream provider's source delivers its events. Cheap to copy; events from a source that has been
// replaced (the provider was recomputed or disposed) are ignored.
template <typename T> class StreamSink {
public:
    void add(T value) const {
        if (auto node = m_node.lock())
            node->deliver(m_generation, std::optional<T>(std::move(value)), nullptr);
    }
    void addError(std::exception_ptr error) const {
        if (auto node = m_node.lock()) node->deliver(m_generation, std::nullopt, std::move(error));
    }
    // Still the sink of the provider's current source.
    bool isActive() const {
        auto node = m_node.lock();
        return node && !node->disposed && node->generation == m_generation;
    }
    // Lives as long as the current source: context for connections, parent for objects it owns.
    QObject* scope() const { return m_scope.data(); }

    // Each emission of `signal` (one argument, convertible to T) becomes the provider's value.
    template <typename Sender, typename Signal>
    QMetaObject::Connection connect(const Sender* sender, Signal signal) const {
        return QObject::connect(sender, signal, m_scope.data(),
                                [sink = *this](const auto& value) { sink.add(T(value)); });
    }
    // Each emission of `signal` becomes map(arguments…); a throw of `map` becomes the provider's error.
    template <typename Sender, typename Signal, typename Map>
    QMetaObject::Connection connect(const Sender* sender, Signal signal, Map map) const {
        return QObject::connect(sender, signal, m_scope.data(), [sink = *this, map](const auto&... args) {
            std::optional<T> value;
            try {
                value.emplace(map(args...));
            } catch (...) {
                sink.addError(std::current_exception());
                return;
            }
            sink.add(std::move(*value));
        });
    }

private:
    template <typename> friend class detail::StreamNode;
    StreamSink(std::weak_ptr<detail::AsyncNode<T>> node, quint64 generation, QObject* scope)
        : m_node(std::move(node))
        , m_generation(generation)
        , m_scope(scope) {}

    std::weak_ptr<detail::AsyncNode<T>> m_node;
    quint64 m_generation = 0;
    QPointer<QObject> m_scope;
};

// The latest event of a source that emits over time. The setup function connects a source to the sink (and
// releases it with ref.onDispose, or parents it to sink.scope()); when a provider it watches changes, the
// source is released and the setup runs again, the previous value staying visible as refreshing.
//
//     inline const state::StreamProvider<AuthEvent> authStateProvider{
//         "authState", [](state::Ref& ref, state::StreamSink<AuthEvent> sink) {
//             auto& auth = ref.watch(supabaseClientProvider)->auth();
//             sink.connect(&auth, &AuthClient::authStateChanged);
//         }};
template <typename T> class StreamProvider : public detail::ProviderBase {
public:
    using ValueType = T;
    using State = AsyncValue<T>;
    using Node = detail::StreamNode<T>;
    using Setup = std::function<void(Ref&, StreamSink<T>)>;

    StreamProvider(const char* name, Setup setup, ProviderOptions options = {})
        : ProviderBase(name, options)
        , m_setup(std::move(setup)) {}

    std::shared_ptr<detail::NodeBase> createNode(ProviderContainer& container) const override {
        return std::make_shared<Node>(container, *this);
    }
    static AsyncValue<T> readState(const Node& node) { return node.value(); }
    const Setup& setupFunction() const { return m_setup; }

private:
    Setup m_setup;
};

template <typename T> void detail::StreamNode<T>::compute(const std::shared_ptr<Ref>& ref) {
    const quint64 generation = this->beginComputation();
    auto self = std::static_pointer_cast<AsyncNode<T>>(this->shared_from_this());
    StreamSink<T> sink(self, generation, ref->scope());
    try {
        static_cast<const StreamProvider<T>&>(this->provider).setupFunction()(*ref, sink);
    } catch (...) {
        this->deliver(generation, std::nullopt, std::current_exception());
    }
}

} // namespace state
