#pragma once

// A subscriber's access context kept between deliveries, so that each change costs only the
// row check. The context is built from rows of the tables AccessPolicy::readsTable names; the
// owner counts the writes to them (`generation`) and a context built at another count is
// rebuilt before it decides anything. Only reads are ever answered from a kept context.

#include "access/access_policy.h"

#include <memory>

namespace server {

class KeptAccess {
public:
    // Whether `caller` may read `row` of `table`. `keep` false (writes not yet committed are
    // visible) uses a context built for this call alone and leaves the kept one alone.
    bool canRead(RowStore& store, const Caller& caller, quint64 generation, bool keep, const QString& table,
                 const QJsonObject& row);
    // Forgets the context (the subscriber's token changed).
    void clear() { m_policy.reset(); }
    bool holdsContext() const { return m_policy != nullptr; }

private:
    // Shared so that the channel holding it stays copyable; copies only ever replace each other.
    std::shared_ptr<AccessPolicy> m_policy;
    Caller::Role m_role = Caller::Role::Anon;
    QString m_userId;
    quint64 m_generation = 0;
};

} // namespace server
