#pragma once

// Internal machinery of the provider container: the per-container node that holds a provider's state,
// its edges in the dependency graph, its listeners and the coroutines waiting for its next value.
// Nothing here is meant to be used directly; include "state/provider.h".

#include "state/async_value.h"

#include <QMetaObject>
#include <QtGlobal>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace state {

class ProviderContainer;
class Ref;

// Options given when declaring a provider.
struct ProviderOptions {
    // Drop the provider's state (running its onDispose callbacks) once nothing listens to or watches it;
    // the next use computes it afresh.
    bool autoDispose = false;
};
inline constexpr ProviderOptions autoDispose{true};

namespace detail {

class NodeBase;

// Identity of a provider: its address. Provider objects are long-lived (usually `inline const` globals) and
// must outlive every container that uses them.
class ProviderBase {
public:
    ProviderBase(const char* name, ProviderOptions options)
        : m_name(name)
        , m_options(options) {}
    virtual ~ProviderBase() = default;
    ProviderBase(const ProviderBase&) = delete;
    ProviderBase& operator=(const ProviderBase&) = delete;

    const char* name() const { return m_name; }
    bool isAutoDispose() const { return m_options.autoDispose; }
    ProviderOptions options() const { return m_options; }

    virtual std::shared_ptr<NodeBase> createNode(ProviderContainer& container) const = 0;

private:
    const char* m_name;
    ProviderOptions m_options;
};

// A family hands out one provider per argument; invalidating the family invalidates all of them.
class FamilyBase {
public:
    virtual ~FamilyBase() = default;
    virtual std::vector<const ProviderBase*> members() const = 0;
};

enum class Status {
    Clean, // up to date
    Check, // some provider it depends on, directly or not, may have changed
    Dirty, // must be computed again
};

// How a dependent uses a dependency: recompute when its value changes, and/or when it starts a new
// computation (for `ref.future`, which waits for the result of the computation).
enum EdgeKind : unsigned {
    WatchValue = 1u,
    WatchFuture = 2u,
};

class ListenerBase {
public:
    virtual ~ListenerBase() = default;
    virtual void call(NodeBase& node) = 0;

    bool active = true;
    std::weak_ptr<NodeBase> node;
    QMetaObject::Connection ownerConnection;
};

// One coroutine waiting for the next settled value of an asynchronous node.
class WaiterBase {
public:
    explicit WaiterBase(ProviderContainer& container)
        : m_container(&container) {}
    virtual ~WaiterBase() = default;

    void fail(std::exception_ptr error);
    // Detaches from the node waited on and resumes the coroutine with CancelledError.
    void cancel();

    bool done = false;
    std::exception_ptr error;
    std::coroutine_handle<> handle;
    std::weak_ptr<NodeBase> node;

protected:
    void wake();

private:
    ProviderContainer* m_container;
};

template <typename T> class Waiter : public WaiterBase {
public:
    using WaiterBase::WaiterBase;

    void succeed(const T& value) {
        if (done) return;
        m_value.emplace(value);
        done = true;
        wake();
    }
    T take() {
        if (error) std::rethrow_exception(error);
        return std::move(*m_value);
    }

private:
    std::optional<T> m_value;
};

template <typename T> struct WaiterAwaiter {
    std::shared_ptr<Waiter<T>> waiter;
    bool await_ready() const noexcept { return waiter->done; }
    void await_suspend(std::coroutine_handle<> h) noexcept { waiter->handle = h; }
    void await_resume() const noexcept {}
};

class NodeBase : public std::enable_shared_from_this<NodeBase> {
public:
    NodeBase(ProviderContainer& container, const ProviderBase& provider)
        : container(container)
        , provider(provider) {}
    virtual ~NodeBase() = default;
    NodeBase(const NodeBase&) = delete;
    NodeBase& operator=(const NodeBase&) = delete;

    // Starts one computation; `ref` belongs to it alone (asynchronous work keeps it alive).
    virtual void compute(const std::shared_ptr<Ref>& ref) = 0;
    virtual bool hasWaiters() const { return false; }
    virtual void removeWaiter(const WaiterBase*) {}
    virtual void failWaiters(std::exception_ptr) {}

    bool isUsed() const { return !listeners.empty() || !dependents.empty() || hasWaiters(); }

    // Reports a change: notifies listeners (for WatchValue) and marks dependents using one of `kinds`.
    void changed(unsigned kinds);
    // Queues the node for disposal when it is auto-dispose and nothing uses it any more.
    void considerDisposal();
    // Brings the node up to date (recomputing it if it was invalidated).
    void refresh();

    ProviderContainer& container;
    const ProviderBase& provider;

    Status status = Status::Dirty;
    bool computing = false;
    bool disposed = false;
    bool notifyQueued = false;
    quint64 generation = 0; // bumped whenever the running computation is abandoned

    std::shared_ptr<Ref> ref; // the current computation's ref
    std::vector<std::shared_ptr<NodeBase>> dependencies;
    std::unordered_map<NodeBase*, unsigned> dependents;
    std::vector<std::shared_ptr<ListenerBase>> listeners;
};

// A node whose listeners receive `S` (T for synchronous providers, AsyncValue<T> for asynchronous ones).
template <typename S> class TypedNode : public NodeBase {
public:
    using NodeBase::NodeBase;
    // Null when there is nothing to deliver (a synchronous provider whose compute threw).
    virtual const S* listenerState() const = 0;
};

template <typename S> class Listener : public ListenerBase {
public:
    explicit Listener(std::function<void(const S&)> callback)
        : m_callback(std::move(callback)) {}
    void call(NodeBase& node) override {
        if (const S* s = static_cast<TypedNode<S>&>(node).listenerState()) m_callback(*s);
    }

private:
    std::function<void(const S&)> m_callback;
};

// Groups container work: effects (listener calls, coroutine resumptions) queued inside run when the
// outermost batch ends, so user code never runs in the middle of a graph update.
class Batch {
public:
    explicit Batch(ProviderContainer& container);
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

private:
    ProviderContainer& m_container;
};

} // namespace detail
} // namespace state
