#pragma once

// What one client may cost the HTTP listener: the size and time allowed for a request's
// headers, how long an unused keep-alive connection stays open, how many connections one
// address may hold, and the largest websocket message; how many TLS handshakes may be under way; how many
// threads the connections live on, and how long those threads stay awake after work.

#include "http/tls_listener.h"

#include <QtGlobal>

namespace server {

struct HttpLimits {
    qint64 maxHeaderBytes = 64 * 1024;
    int headerTimeoutMs = 10000; // for the headers to arrive; also the longest pause inside a body
    int idleTimeoutMs = 60000;   // a keep-alive connection waiting for its next request
    int maxConnectionsPerAddress = 128;
    qint64 maxWebSocketMessageBytes = 1024 * 1024;
    int ioThreads = 0;        // threads that read and write the clients' sockets, 0 = the listener's own
    int wakeWindowMicros = 0; // how long a thread keeps polling after work (WakeWindow), 0 = never
    TlsHandshakeLimits tlsHandshakes;
};

} // namespace server
