#pragma once

#include <QPointer>
#include <QWidget>

class Router;

// Shows the router's current top-level page or shell frame. Starts the router when created.
class RouterView : public QWidget {
    Q_OBJECT

public:
    explicit RouterView(Router& router, QWidget* parent = nullptr);
    ~RouterView() override;

    Router& router() const { return m_router; }

private:
    Router& m_router;
    QPointer<QWidget> m_stack;
};
