#pragma once

// Keeps the session in the operating system's credential store: it holds a
// long-lived refresh token, so it never goes to a plain file.

#include "supabase/session_store.h"

#include <QString>

namespace supabase {

class KeychainSessionStore : public SessionStore {
public:
    explicit KeychainSessionStore(QString service = QStringLiteral("pimbrook"),
                                  QString key = QStringLiteral("supabase.session"));

    QCoro::Task<QByteArray> load() override;
    QCoro::Task<> save(QByteArray blob) override;
    QCoro::Task<> clear() override;

private:
    QString m_service;
    QString m_key;
};

} // namespace supabase
