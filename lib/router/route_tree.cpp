/*
 * Compiles a route table into node trees and matches locations against them depth first. The
 * constructor turns top-level routes and every shell branch's routes into roots tagged with their
 * shell and branch indexes, and records each branch's initial location and first root node.
 * Matching tries roots in order; each node consumes as many segments as its own pattern has and
 * recurses into its children, and on failure it backtracks to later siblings. The shell and branch
 * of a match come from the chain's first node.
 */
#include "router/route_tree.h"

#include <QDebug>

namespace router_internal {

namespace {

using Node = RouteTree::Node;

std::unique_ptr<Node> compile(const GoRoute& route, const QString& parentPattern, int shell, int branch) {
    auto node = std::make_unique<Node>();
    const bool absolute = route.path.startsWith(u'/');
    // A route in the wrong form only produces a warning; it is still compiled and can match.
    if (absolute != parentPattern.isEmpty())
        qWarning() << "Router: route" << route.path
                   << (absolute ? "must be relative to its parent" : "must be absolute at the top level");
    QString own = route.path;
    while (own.startsWith(u'/'))
        own.remove(0, 1);
    while (own.endsWith(u'/'))
        own.chop(1);
    if (!own.isEmpty()) node->pattern = own.split(u'/');
    // For example, parent "/a/:id" with own "b" gives "/a/:id/b", and a child "classes" of "/"
    // gives "/classes". An empty own pattern keeps the parent's full pattern.
    node->fullPattern = parentPattern.isEmpty() || parentPattern == u"/"
                            ? u'/' + own
                            : parentPattern + (own.isEmpty() ? QString() : u'/' + own);
    node->builder = route.builder;
    node->update = route.update;
    node->shell = shell;
    node->branch = branch;
    for (const auto& child : route.children)
        node->children.push_back(compile(child, node->fullPattern, shell, branch));
    return node;
}

bool matchNodes(const std::vector<std::unique_ptr<Node>>& nodes, const Location& location, qsizetype offset,
                RouteTree::Match& match) {
    const auto& segments = location.segments;
    for (const auto& node : nodes) {
        const auto count = node->pattern.size();
        // A node that needs more segments than remain cannot match.
        if (offset + count > segments.size()) continue;
        QMap<QString, QString> parameters;
        bool ok = true;
        for (qsizetype i = 0; i < count && ok; ++i) {
            const auto& part = node->pattern.at(i);
            const auto& segment = segments.at(offset + i);
            // A ":name" part matches any non-empty segment and captures its decoded value.
            if (part.startsWith(u':')) {
                ok = !segment.isEmpty();
                parameters.insert(part.mid(1), segment);
            } else {
                ok = part == segment;
            }
        }
        if (!ok) continue;

        const auto end = offset + count;
        // Built from the raw segments, so it stays percent-encoded. "/a%20b/c" gives the first
        // node "/a%20b".
        const auto matchedPath = u'/' + location.rawSegments.mid(0, end).join(u'/');
        // A snapshot of the chain and parameters, restored when no descendant completes the path.
        // insert() overwrites keys, so a repeated parameter name keeps the deeper value.
        const auto before = match;
        match.chain.push_back({node.get(), matchedPath});
        match.pathParameters.insert(parameters);
        // A node with an empty pattern consumes no segments, so it matches only when the path is
        // already used up or when one of its children completes it.
        if (end == segments.size() || matchNodes(node->children, location, end, match)) return true;
        match = before;
    }
    return false;
}

} // namespace

RouteTree::RouteTree(const RouteTable& table) {
    for (const auto& entry : table) {
        if (const auto* route = std::get_if<GoRoute>(&entry)) {
            m_roots.push_back(compile(*route, {}, -1, -1));
            continue;
        }
        const auto& shellRoute = std::get<StatefulShellRoute>(entry);
        const int shell = int(m_shells.size());
        Shell compiled{shellRoute.frameBuilder, {}, {}};
        for (int branch = 0; branch < int(shellRoute.branches.size()); ++branch) {
            const auto& routes = shellRoute.branches.at(branch).routes;
            if (routes.empty()) qWarning() << "Router: a shell branch has no routes";
            // The initial location is the first route's path as written, which is absolute because
            // branch routes are compiled with no parent.
            compiled.initialLocations.append(routes.empty() ? QStringLiteral("/") : routes.front().path);
            compiled.firstRoutes.push_back(nullptr);
            for (const auto& route : routes) {
                m_roots.push_back(compile(route, {}, shell, branch));
                // Remembers the first root compiled for this branch; branchStart() falls back to
                // it.
                if (!compiled.firstRoutes.back()) compiled.firstRoutes.back() = m_roots.back().get();
            }
        }
        m_shells.push_back(std::move(compiled));
    }
}

std::optional<RouteTree::Match> RouteTree::match(const Location& location) const {
    if (!location.valid) return std::nullopt;
    Match match;
    if (!matchNodes(m_roots, location, 0, match)) return std::nullopt;
    // A successful match always has a chain, because matchNodes() pushes a step before it returns
    // true.
    match.shell = match.chain.front().node->shell;
    match.branch = match.chain.front().node->branch;
    return match;
}

} // namespace router_internal
