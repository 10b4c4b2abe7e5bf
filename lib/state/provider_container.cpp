/*
 * Runs the provider graph: nodes are created on first use and keyed by provider address.
 * Invalidation marks a node Dirty and its transitive dependents Check, and a queued flush on a
 * later event-loop turn brings listened or awaited nodes up to date. ensureFresh works in
 * dependency order, so a Check node whose dependencies report no change becomes Clean without
 * running. Listener calls and coroutine resumptions go through an effect queue drained when the
 * outermost Batch ends. Unused auto-dispose nodes are queued and dropped in flush.
 */
#include "state/provider_container.h"

#include <QDebug>
#include <stdexcept>
#include <string>

namespace state {

using detail::NodeBase;
using detail::Status;

namespace detail {

void WaiterBase::fail(std::exception_ptr e) {
    // Ignored once the waiter has settled, so of a value and a failure only the first is
    // delivered.
    if (done) return;
    error = std::move(e);
    done = true;
    wake();
}

void WaiterBase::cancel() {
    if (done) return;
    // Removed from the node first, since a node's pending waiters count towards keeping it in use.
    if (auto n = node.lock()) n->removeWaiter(this);
    fail(std::make_exception_ptr(CancelledError()));
}

void WaiterBase::wake() {
    if (!handle) return; // not suspended yet: the awaiter sees `done` and does not suspend
    // The handle is cleared as it is captured, so a second wake cannot resume the coroutine twice.
    m_container->queueEffect([h = std::exchange(handle, {})] { h.resume(); });
}

void NodeBase::changed(unsigned kinds) {
    container.changed(*this, kinds);
}

void NodeBase::considerDisposal() {
    container.considerDisposal(*this);
}

void NodeBase::refresh() {
    // A Notifier calling state() or ref() inside its own build lands here; returning avoids the
    // self-dependency error in ensureFresh.
    if (computing) return; // asked from its own compute: it is being brought up to date
    container.checkUsable();
    Batch batch(container);
    container.ensureFresh(*this);
}

Batch::Batch(ProviderContainer& container)
    : m_container(container) {
    ++m_container.m_batchDepth;
}

Batch::~Batch() {
    // Only the outermost batch drains, so effects queued by nested container calls wait for the
    // whole update.
    if (--m_container.m_batchDepth == 0) m_container.drain();
}

} // namespace detail

Subscription::Subscription(ProviderContainer* container, std::weak_ptr<detail::ListenerBase> listener)
    : m_container(container)
    , m_listener(std::move(listener)) {}

void Subscription::cancel() {
    auto listener = m_listener.lock();
    // The listener is freed once its node drops it (removal, disposal or container teardown),
    // making a late cancel a no-op.
    if (!listener || !m_container) return;
    m_container->removeListener(*listener);
}

bool Subscription::isActive() const {
    auto listener = m_listener.lock();
    return listener && listener->active && m_container;
}

ProviderContainer::ProviderContainer(QObject* parent)
    : QObject(parent) {}

ProviderContainer::~ProviderContainer() {
    // With m_destroying set, checkUsable throws CancelledError and considerDisposal and
    // scheduleFlush do nothing; the raised batch depth holds back resumptions queued below until
    // all nodes are torn down.
    m_destroying = true;
    ++m_batchDepth;
    std::vector<std::shared_ptr<NodeBase>> nodes;
    nodes.reserve(m_nodes.size());
    for (const auto& [provider, node] : m_nodes)
        nodes.push_back(node);
    for (const auto& node : nodes) {
        node->disposed = true;
        for (const auto& listener : node->listeners) {
            listener->active = false;
            QObject::disconnect(listener->ownerConnection);
        }
        node->listeners.clear();
    }
    for (const auto& node : nodes)
        cancelComputation(*node);
    // Coroutines still awaiting a value are resumed with CancelledError rather than left suspended forever.
    for (const auto& node : nodes)
        node->failWaiters(std::make_exception_ptr(CancelledError()));
    for (const auto& node : nodes) {
        node->dependencies.clear();
        node->dependents.clear();
    }
    m_nodes.clear();
    --m_batchDepth;
    // Resumes the coroutines failed above, now that the container refuses further use.
    drain();
}

bool ProviderContainer::exists(const detail::ProviderBase& provider) const {
    return m_nodes.find(&provider) != m_nodes.end();
}

void ProviderContainer::invalidate(const detail::ProviderBase& provider) {
    checkUsable();
    detail::Batch batch(*this);
    auto it = m_nodes.find(&provider);
    // A provider never used in this container has nothing to invalidate; its first use computes it
    // fresh.
    if (it == m_nodes.end()) return;
    auto node = it->second;
    markDirty(*node);
}

void ProviderContainer::invalidate(const detail::FamilyBase& family) {
    checkUsable();
    detail::Batch batch(*this);
    for (const auto* member : family.members())
        invalidate(*member);
}

void ProviderContainer::checkUsable() const {
    // Called by invalidate, freshNode and NodeBase::refresh, so a coroutine resumed during
    // teardown stops at its next container call.
    if (m_destroying) throw CancelledError();
}

std::shared_ptr<NodeBase> ProviderContainer::nodeFor(const detail::ProviderBase& provider) {
    auto it = m_nodes.find(&provider);
    if (it != m_nodes.end()) return it->second;
    auto node = provider.createNode(*this);
    m_nodes.emplace(&provider, node);
    return node;
}

void ProviderContainer::ensureFresh(NodeBase& node) {
    if (node.computing)
        throw std::logic_error(std::string("provider depends on itself: ") + node.provider.name());
    if (node.status == Status::Clean || node.disposed) return;
    auto keep = node.shared_from_this();
    // Diamond A→B, A→C, B→D, C→D with A invalidated: D is Check; refreshing B recomputes A, whose
    // reported change marks B Dirty, and B's change marks D Dirty, ending this loop, so D
    // recomputes once.
    if (node.status == Status::Check) {
        const auto dependencies = node.dependencies;
        for (const auto& dependency : dependencies) {
            ensureFresh(*dependency);
            if (node.status != Status::Check) break;
        }
        if (node.status == Status::Check) {
            node.status = Status::Clean;
            return;
        }
    }
    if (node.status == Status::Dirty && !node.disposed) recompute(node);
}

void ProviderContainer::recompute(NodeBase& node) {
    auto keep = node.shared_from_this();
    cancelComputation(node);
    // The old edges go now and the computation records the new ones; dependencies it no longer uses are
    // released only afterwards, so one it still uses is not disposed and created again in between.
    auto oldDependencies = std::exchange(node.dependencies, {});
    for (const auto& dependency : oldDependencies)
        dependency->dependents.erase(&node);
    // Set Clean before computing, so a change that marks this node Dirty during its own compute is
    // kept, not overwritten.
    node.status = Status::Clean;
    auto ref = std::make_shared<Ref>(*this, keep);
    node.ref = ref;
    node.computing = true;
    try {
        node.compute(ref);
    } catch (...) {
        node.computing = false;
        for (const auto& dependency : oldDependencies)
            considerDisposal(*dependency);
        throw;
    }
    node.computing = false;
    for (const auto& dependency : oldDependencies)
        considerDisposal(*dependency);
}

void ProviderContainer::cancelComputation(NodeBase& node) {
    ++node.generation;
    if (auto ref = std::exchange(node.ref, nullptr)) ref->cancel();
}

void ProviderContainer::markDirty(NodeBase& node) {
    // Already Dirty means its computation was cancelled and it is queued, so repeated
    // invalidations add no work.
    if (node.disposed || node.status == Status::Dirty) return;
    cancelComputation(node);
    node.status = Status::Dirty;
    m_pending.push_back(node.weak_from_this());
    markCheck(node);
    scheduleFlush();
}

void ProviderContainer::markCheck(NodeBase& node) {
    std::vector<NodeBase*> dependents;
    dependents.reserve(node.dependents.size());
    for (const auto& [dependent, kinds] : node.dependents)
        dependents.push_back(dependent);
    for (auto* dependent : dependents) {
        // Only Clean dependents are marked and descended into; one already Check or Dirty was
        // reached before, so shared descendants are visited once.
        if (dependent->status != Status::Clean) continue;
        dependent->status = Status::Check;
        m_pending.push_back(dependent->weak_from_this());
        markCheck(*dependent);
    }
}

void ProviderContainer::changed(NodeBase& node, unsigned kinds) {
    if (node.disposed) return;
    // notifyQueued coalesces: several changes before the effect runs call each listener once, with
    // the state current then.
    if ((kinds & detail::WatchValue) && !node.notifyQueued && !node.listeners.empty()) {
        node.notifyQueued = true;
        queueEffect([weak = node.weak_from_this()] {
            auto n = weak.lock();
            if (!n) return;
            n->notifyQueued = false;
            if (n->disposed) return;
            // Copied because a listener may cancel itself or others, or add new ones, while being
            // called.
            const auto listeners = n->listeners;
            for (const auto& listener : listeners) {
                if (!listener->active || n->disposed) continue;
                try {
                    listener->call(*n);
                } catch (const std::exception& e) {
                    qWarning() << "provider listener threw:" << n->provider.name() << e.what();
                } catch (...) {
                    qWarning() << "provider listener threw:" << n->provider.name();
                }
            }
        });
    }
    std::vector<std::shared_ptr<NodeBase>> affected;
    // Only edges sharing a kind are affected: a change reported with only WatchFuture dirties
    // ref.future dependents, not ref.watch ones.
    for (const auto& [dependent, edgeKinds] : node.dependents)
        if (edgeKinds & kinds) affected.push_back(dependent->shared_from_this());
    for (const auto& dependent : affected)
        markDirty(*dependent);
}

void ProviderContainer::addEdge(NodeBase& dependent, NodeBase& dependency, unsigned kinds) {
    if (&dependent == &dependency)
        throw std::logic_error(std::string("provider watches itself: ") + dependent.provider.name());
    if (dependent.disposed || dependency.disposed) return;
    auto& edge = dependency.dependents[&dependent];
    // An edge seen the first time adds one dependency entry; watching again only ORs the kinds,
    // e.g. watch then future gives 3.
    if (edge == 0) dependent.dependencies.push_back(dependency.shared_from_this());
    edge |= kinds;
}

void ProviderContainer::attachListener(NodeBase& node, const std::shared_ptr<detail::ListenerBase>& listener,
                                       QObject* owner) {
    listener->node = node.weak_from_this();
    if (owner) {
        listener->ownerConnection =
            QObject::connect(owner, &QObject::destroyed, this, [this, weak = std::weak_ptr(listener)] {
                if (auto l = weak.lock()) removeListener(*l);
            });
    }
    node.listeners.push_back(listener);
}

void ProviderContainer::removeListener(detail::ListenerBase& listener) {
    // Inactive means already removed, so owner destruction and Subscription::cancel may both
    // arrive and the second does nothing.
    if (!listener.active) return;
    listener.active = false;
    QObject::disconnect(listener.ownerConnection);
    auto node = listener.node.lock();
    if (!node) return;
    std::erase_if(node->listeners, [&listener](const auto& l) { return l.get() == &listener; });
    considerDisposal(*node);
}

void ProviderContainer::considerDisposal(NodeBase& node) {
    if (m_destroying || node.disposed || !node.provider.isAutoDispose() || node.isUsed()) return;
    // Only queued: flush checks again, so a node used again before then is kept.
    m_disposalCandidates.push_back(node.weak_from_this());
    scheduleFlush();
}

void ProviderContainer::dispose(NodeBase& node) {
    auto keep = node.shared_from_this();
    node.disposed = true;
    auto it = m_nodes.find(&node.provider);
    // Erased only if the entry still points at this node, leaving a newer node for the same
    // provider in place.
    if (it != m_nodes.end() && it->second.get() == &node) m_nodes.erase(it);
    cancelComputation(node);
    node.failWaiters(std::make_exception_ptr(CancelledError()));
    for (const auto& listener : node.listeners) {
        listener->active = false;
        QObject::disconnect(listener->ownerConnection);
    }
    node.listeners.clear();
    auto dependencies = std::exchange(node.dependencies, {});
    // Releasing edges can leave dependencies unused, so disposal cascades through auto-dispose
    // providers in later flush rounds.
    for (const auto& dependency : dependencies) {
        dependency->dependents.erase(&node);
        considerDisposal(*dependency);
    }
}

void ProviderContainer::queueEffect(std::function<void()> effect) {
    m_effects.push_back(std::move(effect));
    if (m_batchDepth == 0) drain();
}

void ProviderContainer::drain() {
    // Effects queued while draining join this loop instead of starting a nested drain, keeping
    // FIFO order.
    if (m_draining) return;
    m_draining = true;
    while (!m_effects.empty()) {
        auto effect = std::move(m_effects.front());
        m_effects.pop_front();
        try {
            effect();
        } catch (...) {
            qWarning() << "provider container: an effect threw";
        }
    }
    m_draining = false;
}

void ProviderContainer::scheduleFlush() {
    if (m_flushScheduled || m_destroying) return;
    m_flushScheduled = true;
    QMetaObject::invokeMethod(this, &ProviderContainer::flush, Qt::QueuedConnection);
}

void ProviderContainer::flush() {
    m_flushScheduled = false;
    // Bounded, so that a listener that invalidates on every notification cannot starve the event loop.
    for (int round = 0; round < 64 && !m_destroying; ++round) {
        // Each round handles work produced by the previous one, such as a listener invalidating or
        // a disposal releasing dependencies.
        if (m_pending.empty() && m_disposalCandidates.empty()) return;
        for (const auto& weak : std::exchange(m_pending, {})) {
            auto node = weak.lock();
            if (!node || node->disposed || node->status == Status::Clean) continue;
            // Providers nobody listens to or waits for recompute at their next use.
            if (node->listeners.empty() && !node->hasWaiters()) continue;
            // A std::exception is logged and the loop moves on to the remaining pending nodes.
            try {
                detail::Batch batch(*this);
                ensureFresh(*node);
            } catch (const std::exception& e) {
                qWarning() << "provider recomputation failed:" << node->provider.name() << e.what();
            }
        }
        for (const auto& weak : std::exchange(m_disposalCandidates, {})) {
            auto node = weak.lock();
            if (!node || node->disposed || !node->provider.isAutoDispose() || node->isUsed()) continue;
            detail::Batch batch(*this);
            dispose(*node);
        }
    }
    // Work left after 64 rounds continues in a later event-loop turn.
    if (!m_pending.empty() || !m_disposalCandidates.empty()) scheduleFlush();
}

} // namespace state
