#include "access/access_contexts.h"

namespace server {

std::shared_ptr<AccessPolicy> AccessContexts::policyFor(Database& db, RowStore& store, const Caller& caller) {
    const Stamp now{db.watchedChanges(), db.rollbacks(), db.othersVersion()};
    if (!(now == m_stamp) || m_policies.size() >= kMaxCallers) {
        m_policies.clear();
        m_stamp = now;
    }
    std::shared_ptr<AccessPolicy>& kept = m_policies[keyOf(caller)];
    if (!kept) kept = std::make_shared<AccessPolicy>(store, caller);
    return kept;
}

void AccessContexts::forget(const Caller& caller) {
    m_policies.remove(keyOf(caller));
}

QString AccessContexts::keyOf(const Caller& caller) {
    // The role is part of the key: a service call and a user's never share a context.
    return QString::number(int(caller.role)) + u':' + caller.userId;
}

} // namespace server
