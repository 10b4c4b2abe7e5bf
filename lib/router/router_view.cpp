#include "router/router_view.h"

#include "router/router.h"

#include <QVBoxLayout>

RouterView::RouterView(Router& router, QWidget* parent)
    : QWidget(parent)
    , m_router(router)
    , m_stack(router.rootWidget()) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);
    m_stack->show();
    router.start();
}

RouterView::~RouterView() {
    // The stack belongs to the router, which may outlive this view.
    if (m_stack && m_stack->parent() == this) {
        m_stack->hide();
        m_stack->setParent(nullptr);
    }
}
