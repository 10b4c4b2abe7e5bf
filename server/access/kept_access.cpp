#include "access/kept_access.h"

namespace server {

bool KeptAccess::canRead(RowStore& store, const Caller& caller, quint64 generation, bool keep,
                         const QString& table, const QJsonObject& row) {
    if (!keep) {
        AccessPolicy fresh(store, caller);
        return fresh.canReadWhole(table, row);
    }
    // The caller is compared too, so a context never answers for anyone but whom it was built for.
    if (!m_policy || m_generation != generation || m_role != caller.role || m_userId != caller.userId) {
        m_policy.reset();
        m_policy = std::make_shared<AccessPolicy>(store, caller);
        m_role = caller.role;
        m_userId = caller.userId;
        m_generation = generation;
    }
    try {
        return m_policy->canReadWhole(table, row);
    } catch (...) {
        // A set that failed half-way through loading must not be kept.
        m_policy.reset();
        throw;
    }
}

} // namespace server
