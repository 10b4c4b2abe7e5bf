#pragma once

// Attempts allowed per key (an address, an e-mail): `capacity` at once, given back evenly
// over `windowSecs`, the way the hosted auth server limits sign-ins. Keys that have their
// whole allowance again are forgotten, so many keys cost memory only for a window.

#include <QElapsedTimer>
#include <QHash>
#include <QString>

namespace server {

class RateLimiter {
public:
    // `capacity` 0 lets everything through.
    RateLimiter(int capacity, int windowSecs);

    // Whether `key` has an attempt left.
    bool available(const QString& key);
    // Uses one attempt of `key` (call after available()).
    void take(const QString& key);
    // Returns an attempt that turned out not to count.
    void giveBack(const QString& key);
    // Seconds until `key` has an attempt again (0 when it has one).
    int secondsUntilAvailable(const QString& key);

private:
    struct Bucket {
        double tokens = 0;
        qint64 atMs = 0;
    };
    Bucket& refreshed(const QString& key);
    void forgetFullBuckets();

    int m_capacity;
    double m_perMs; // tokens given back per millisecond
    QElapsedTimer m_clock;
    qint64 m_lastSweepMs = 0;
    QHash<QString, Bucket> m_buckets;
};

} // namespace server
