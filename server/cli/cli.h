#pragma once

// The pimbrook-server program: `serve`, `create-school`, `seed` and `keys` on a data folder.

namespace server::cli {

// Runs the command named by the arguments; returns the process exit code.
int run(int argc, char** argv);

} // namespace server::cli
