/*
 * Builds the shared backend client and checks the ".env" settings before one is made.
 * createSupabaseClientFromEnv reads the values and rejects bad ones through
 * backendSettingsProblem. It then installs the certificate trust for the whole process and hands
 * the session store to createSupabaseClient. That function packs the client and the store into one
 * shared holder, so the store lives as long as any copy of the returned pointer.
 */
#include "services/platform/backend_client.h"

#include "supabase/keychain_session_store.h"
#include "supabase/supabase_client.h"
#include "supabase/tls_trust.h"

#include <QHostAddress>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// Destroyed client first, store second: the client may still touch the store while it goes.
struct ClientWithStore {
    std::unique_ptr<supabase::SessionStore> store;
    std::unique_ptr<supabase::SupabaseClient> client;

    // This runs before any member is destroyed, so the client goes first whatever order the fields
    // are declared in.
    ~ClientWithStore() { client.reset(); }
};

// Whitespace alone counts as missing: "  " trims to empty and throws, naming the key.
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
    // Aliasing constructor: the returned pointer points at the client but shares ownership of the
    // whole holder, so the store is freed only with the last copy.
    return std::shared_ptr<supabase::SupabaseClient>(std::move(holder), client);
}

QString backendSettingsProblem(const QHash<QString, QString>& env) {
    const QUrl url(env.value(u"SUPABASE_URL"_s).trimmed());
    if (!url.isValid() || (url.scheme() != u"http"_s && url.scheme() != u"https"_s) || url.host().isEmpty())
        return u"SUPABASE_URL non è un indirizzo http:// o https:// valido."_s;
    const QHostAddress address(url.host());
    const bool thisComputer = url.host().compare(u"localhost"_s, Qt::CaseInsensitive) == 0 ||
                              (!address.isNull() && address.isLoopback());
    if (url.scheme() == u"http"_s && !thisComputer)
        return u"SUPABASE_URL usa http:// verso un altro computer: password e dati dei bambini viaggerebbero "
               u"in "
               "chiaro. Usa l'indirizzo https:// che stampa \"pimbrook-server keys --url\" sul computer "
               "della "
               "scuola."_s;
    try {
        // The object is built only to see whether it throws std::invalid_argument and is discarded
        // at once; the real trust is built later in createSupabaseClientFromEnv.
        supabase::TlsTrust(env.value(u"SUPABASE_CERT_SHA256"_s));
    } catch (const std::invalid_argument&) {
        return u"SUPABASE_CERT_SHA256 non è un'impronta SHA-256 valida (64 cifre esadecimali, come la stampa "
               "\"pimbrook-server keys --url\")."_s;
    }
    return {};
}

std::shared_ptr<supabase::SupabaseClient>
createSupabaseClientFromEnv(const QHash<QString, QString>& env,
                            std::unique_ptr<supabase::SessionStore> store) {
    // The URL's presence is checked first, so a missing key throws "missing SUPABASE_URL in .env"
    // rather than the invalid-address message.
    const QUrl url(requiredValue(env, u"SUPABASE_URL"_s));
    if (const QString problem = backendSettingsProblem(env); !problem.isEmpty())
        throw std::runtime_error(problem.toStdString());
    // Built again here because backendSettingsProblem discarded its own copy after validating it.
    const supabase::TlsTrust trust(env.value(u"SUPABASE_CERT_SHA256"_s));
    // The client's calls, and the pictures and logos fetched outside it, trust the same certificate.
    supabase::TlsTrust::setApplication(trust);
    // When the caller gives no store, the session goes to the operating system's credential store.
    if (!store) store = std::make_unique<supabase::KeychainSessionStore>();
    auto client = createSupabaseClient(url, requiredValue(env, u"SUPABASE_ANON_KEY"_s), std::move(store));
    return client;
}
