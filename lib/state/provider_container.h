#pragma once

#include "state/detail/node.h"
#include "state/ref.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <deque>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace state {

class ProviderContainer;

// Handle on one listener; the listener also goes away with its owner QObject. Copying shares the handle.
class Subscription {
public:
    Subscription() = default;
    void cancel();
    bool isActive() const;

private:
    friend class ProviderContainer;
    Subscription(ProviderContainer* container, std::weak_ptr<detail::ListenerBase> listener);

    QPointer<ProviderContainer> m_container;
    std::weak_ptr<detail::ListenerBase> m_listener;
};

// Holds the state of every provider used through it (one per application; tests make their own). All calls
// on the UI thread. See "state/provider.h" for the model.
class ProviderContainer : public QObject {
    Q_OBJECT

public:
    explicit ProviderContainer(QObject* parent = nullptr);
    ~ProviderContainer() override;

    // The provider's current state, computing it first if needed. Synchronous providers give `const T&`
    // (valid until the provider changes), asynchronous ones `AsyncValue<T>`.
    template <typename P> decltype(auto) read(const P& provider);

    // Waits for the current or next settled value of an asynchronous provider; throws its error.
    template <typename P> QCoro::Task<typename P::ValueType> future(const P& provider);

    // Marks the provider for recomputation; returns at once. One that is listened to (directly or through
    // its dependents) recomputes shortly after, the others at their next use. A computation in flight is
    // abandoned: its result will never be delivered.
    void invalidate(const detail::ProviderBase& provider);
    // Every instance of a family.
    void invalidate(const detail::FamilyBase& family);
    // One instance of a family.
    template <typename Family, typename Arg> void invalidate(const Family& family, const Arg& arg) {
        invalidate(family(arg));
    }

    // invalidate + read.
    template <typename P> decltype(auto) refresh(const P& provider);

    // Sets the value of a StateProvider or a NotifierProvider. Setting an equal value changes nothing.
    template <typename P, typename V> void setState(const P& provider, V&& value);

    // The notifier object of a NotifierProvider.
    template <typename P> typename P::NotifierType& notifier(const P& provider);

    // Calls `callback` with the state now (when fireImmediately) and after every change, until the owner is
    // destroyed or the subscription cancelled. A null owner means: until cancelled or the container goes.
    template <typename P>
    Subscription listen(const P& provider, QObject* owner,
                        std::function<void(const typename P::State&)> callback, bool fireImmediately = true);

    // Whether the provider currently has state in this container (not yet created, or disposed).
    bool exists(const detail::ProviderBase& provider) const;

private:
    friend class Ref;
    friend class Subscription;
    friend class detail::NodeBase;
    friend class detail::WaiterBase;
    friend class detail::Batch;

    template <typename P> std::shared_ptr<typename P::Node> freshNode(const P& provider);

    void checkUsable() const;
    std::shared_ptr<detail::NodeBase> nodeFor(const detail::ProviderBase& provider);
    void ensureFresh(detail::NodeBase& node);
    void recompute(detail::NodeBase& node);
    void cancelComputation(detail::NodeBase& node);
    void markDirty(detail::NodeBase& node);
    void markCheck(detail::NodeBase& node);
    void changed(detail::NodeBase& node, unsigned kinds);
    void addEdge(detail::NodeBase& dependent, detail::NodeBase& dependency, unsigned kinds);
    void attachListener(detail::NodeBase& node, const std::shared_ptr<detail::ListenerBase>& listener,
                        QObject* owner);
    void removeListener(detail::ListenerBase& listener);
    void considerDisposal(detail::NodeBase& node);
    void dispose(detail::NodeBase& node);

    void queueEffect(std::function<void()> effect);
    void drain();
    void scheduleFlush();
    void flush();

    std::unordered_map<const detail::ProviderBase*, std::shared_ptr<detail::NodeBase>> m_nodes;
    std::vector<std::weak_ptr<detail::NodeBase>> m_pending;
    std::vector<std::weak_ptr<detail::NodeBase>> m_disposalCandidates;
    std::deque<std::function<void()>> m_effects;
    int m_batchDepth = 0;
    bool m_draining = false;
    bool m_flushScheduled = false;
    bool m_destroying = false;
};

} // namespace state
