#pragma once

// The write-ahead log's writes of one commit reach the file in one system call. SQLite writes
// every frame of a commit as two writes (its header, then its page), and at a few pages per
// commit those calls were a large share of a write's cost. A thin layer over the default file
// system of SQLite gathers a log file's consecutive writes and hands them to the file as soon as
// the commit's last frame is in, before SQLite publishes the commit to readers; anything else done
// with the file (a read, its size, a sync, a truncation, closing it) first writes what is held.
// Nothing acknowledged waits in memory: a commit returns once its frames are with the system.

namespace server {

// Makes the layer SQLite's default file system for this process (once; later calls do nothing).
void installWalWriteBuffer();

} // namespace server
