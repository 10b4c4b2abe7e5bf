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

// What is wrong with the ".env" backend settings, in Italian, or empty: SUPABASE_URL not an http(s) address,
// plain http:// to another computer, SUPABASE_CERT_SHA256 not a SHA-256 fingerprint.
QString backendSettingsProblem(const QHash<QString, QString>& env);

// From the ".env" values "SUPABASE_URL", "SUPABASE_ANON_KEY" and, for a school server with its own
// certificate, "SUPABASE_CERT_SHA256" (the certificate's fingerprint, trusted beside the system's), with the
// session kept in the operating system's credential store. Throws std::runtime_error naming the key that is
// missing or empty, or saying what backendSettingsProblem() says. `store`: where the session is kept instead
// (tests).
std::shared_ptr<supabase::SupabaseClient>
createSupabaseClientFromEnv(const QHash<QString, QString>& env,
                            std::unique_ptr<supabase::SessionStore> store = {});
