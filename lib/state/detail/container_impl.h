/*
 * Every entry point goes through freshNode, which finds or creates the provider's node, brings it
 * up to date and downcasts it to the provider's node type. The provider class then supplies
 * readState, assign or notifierOf for that node. Container reads, and futures that settle at once,
 * queue the node for possible disposal afterwards, since they record no dependency. Ref::watch and
 * Ref::future also record a WatchValue or WatchFuture edge from the computing node, while
 * Ref::read records none. future returns a suspended wait when the node hands out a waiter,
 * otherwise a task already settled with the node's value.
 */
#pragma once

// Definitions of the template members of ProviderContainer and Ref.

#include "state/async_providers.h"
#include "state/provider_container.h"
#include "state/ref.h"

namespace state {

template <typename P> std::shared_ptr<typename P::Node> ProviderContainer::freshNode(const P& provider) {
    checkUsable();
    // Effects raised while refreshing, such as listener calls and coroutine resumptions, wait
    // until the outermost batch ends.
    detail::Batch batch(*this);
    auto node = nodeFor(provider);
    ensureFresh(*node);
    return std::static_pointer_cast<typename P::Node>(node);
}

template <typename P> decltype(auto) ProviderContainer::read(const P& provider) {
    auto node = freshNode(provider);
    node->considerDisposal();
    return P::readState(*node);
}

template <typename P> QCoro::Task<typename P::ValueType> ProviderContainer::future(const P& provider) {
    using T = typename P::ValueType;
    auto node = freshNode(provider);
    // A null waiter means no result is pending, so the current value is handed back as an already
    // settled task.
    if (auto waiter = node->addWaiter()) return detail::waitOn<T>(std::move(waiter));
    node->considerDisposal();
    return detail::settledTask<T>(node->value());
}

template <typename P> decltype(auto) ProviderContainer::refresh(const P& provider) {
    invalidate(provider);
    return read(provider);
}

template <typename P, typename V> void ProviderContainer::setState(const P& provider, V&& value) {
    auto node = freshNode(provider);
    detail::Batch batch(*this);
    P::assign(*node, std::forward<V>(value));
}

template <typename P> typename P::NotifierType& ProviderContainer::notifier(const P& provider) {
    auto node = freshNode(provider);
    return P::notifierOf(*node);
}

template <typename P>
Subscription ProviderContainer::listen(const P& provider, QObject* owner,
                                       std::function<void(const typename P::State&)> callback,
                                       bool fireImmediately) {
    using S = typename P::State;
    auto node = freshNode(provider);
    auto listener = std::make_shared<detail::Listener<S>>(std::move(callback));
    attachListener(*node, listener, owner);
    // Fires only while the listener is still active and its node not disposed; Listener::call
    // skips a state that is null.
    if (fireImmediately && listener->active && !node->disposed) listener->call(*node);
    return Subscription(this, listener);
}

template <typename P> decltype(auto) Ref::watch(const P& provider) {
    ensureCurrent();
    auto node = m_container->freshNode(provider);
    ensureCurrent(); // bringing the dependency up to date may have superseded this computation
    if (auto me = self()) m_container->addEdge(*me, *node, detail::WatchValue);
    return P::readState(*node);
}

template <typename P> decltype(auto) Ref::read(const P& provider) {
    ensureCurrent();
    auto node = m_container->freshNode(provider);
    node->considerDisposal();
    return P::readState(*node);
}

template <typename P> QCoro::Task<typename P::ValueType> Ref::future(const P& provider) {
    using T = typename P::ValueType;
    ensureCurrent();
    auto node = m_container->freshNode(provider);
    ensureCurrent();
    if (auto me = self()) m_container->addEdge(*me, *node, detail::WatchFuture);
    if (auto waiter = node->addWaiter()) {
        trackWaiter(waiter);
        return detail::waitOn<T>(std::move(waiter));
    }
    return detail::settledTask<T>(node->value());
}

} // namespace state
