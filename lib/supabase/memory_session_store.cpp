#include "supabase/memory_session_store.h"

namespace supabase {

QCoro::Task<QByteArray> MemorySessionStore::load() {
    co_return QByteArray(m_blob); // a copy: QCoro 0.8 moves from a non-const lvalue given to co_return
}

QCoro::Task<> MemorySessionStore::save(QByteArray blob) {
    m_blob = std::move(blob);
    co_return;
}

QCoro::Task<> MemorySessionStore::clear() {
    m_blob.clear();
    co_return;
}

} // namespace supabase
