#pragma once

#include <QObject>
#include <QPointer>

class QWidget;
class Router;
namespace router_internal {
struct ShellState;
}

// A shell frame's handle on its branches. Owned by the frame it was built for (a child of it), so the
// frame may use it until its own destructor ends; once the router discards the shell it goes inert.
class NavigationShell : public QObject {
    Q_OBJECT

public:
    int currentIndex() const;
    int branchCount() const;
    // The indexed stack holding one page stack per visited branch; the frame puts it in its layout.
    QWidget* branchContainer() const;
    // The branch's first page location, shown when it is first visited or reset.
    QString initialLocation(int branch) const;
    bool isBranchCreated(int branch) const;
    Router* router() const { return m_router; }

    // Shows branch `index` as it was left (its initial location on the first visit); with
    // `resetToInitial` the pages pushed on it are closed first.
    void goBranch(int index, bool resetToInitial = false);

Q_SIGNALS:
    void currentIndexChanged(int index);

private:
    friend class Router;
    NavigationShell(Router* router, router_internal::ShellState* state);

    QPointer<Router> m_router;
    router_internal::ShellState* m_state; // null once the router discarded the shell
};
