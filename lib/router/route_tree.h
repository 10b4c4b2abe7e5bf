#pragma once

#include "router/location.h"
#include "router/stateful_shell_route.h"

#include <memory>
#include <optional>
#include <vector>

namespace router_internal {

// The route table compiled for matching. Internal to the router, exposed for its tests.
class RouteTree {
public:
    struct Node {
        QStringList pattern; // this route's own segments
        QString fullPattern; // "/a/:id/b"
        PageBuilder builder;
        PageUpdater update;
        int shell = -1; // index of the shell it belongs to, -1 at the top level
        int branch = -1;
        std::vector<std::unique_ptr<Node>> children;
    };

    struct Step {
        const Node* node = nullptr;
        QString matchedPath; // raw text of the path up to and including this route
    };

    struct Match {
        std::vector<Step> chain; // root-most route first, the matched leaf last
        QMap<QString, QString> pathParameters;
        int shell = -1;
        int branch = -1;
    };

    struct Shell {
        ShellFrameBuilder frameBuilder;
        QStringList initialLocations;         // per branch: the full path of its first route
        std::vector<const Node*> firstRoutes; // per branch
    };

    explicit RouteTree(const RouteTable& table);

    // First full match in declaration order (shell routes in branch order), trying later siblings
    // when a route's prefix matches but none of its children completes the path.
    std::optional<Match> match(const Location& location) const;

    const std::vector<Shell>& shells() const { return m_shells; }
    const Node* firstRoute(int shell, int branch) const { return m_shells.at(shell).firstRoutes.at(branch); }

private:
    std::vector<std::unique_ptr<Node>> m_roots;
    std::vector<Shell> m_shells;
};

} // namespace router_internal
