#pragma once

// A shown window holding a router over a test route table, for screen tests that navigate.

#include "router/router.h"
#include "router/router_view.h"
#include "widgets/snackbar.h"

#include <QCoreApplication>
#include <QVBoxLayout>
#include <memory>

class RouterWindow {
public:
    RouterWindow() = default;
    RouterWindow(const RouterWindow&) = delete;
    RouterWindow& operator=(const RouterWindow&) = delete;
    ~RouterWindow() {
        m_window.reset();
        m_router.reset();
        // Pages closed last are deleted before whatever they used (the container) goes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Separate from the constructor so that page builders may capture the router before it exists.
    void open(const RouteTable& table, const QString& start) {
        m_router = std::make_unique<Router>(table, start);
        m_window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new RouterView(*m_router, m_window.get()));
        m_window->resize(420, 860);
        m_window->show();
    }

    Router& router() { return *m_router; }
    QWidget* window() { return m_window.get(); }
    QString location() const { return m_router->location(); }
    template <typename T> T* page() const { return qobject_cast<T*>(m_router->currentPage()); }
    QStringList messages() { return Snackbar::messages(m_window.get()); }

private:
    std::unique_ptr<Router> m_router;
    std::unique_ptr<QWidget> m_window;
};
