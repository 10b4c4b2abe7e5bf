#pragma once

// The application's route table: top-level pages of the start-up and account flows, the delegate's
// plain page, and one shell each for the administrator, the educator and the parent (frame MainShell,
// branch 0 home, branch 1 settings). One line per route: swapping a placeholder for the real screen is
// a change of that line only.
//
// Builders reach the state container and the router through an AppRouteContext and hand screens the
// ScreenContext it gives; the router is set in it by appRouter() right after it is made and before any page
// is built.

#include "router/router.h"
#include "widgets/screen_context.h"

#include <QPointer>
#include <QString>
#include <memory>

namespace state {
class ProviderContainer;
}

class AppRouteContext {
public:
    explicit AppRouteContext(state::ProviderContainer& container)
        : m_container(&container)
        , m_router(std::make_shared<QPointer<Router>>()) {}

    state::ProviderContainer& container() const { return *m_container; }
    // The router the table belongs to; only valid once appRouter() has made it.
    Router& router() const { return **m_router; }
    void setRouter(Router* router) const { *m_router = router; }
    // What a screen's constructor takes; only once appRouter() has made the router.
    ScreenContext screen() const { return {*m_container, router()}; }

private:
    state::ProviderContainer* m_container;
    std::shared_ptr<QPointer<Router>> m_router; // shared by every copy held by the builders
};

RouteTable appRoutes(const AppRouteContext& context);

// The one router of the application, starting at the initial location of `platformRoute` ("/" and an
// empty route start at "/splash").
std::unique_ptr<Router> appRouter(state::ProviderContainer& container,
                                  const QString& platformRoute = QStringLiteral("/"));
