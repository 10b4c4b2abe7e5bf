#pragma once

// The pimbrook-server program: `serve`, `create-school`, `seed` and `keys` on a data folder.

namespace server::cli {

// Runs the command named by the arguments; returns the process exit code.
int run(int argc, char** argv);

// Gives the threads started from now on Qt's own event loop instead of GLib's: the server's threads wake
// often and watch many sockets (every realtime subscriber's), and a turn of GLib's loop costs several
// times more. For a process that runs the server, before its application object; an explicit
// QT_NO_GLIB in the environment is left as it is.
void useQtEventLoop();

} // namespace server::cli
