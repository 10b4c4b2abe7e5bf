/*
 * Runs one live table stream. The constructor makes a uniquely named channel with one
 * postgres_changes binding, filtered by eq when one is set, and every Subscribed status starts a
 * full select through reload(). Changes that arrive while a select runs are queued and replayed
 * onto its result. Otherwise they go straight to the row list, and rowsChanged fires only when the
 * list changed. m_generation makes a running select's result be dropped once a newer reload starts
 * or the stream ends, and m_active stops every handler after end().
 */
#include "supabase/realtime_stream.h"

#include "supabase/query_builder.h"
#include "supabase/realtime_channel.h"
#include "supabase/realtime_client.h"
#include "supabase/supabase_client.h"

using namespace Qt::StringLiterals;

namespace supabase {

namespace {

// A change as the narrowed list sees it: a row that no longer belongs to it goes as if deleted.
RealtimeChange narrowed(const RealtimeChange& change, const StreamSpec& spec) {
    // The change passes unchanged when there is no keeps predicate, when it is a delete, or when
    // the new record is kept.
    if (!spec.keeps || change.type == RealtimeChange::Type::Delete || spec.keeps(change.record))
        return change;
    // An update that moves a row out of the narrowed set becomes a delete whose old record is the
    // new one, so apply() removes the row by its key.
    RealtimeChange gone = change;
    gone.type = RealtimeChange::Type::Delete;
    gone.oldRecord = change.record;
    gone.record = {};
    return gone;
}

} // namespace

RealtimeStream::RealtimeStream(RealtimeClient& realtime, StreamSpec spec, QObject* parent)
    : QObject(parent)
    , m_realtime(&realtime)
    , m_spec(std::move(spec))
    , m_rows(m_spec.primaryKey) {
    // A per-client counter gives each stream its own topic, even when several streams watch one
    // table.
    m_channel = realtime.channel(realtime.uniqueChannelName(u"public:"_s + m_spec.table));
    PostgresBinding binding;
    binding.table = m_spec.table;
    // For example, eqColumn school_id with value S1 gives "school_id=eq.S1". The binding's default
    // event "*" takes inserts, updates and deletes alike.
    if (!m_spec.eqColumn.isEmpty()) binding.filter = m_spec.eqColumn + u"=eq."_s + m_spec.eqValue;
    m_channel->onPostgresChanges(binding);
    connect(m_channel, &RealtimeChannel::statusChanged, this, &RealtimeStream::onStatus);
    connect(m_channel, &RealtimeChannel::changeReceived, this,
            [this](int, const RealtimeChange& change) { onChange(change); });
    // The client went away with its channels: nothing more will arrive.
    connect(m_channel, &QObject::destroyed, this, [this] {
        m_active = false;
        // Raising the generation makes a running select drop its result.
        ++m_generation;
    });
    m_channel->subscribe();
}

RealtimeStream::~RealtimeStream() {
    cancel();
}

void RealtimeStream::cancel() {
    if (m_channel) m_channel->disconnect(this);
    end();
}

void RealtimeStream::end() {
    m_active = false;
    ++m_generation; // a select still running is not applied
    m_loading = false;
    m_queued.clear();
    // m_channel is cleared before removeChannel() runs, so any re-entry finds no channel.
    RealtimeChannel* channel = m_channel.data();
    m_channel = nullptr;
    if (channel) {
        channel->disconnect(this);
        if (m_realtime) m_realtime->removeChannel(channel);
    }
}

void RealtimeStream::onStatus(ChannelStatus status, const QString& message) {
    if (!m_active) return;
    switch (status) {
    case ChannelStatus::Subscribed:
        // Every Subscribed status, including a rejoin after a reconnect, reloads the rows, because
        // changes sent while unjoined are not received.
        reload();
        break;
    case ChannelStatus::ChannelError:
        report(std::make_exception_ptr(RealtimeError(u"CHANNEL_ERROR"_s, message)));
        break;
    case ChannelStatus::TimedOut:
        report(std::make_exception_ptr(RealtimeError(u"TIMED_OUT"_s, message)));
        break;
    case ChannelStatus::Closed: {
        // Handlers of errorOccurred may delete the stream, so self is checked before any member is
        // touched.
        QPointer<RealtimeStream> self(this);
        report(std::make_exception_ptr(
            RealtimeError(u"CLOSED"_s, message.isEmpty() ? u"The channel was closed"_s : message)));
        if (!self) return;
        end();
        Q_EMIT closed();
        break;
    }
    }
}

void RealtimeStream::onChange(const RealtimeChange& change) {
    if (!m_active) return;
    const RealtimeChange seen = narrowed(change, m_spec);
    if (m_loading) {
        // Queued changes are already narrowed.
        m_queued.append(seen);
        return;
    }
    if (m_rows.apply(seen)) emitRows();
}

QCoro::Task<> RealtimeStream::reload() {
    if (!m_realtime) co_return;
    // A later reload or end() raises the generation, so a stale result is dropped at the check
    // after the await.
    const quint64 generation = ++m_generation;
    m_loading = true;
    // Changes queued before this select are covered by its result.
    m_queued.clear(); // the select sees at least what these changes did

    QueryBuilder query = m_realtime->supabase().from(m_spec.table).select(u"*"_s);
    if (!m_spec.eqColumn.isEmpty()) query.eq(m_spec.eqColumn, m_spec.eqValue);
    // narrow shapes only the select, and keeps shapes only the changes. Order and limit also go to
    // the server, so the loaded rows match what view() keeps.
    if (m_spec.narrow) m_spec.narrow(query);
    if (m_spec.order) query.order(m_spec.order->column, m_spec.order->ascending, m_spec.order->nullsFirst);
    if (m_spec.limit) query.limit(*m_spec.limit);

    QPointer<RealtimeStream> self(this);
    QJsonValue rows;
    std::exception_ptr error;
    try {
        rows = co_await query.execute();
    } catch (...) {
        error = std::current_exception();
    }
    if (!self || generation != m_generation || !m_active) co_return;
    m_loading = false;

    if (error) {
        // first is true when no rows have ever been emitted.
        const bool first = !m_hasRows;
        const QList<RealtimeChange> queued = std::exchange(m_queued, {});
        report(error);
        if (!self) co_return;
        // If the first load fails, there is no list to keep, so the stream ends.
        if (first) {
            end();
            Q_EMIT closed();
            co_return;
        }
        // The list from before stays; what arrived meanwhile still applies to it.
        bool changed = false;
        for (const RealtimeChange& change : queued)
            changed = m_rows.apply(change) || changed;
        if (changed) emitRows();
        co_return;
    }

    // Replaying the queued changes onto the fresh rows is harmless even when the select already
    // contains them, because apply() matches by key. Rows are emitted even if nothing changed, so
    // the first load always emits.
    m_rows.reset(rows.toArray());
    for (const RealtimeChange& change : std::as_const(m_queued))
        m_rows.apply(change);
    m_queued.clear();
    emitRows();
}

void RealtimeStream::emitRows() {
    // Setting m_hasRows here makes later load failures keep the existing list instead of ending
    // the stream.
    m_current = m_rows.view(m_spec.order, m_spec.limit);
    m_hasRows = true;
    Q_EMIT rowsChanged(m_current);
}

void RealtimeStream::report(std::exception_ptr error) {
    m_lastError = error;
    try {
        // An Error is emitted as it is; any other std::exception is wrapped as a RealtimeError
        // with code "error".
        std::rethrow_exception(error);
    } catch (const Error& failure) {
        Q_EMIT errorOccurred(failure);
    } catch (const std::exception& failure) {
        Q_EMIT errorOccurred(RealtimeError(u"error"_s, QString::fromUtf8(failure.what())));
    }
}

} // namespace supabase
