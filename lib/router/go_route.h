#pragma once

#include "router/route_state.h"

#include <QString>
#include <functional>
#include <vector>

class QWidget;

// Builds the page of a route. The router owns the returned widget.
using PageBuilder = std::function<QWidget*(const RouteState&)>;

// Hands a live page of a route a freshly computed state without rebuilding it; run by
// Router::refreshRoutes() and when a `go` keeps the page. `page` is what the builder returned.
using PageUpdater = std::function<void(QWidget* page, const RouteState&)>;

// One route: an absolute path at the top level and as the first route of a shell branch, otherwise a
// pattern relative to its parent ("classes", "class/:className"). A ":name" segment is a path parameter.
struct GoRoute {
    GoRoute(QString path, PageBuilder builder, std::vector<GoRoute> children = {}, PageUpdater update = {})
        : path(std::move(path))
        , builder(std::move(builder))
        , children(std::move(children))
        , update(std::move(update)) {}

    QString path;
    PageBuilder builder;
    std::vector<GoRoute> children; // tried in declaration order
    PageUpdater update;            // set for routes whose page follows outside data (see PageUpdater)
};
