#pragma once

#include "http/tls_listener.h"
#include "rest/query_limits.h"
#include "storage/bucket_rules.h"

#include <QtGlobal>

namespace server {

// A data API, procedure or function request body this large is a "large write" (see minFreeBytes).
constexpr qint64 kLargeWriteBytes = 64 * 1024;

struct ServerSettings {
    int maxRows = 0;                            // data API row cap, 0 = none
    qint64 maxObjectBytes = 50LL * 1024 * 1024; // largest storage object
    // The largest object of each bucket, within maxObjectBytes (defaults in storage/bucket_rules).
    QHash<QString, qint64> maxObjectBytesPerBucket = bucket_rules::defaultMaxObjectBytes();
    qint64 schoolQuotaBytes = 20LL << 30; // all stored objects of one school, 0 = no bound
    // All stored objects of one family account (PARENT, DELEGATE), 0 = no bound; families together also
    // leave the last tenth of the school's quota to the staff.
    qint64 familyShareBytes = 1LL << 30;
    // Objects no row names are removed once their last version is this old, checked this often.
    int unnamedObjectAgeSecs = 24 * 3600;
    int objectSweepIntervalSecs = 3600;
    // Below this much free space on the data folder's disk, uploads and data writes of over
    // kLargeWriteBytes are refused (507); sign-in, sign-out, deletes and small writes still go. 0 = never.
    qint64 minFreeBytes = 1LL << 30;
    qint64 spaceReserveBytes = 32LL << 20;    // held back while there is room, given up on a full disk
    qint64 maxBodyBytes = 10LL * 1024 * 1024; // largest request body outside storage uploads
    int accessTokenLifetimeSecs = 3600;       // below a day: ended sessions are remembered that long
    // A refresh token unused this long is refused: a device nobody opened for a month (lost, stolen,
    // handed on) signs in again.
    qint64 refreshTokenLifetimeSecs = 30LL * 24 * 3600;
    bool logRequests = true; // one line per request on stderr

    // Data API query limits (query length, nesting, conditions, list values, order terms, select width,
    // embeddings): a query beyond them is refused with 400 PGRST100. Defaults in rest/query_limits.h.
    QueryLimits queryLimits;

    // What one client may cost: connections, sign-in attempts, websocket messages; and the
    // threads that answer data reads away from the event loop.
    qint64 maxHeaderBytes = 64 * 1024;             // request line and headers
    int headerTimeoutMs = 10000;                   // for headers to arrive; longest pause inside a body
    int idleTimeoutMs = 60000;                     // a keep-alive connection without a request
    int maxConnectionsPerAddress = 128;            // websockets included
    qint64 maxWebSocketMessageBytes = 1024 * 1024; // larger messages close the socket (1009)
    int signInAttemptsPerAddress = 30;             // unsuccessful password sign-ins per window, 0 = no cap
    int signInAttemptsPerEmail = 10;               // the same, per e-mail signed in to
    int publicSignUpsPerAddress = 10;              // family sign-ups without a session per window
    // TLS handshakes: a few seconds each, at most 8 under way per address and 256 in all (more wait their
    // turn); sockets not yet through at most 128 per address and 1,024 in all, the silent ones giving way,
    // so that sockets kept open and silent never hold up a new client.
    TlsHandshakeLimits tlsHandshakes;
    int rateLimitWindowSecs = 300;
    int readWorkers = 4; // data reads answered off the event loop, 0 = on it
    // How long a short read may hold the event loop or an I/O thread before it is cut short and
    // handed to the read workers instead.
    int inlineReadMicros = 1000;
    // Threads that read requests and write answers, and answer short data reads from connections of
    // their own, 0 = the event loop does it all. A write then crosses to the event loop and back (on
    // loopback, 8 writers at once gain 12-18 % rows per second: the event loop keeps only the services).
    int ioThreads = 2;
    // How long the event loop and the I/O threads keep polling after work instead of sleeping: each hop
    // of a request between threads then skips a wake-up (on loopback, 8 writers at once gain 20-30 % rows
    // per second; a server without requests sleeps as before). Only on a machine with at least twice as
    // many cores as polling threads: on fewer, polling takes the cores the work needs. 0 = always sleep.
    int wakeWindowMicros = 1000;
};

} // namespace server
