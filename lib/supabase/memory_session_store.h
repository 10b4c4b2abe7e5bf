#pragma once

// A session store that lives as long as the process (tests, demo runs).

#include "supabase/session_store.h"

namespace supabase {

class MemorySessionStore : public SessionStore {
public:
    MemorySessionStore() = default;
    explicit MemorySessionStore(QByteArray blob)
        : m_blob(std::move(blob)) {}

    QCoro::Task<QByteArray> load() override;
    QCoro::Task<> save(QByteArray blob) override;
    QCoro::Task<> clear() override;

    const QByteArray& blob() const { return m_blob; }
    void setBlob(QByteArray blob) { m_blob = std::move(blob); }

private:
    QByteArray m_blob;
};

} // namespace supabase
