/*
 * Implements the per-computation handle: a liveness flag, the onDispose callbacks, the tracked
 * waiters and an optional scope QObject. cancel() ends the computation once. It clears the flag,
 * queues the callbacks as one container effect, schedules the scope's deletion and cancels every
 * waiter still alive. Calls made after that see the computation as over and act at once instead.
 */
#include "state/ref.h"

#include "state/provider_container.h"

#include <QDebug>

namespace state {

Ref::Ref(ProviderContainer& container, std::weak_ptr<detail::NodeBase> node)
    : m_container(&container)
    , m_node(std::move(node)) {}

Ref::~Ref() {
    // A scope still in existence is released through the event loop rather than deleted in place.
    if (m_scope) m_scope->deleteLater();
}

void Ref::ensureCurrent() const {
    if (!m_alive) throw CancelledError();
}

std::shared_ptr<detail::NodeBase> Ref::self() const {
    auto node = m_node.lock();
    // Null both when the node has expired and when it is merely marked disposed, so callers skip
    // either case.
    return node && !node->disposed ? node : nullptr;
}

void Ref::onDispose(std::function<void()> callback) {
    if (!callback) return;
    // Registered too late: the callback runs synchronously here, unlike the queued ones, which run
    // as a container effect.
    if (!m_alive) {
        callback();
        return;
    }
    m_disposers.push_back(std::move(callback));
}

void Ref::invalidateSelf() {
    // A superseded computation cannot invalidate the provider, and neither can one whose node is
    // gone or disposed.
    if (!m_alive) return;
    if (auto node = self()) {
        detail::Batch batch(*m_container);
        m_container->markDirty(*node);
    }
}

QObject* Ref::scope() {
    if (!m_scope) {
        // Parented to the container, so it goes with the container at the latest.
        m_scope = new QObject(m_container);
        // Lambdas connected with the scope as context may hold this ref by reference: keep it until then.
        QObject::connect(m_scope.data(), &QObject::destroyed, m_scope.data(), [keep = shared_from_this()] {});
        // A scope first asked for after cancel is still returned, but it is already queued for
        // deletion.
        if (!m_alive) m_scope->deleteLater();
    }
    return m_scope.data();
}

void Ref::trackWaiter(const std::shared_ptr<detail::WaiterBase>& waiter) {
    m_waiters.push_back(waiter);
}

void Ref::cancel() {
    if (!m_alive) return;
    // Cleared before anything runs, so code re-entering through a waiter or a disposer sees this
    // computation as over, and a second cancel returns early.
    m_alive = false;
    if (!m_disposers.empty()) {
        // The list is moved out, and each callback is wrapped in its own try, so one that throws
        // is logged and does not stop the rest.
        m_container->queueEffect([disposers = std::exchange(m_disposers, {})] {
            for (const auto& dispose : disposers) {
                try {
                    dispose();
                } catch (const std::exception& e) {
                    qWarning() << "provider onDispose callback threw:" << e.what();
                } catch (...) {
                    qWarning() << "provider onDispose callback threw";
                }
            }
        });
    }
    if (m_scope) m_scope->deleteLater();
    // Emptied before cancelling so the list cannot change under the loop; waiters that have
    // already expired are skipped.
    for (const auto& weak : std::exchange(m_waiters, {})) {
        if (auto waiter = weak.lock()) waiter->cancel();
    }
}

} // namespace state
