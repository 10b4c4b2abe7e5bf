#pragma once

// Where the client keeps its session between runs: one opaque JSON blob.

#include <QByteArray>
#include <QCoroTask>

namespace supabase {

class SessionStore {
public:
    virtual ~SessionStore() = default;

    // The stored blob, empty when there is none or it cannot be read.
    virtual QCoro::Task<QByteArray> load() = 0;
    virtual QCoro::Task<> save(QByteArray blob) = 0;
    virtual QCoro::Task<> clear() = 0;
};

} // namespace supabase
