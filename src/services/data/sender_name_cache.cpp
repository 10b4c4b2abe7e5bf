/*
 * Keeps one process-wide map from sender id to display name. A generation counter that clear
 * raises lets reads started earlier tell that their answer is stale. clearOnAccountChange ties
 * clear to each watched client's sign-ins and sign-outs.
 */
#include "services/data/sender_name_cache.h"

#include "supabase/auth_client.h"

SenderNameCache& SenderNameCache::instance() {
    // Never destroyed: pages may still look names up while the process shuts down.
    static auto* cache = new SenderNameCache;
    return *cache;
}

std::optional<QString> SenderNameCache::find(const QString& senderId) const {
    const auto it = m_names.constFind(senderId);
    if (it == m_names.cend()) return std::nullopt;
    return *it;
}

void SenderNameCache::insert(const QString& senderId, const QString& name) {
    m_names.insert(senderId, name);
}

void SenderNameCache::clear() {
    m_names.clear();
    ++m_generation;
}

void SenderNameCache::clearOnAccountChange(supabase::AuthClient& auth) {
    // Entries whose client was destroyed are dropped first, so the list never keeps dead pointers.
    m_watched.removeAll(QPointer<supabase::AuthClient>());
    if (m_watched.contains(&auth)) return;
    m_watched.append(&auth);
    connect(&auth, &supabase::AuthClient::authStateChanged, this, [this](supabase::AuthEvent event) {
        if (event == supabase::AuthEvent::SignedOut || event == supabase::AuthEvent::SignedIn) clear();
    });
}
