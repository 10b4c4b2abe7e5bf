#pragma once

// The process-wide backend client. The application makes one from the ".env" values at start and puts
// it into the container (see services/providers/providers.h); tests make one pointed at their in-process
// server.

#include <QHash>
#include <QString>
#include <QUrl>
#include <memory>

namespace supabase {
class SessionStore;
class SupabaseClient;
} // namespace supabase

// A client that owns its session store (the client itself only borrows it).
std::shared_ptr<supabase::SupabaseClient> createSupabaseClient(QUrl url, QString anonKey,
                                                               std::unique_ptr<supabase::SessionStore> store);

// From the ".env" values "SUPABASE_URL" and "SUPABASE_ANON_KEY", with the session kept in the operating
// system's credential store. Throws std::runtime_error naming the key that is missing or empty.
std::shared_ptr<supabase::SupabaseClient> createSupabaseClientFromEnv(const QHash<QString, QString>& env);
