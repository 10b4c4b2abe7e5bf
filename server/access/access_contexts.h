#pragma once

// Access contexts kept from one request to the next, one per caller, so that a request costs its
// row checks and not a new look-up of the caller's profile, children and classes each time. A
// context holds rows of the tables AccessPolicy::readTables names, some read inside a transaction
// not yet committed; all of them are dropped as soon as any such row may have changed: a row of
// those tables changed on this connection (the connection must watch them), a rollback (rows a
// context saw may be gone), or a commit by any other connection.

#include "access/access_policy.h"
#include "core/database.h"

#include <QHash>
#include <memory>

namespace server {

class AccessContexts {
public:
    // The caller's context, built now or kept from an earlier request while still valid. Shared, so
    // that it outlives a drop that happens while the request still uses it.
    std::shared_ptr<AccessPolicy> policyFor(Database& db, RowStore& store, const Caller& caller);
    // Drops the caller's context after a request of theirs failed: whatever it was reading when the
    // failure came (a read cut short by its time budget, say) is not to be trusted by the next request.
    void forget(const Caller& caller);

private:
    static QString keyOf(const Caller& caller);

    struct Stamp {
        quint64 changes = 0;
        quint64 rollbacks = 0;
        qint64 othersVersion = -1;
        bool operator==(const Stamp&) const = default;
    };

    // Callers met since the last drop; more than this (a crowd of one-off callers) starts afresh.
    static constexpr qsizetype kMaxCallers = 256;
    QHash<QString, std::shared_ptr<AccessPolicy>> m_policies;
    Stamp m_stamp;
};

} // namespace server
