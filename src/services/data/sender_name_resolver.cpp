/*
 * Answers sender names for one page: text looks in this page's results, then the shared cache,
 * else shows the pending text. request starts at most one detached read per unknown sender; read
 * records the name or the failure in m_shown, fills the shared cache when no clear happened
 * meanwhile, and emits nameChanged.
 */
#include "services/data/sender_name_resolver.h"

#include "services/data/sender_name.h"
#include "services/data/sender_name_cache.h"
#include "utils/error_log.h"
#include "utils/run_detached.h"

#include <QDebug>
#include <QPointer>
#include <optional>

using namespace Qt::StringLiterals;

SenderNameResolver::SenderNameResolver(std::shared_ptr<supabase::SupabaseClient> client, QObject* parent)
    : QObject(parent)
    , m_client(std::move(client)) {}

QString SenderNameResolver::text(const QString& senderId) const {
    if (const auto shown = m_shown.constFind(senderId); shown != m_shown.cend()) return *shown;
    return SenderNameCache::instance().find(senderId).value_or(pendingText);
}

void SenderNameResolver::request(const QString& senderId) {
    // m_shown also holds failures, so a failed sender is not read again on this page.
    if (m_shown.contains(senderId) || m_reading.contains(senderId)) return;
    if (SenderNameCache::instance().find(senderId)) return;
    m_reading.insert(senderId);
    runDetached(this, read(senderId));
}

QCoro::Task<> SenderNameResolver::read(QString senderId) {
    // The guard and the copied client let the read outlive the resolver; after the await nothing
    // of this is touched unless self is still alive.
    const QPointer<SenderNameResolver> self(this);
    const std::shared_ptr<supabase::SupabaseClient> client = m_client;
    const quint64 generation = SenderNameCache::instance().generation();
    std::optional<QString> name;
    if (client) {
        try {
            name = co_await fetchSenderName(client, senderId);
        } catch (const std::exception& error) {
            logError(u"Nome mittente non disponibile: "_s, error);
        }
    }
    if (!self) co_return;
    m_reading.remove(senderId);
    if (name) {
        SenderNameCache& cache = SenderNameCache::instance();
        // A changed generation means the cache was cleared while reading: the name is shown here
        // but not cached for the next account.
        if (cache.generation() == generation) cache.insert(senderId, *name);
        m_shown.insert(senderId, *name);
    } else {
        m_shown.insert(senderId, failedText);
    }
    Q_EMIT nameChanged(senderId);
}
