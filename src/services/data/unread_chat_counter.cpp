#include "services/data/unread_chat_counter.h"

#include "services/data/chat_message_stream.h"
#include "services/data/supabase_data_service.h"
#include "supabase/realtime_change.h"
#include "supabase/realtime_channel.h"
#include "supabase/realtime_client.h"
#include "supabase/supabase_error.h"

using namespace Qt::StringLiterals;

UnreadChatCounter::UnreadChatCounter(supabase::RealtimeClient& realtime, QString schoolId, QString userId,
                                     QObject* parent)
    : QObject(parent)
    , m_realtime(&realtime)
    , m_schoolId(std::move(schoolId))
    , m_userId(std::move(userId)) {
    m_channel = realtime.channel(realtime.uniqueChannelName(u"public:chat_messages"_s));
    supabase::PostgresBinding binding;
    binding.table = u"chat_messages"_s;
    binding.filter = u"school_id=eq."_s + m_schoolId;
    m_channel->onPostgresChanges(binding);
    connect(m_channel, &supabase::RealtimeChannel::statusChanged, this, &UnreadChatCounter::onStatus);
    connect(m_channel, &supabase::RealtimeChannel::changeReceived, this,
            [this](int, const supabase::RealtimeChange& change) { onChange(change); });
    m_channel->subscribe();
}

UnreadChatCounter::~UnreadChatCounter() {
    supabase::RealtimeChannel* channel = m_channel.data();
    if (!channel) return;
    channel->disconnect(this);
    if (m_realtime) m_realtime->removeChannel(channel);
}

void UnreadChatCounter::onStatus(supabase::ChannelStatus status, const QString& message) {
    switch (status) {
    case supabase::ChannelStatus::Subscribed:
        recount();
        return;
    case supabase::ChannelStatus::ChannelError:
        Q_EMIT errorOccurred(std::make_exception_ptr(supabase::RealtimeError(u"CHANNEL_ERROR"_s, message)));
        return;
    case supabase::ChannelStatus::TimedOut:
        Q_EMIT errorOccurred(std::make_exception_ptr(supabase::RealtimeError(u"TIMED_OUT"_s, message)));
        return;
    case supabase::ChannelStatus::Closed:
        Q_EMIT errorOccurred(std::make_exception_ptr(
            supabase::RealtimeError(u"CLOSED"_s, message.isEmpty() ? u"The channel was closed"_s : message)));
        return;
    }
}

void UnreadChatCounter::onChange(const supabase::RealtimeChange& change) {
    if (m_counting || change.type != supabase::RealtimeChange::Type::Insert) {
        // The backend's count may or may not hold it: counted again, after the one running.
        if (m_counting)
            m_countAgain = true;
        else
            recount();
        return;
    }
    try {
        const auto key = services::unreadChatKey(change.record, m_userId);
        if (!key) return;
        ++m_counts[*key];
    } catch (...) {
        Q_EMIT errorOccurred(std::current_exception());
        return;
    }
    Q_EMIT countsChanged(m_counts);
}

QCoro::Task<> UnreadChatCounter::recount() {
    if (!m_realtime) co_return;
    if (m_counting) {
        m_countAgain = true;
        co_return;
    }
    m_counting = true;
    const QPointer<UnreadChatCounter> self(this);
    do {
        m_countAgain = false;
        if (!m_realtime) {
            m_counting = false;
            co_return;
        }
        QMap<QString, int> counts;
        std::exception_ptr failure;
        try {
            const SupabaseDataService service(m_realtime->supabase());
            counts = co_await service.getUnreadChatCounts(m_schoolId);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self) co_return;
        if (failure) {
            m_counting = false;
            Q_EMIT errorOccurred(failure);
            co_return;
        }
        if (m_countAgain) continue;
        m_counts = counts;
        m_counting = false;
        Q_EMIT countsChanged(m_counts);
    } while (m_counting);
}
