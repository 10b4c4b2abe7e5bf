#pragma once

#include "state/detail/node.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

namespace state {

// The handle one computation of a provider gets. It is valid for that computation only: once the provider is
// recomputed, invalidated or disposed, the computation is superseded, its onDispose callbacks have run, and
// watch/read/future throw CancelledError (so a superseded coroutine stops at its next use of the ref; its
// result would be dropped anyway).
class Ref : public std::enable_shared_from_this<Ref> {
public:
    Ref(ProviderContainer& container, std::weak_ptr<detail::NodeBase> node);
    ~Ref();
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    // The provider's current state, and recompute this provider when it changes. Synchronous providers give
    // `const T&` (valid until that provider changes: copy what you keep), asynchronous ones `AsyncValue<T>`.
    template <typename P> decltype(auto) watch(const P& provider);

    // The provider's current state without depending on it.
    template <typename P> decltype(auto) read(const P& provider);

    // Waits for the current or next settled value of an asynchronous provider: completes with its value or
    // throws its error. Recomputes this provider when that provider starts a new computation.
    template <typename P> QCoro::Task<typename P::ValueType> future(const P& provider);

    // Runs when this computation is superseded or the provider is disposed (immediately if already so).
    void onDispose(std::function<void()> callback);

    // Marks this provider for recomputation (this computation is superseded at once).
    void invalidateSelf();

    // False once this computation has been superseded or its provider disposed.
    bool isCurrent() const { return m_alive; }

    // A QObject that lives exactly as long as this computation (deleted later once it is superseded):
    // use it as context of connections and as parent of sources the computation owns.
    QObject* scope();

    ProviderContainer& container() const { return *m_container; }

private:
    friend class ProviderContainer;
    friend class detail::NodeBase;

    void ensureCurrent() const;
    std::shared_ptr<detail::NodeBase> self() const;
    void trackWaiter(const std::shared_ptr<detail::WaiterBase>& waiter);
    // Ends this computation: runs onDispose callbacks, releases the scope, cancels its pending awaits.
    void cancel();

    ProviderContainer* m_container;
    std::weak_ptr<detail::NodeBase> m_node;
    bool m_alive = true;
    std::vector<std::function<void()>> m_disposers;
    std::vector<std::weak_ptr<detail::WaiterBase>> m_waiters;
    QPointer<QObject> m_scope;
};

} // namespace state
