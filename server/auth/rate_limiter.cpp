/*
 * Token-bucket limiter: each key's bucket refills lazily from a monotonic clock whenever it is
 * touched. Full buckets are dropped from time to time, since a missing key is created full.
 */
#include "auth/rate_limiter.h"

#include <cmath>

namespace server {

RateLimiter::RateLimiter(int capacity, int windowSecs)
    : m_capacity(qMax(0, capacity))
    , m_perMs(m_capacity > 0 ? double(m_capacity) / (qMax(1, windowSecs) * 1000.0) : 0.0) {
    m_clock.start();
}

RateLimiter::Bucket& RateLimiter::refreshed(const QString& key) {
    const qint64 now = m_clock.elapsed();
    // The sweep runs about as often as a bucket takes to fill, so forgotten keys stay few.
    if (now - m_lastSweepMs > qint64(1.0 / m_perMs)) {
        m_lastSweepMs = now;
        forgetFullBuckets();
    }
    auto it = m_buckets.find(key);
    if (it == m_buckets.end()) it = m_buckets.insert(key, Bucket{double(m_capacity), now});
    Bucket& bucket = it.value();
    bucket.tokens = qMin(double(m_capacity), bucket.tokens + double(now - bucket.atMs) * m_perMs);
    bucket.atMs = now;
    return bucket;
}

void RateLimiter::forgetFullBuckets() {
    const qint64 now = m_clock.elapsed();
    for (auto it = m_buckets.begin(); it != m_buckets.end();) {
        if (it->tokens + double(now - it->atMs) * m_perMs >= m_capacity)
            it = m_buckets.erase(it);
        else
            ++it;
    }
}

bool RateLimiter::available(const QString& key) {
    return m_capacity == 0 || refreshed(key).tokens >= 1.0;
}

void RateLimiter::take(const QString& key) {
    if (m_capacity == 0) return;
    Bucket& bucket = refreshed(key);
    bucket.tokens = qMax(0.0, bucket.tokens - 1.0);
}

void RateLimiter::giveBack(const QString& key) {
    if (m_capacity == 0) return;
    Bucket& bucket = refreshed(key);
    bucket.tokens = qMin(double(m_capacity), bucket.tokens + 1.0);
}

int RateLimiter::secondsUntilAvailable(const QString& key) {
    if (m_capacity == 0) return 0;
    const double missing = 1.0 - refreshed(key).tokens;
    // E.g. 0.4 tokens at 0.0001 per ms: the missing 0.6 takes 6000 ms, so the answer is 6 seconds.
    return missing <= 0 ? 0 : int(std::ceil(missing / m_perMs / 1000.0));
}

} // namespace server
