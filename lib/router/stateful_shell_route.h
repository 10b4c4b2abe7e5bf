#pragma once

#include "router/go_route.h"

#include <functional>
#include <variant>
#include <vector>

class NavigationShell;
class QWidget;

// Builds a shell's frame; the frame places shell.branchContainer() in its layout. The router owns it.
using ShellFrameBuilder = std::function<QWidget*(NavigationShell& shell)>;

// One branch of a shell: its routes are absolute; the first one's path is the branch's initial location.
struct StatefulShellBranch {
    std::vector<GoRoute> routes;
};
using Branch = StatefulShellBranch;

// A frame around branches that each keep their own page stack while another one is shown.
struct StatefulShellRoute {
    ShellFrameBuilder frameBuilder;
    std::vector<StatefulShellBranch> branches;
};

using RouteTableEntry = std::variant<GoRoute, StatefulShellRoute>;
using RouteTable = std::vector<RouteTableEntry>;
