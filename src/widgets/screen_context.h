#pragma once

// What a route builder hands every screen: the state container and the router. Cheap to copy; the router is
// held weakly, so a page that outlives it (one still closing) navigates nowhere instead of crashing.
//
//   GoRoute{u"calendar"_s, screen<SharedCalendarScreen>(c)}          // the route table passes c.screen()
//   explicit SharedCalendarScreen(const ScreenContext& context, QWidget* parent = nullptr);
//
// Screens read services when the user acts (`context.container().read(supabaseDataServiceProvider)`), never
// in their constructor: the route table test builds every page without a backend client.

#include <QPointer>
#include <QString>
#include <QVariant>

class Router;
namespace state {
class ProviderContainer;
}

class ScreenContext {
public:
    ScreenContext(state::ProviderContainer& container, Router& router);
    // Without a router (a widget shown outside navigation): pop, go and push do nothing.
    explicit ScreenContext(state::ProviderContainer& container);

    state::ProviderContainer& container() const { return *m_container; }
    // Null once the router is gone.
    Router* router() const;

    // What the back arrow does: closes the page on top when there is a page below it.
    void pop() const;
    void go(const QString& location) const;
    // Opens `location` on top; its result, if any, is dropped (await Router::push for it).
    void push(const QString& location, const QVariant& extra = {}) const;

private:
    state::ProviderContainer* m_container;
    QPointer<Router> m_router;
};
