/*
 * Forwards a screen's navigation to its router; the router is held in a QPointer, so each call
 * checks it first and does nothing once the router is gone.
 */
#include "widgets/screen_context.h"

#include "router/router.h"
#include "utils/run_detached.h"

ScreenContext::ScreenContext(state::ProviderContainer& container, Router& router)
    : m_container(&container)
    , m_router(&router) {}

ScreenContext::ScreenContext(state::ProviderContainer& container)
    : m_container(&container) {}

Router* ScreenContext::router() const {
    return m_router.data();
}

void ScreenContext::pop() const {
    if (m_router && m_router->canPop()) m_router->pop();
}

void ScreenContext::go(const QString& location) const {
    if (m_router) m_router->go(location);
}

void ScreenContext::push(const QString& location, const QVariant& extra) const {
    // The value push returns goes to runDetached with the router, not waited for here.
    if (m_router) runDetached(m_router, m_router->push(location, extra));
}
