#include "services/platform/backend_client.h"

#include "supabase/keychain_session_store.h"
#include "supabase/supabase_client.h"

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// Destroyed client first, store second: the client may still touch the store while it goes.
struct ClientWithStore {
    std::unique_ptr<supabase::SessionStore> store;
    std::unique_ptr<supabase::SupabaseClient> client;

    ~ClientWithStore() { client.reset(); }
};

QString requiredValue(const QHash<QString, QString>& env, const QString& key) {
    const QString value = env.value(key).trimmed();
    if (value.isEmpty()) throw std::runtime_error((u"missing "_s + key + u" in .env"_s).toStdString());
    return value;
}

} // namespace

std::shared_ptr<supabase::SupabaseClient>
createSupabaseClient(QUrl url, QString anonKey, std::unique_ptr<supabase::SessionStore> store) {
    auto holder = std::make_shared<ClientWithStore>();
    holder->store = std::move(store);
    holder->client =
        std::make_unique<supabase::SupabaseClient>(std::move(url), std::move(anonKey), *holder->store);
    supabase::SupabaseClient* client = holder->client.get();
    return std::shared_ptr<supabase::SupabaseClient>(std::move(holder), client);
}

std::shared_ptr<supabase::SupabaseClient> createSupabaseClientFromEnv(const QHash<QString, QString>& env) {
    const QUrl url(requiredValue(env, u"SUPABASE_URL"_s));
    if (!url.isValid() || url.scheme().isEmpty()) throw std::runtime_error("SUPABASE_URL is not an address");
    return createSupabaseClient(url, requiredValue(env, u"SUPABASE_ANON_KEY"_s),
                                std::make_unique<supabase::KeychainSessionStore>());
}
