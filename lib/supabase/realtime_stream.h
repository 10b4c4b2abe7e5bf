#pragma once

// A live list of one table's rows that match one equality filter (and, optionally, a narrower
// condition the select and the changes both apply), kept by primary key:
// the channel is joined, and every time it is subscribed (the first time and after each
// reconnect) the rows are selected again; changes that arrive while the select runs
// wait for it and are then applied in order. Every change emits the whole list again.
//
// Errors are reported without ending the stream (it rejoins), except a failed first
// select, and a channel the server closed, which end it (closed()). Deleting the stream,
// or cancel(), leaves the channel. Made by RealtimeClient::stream().

#include "supabase/realtime_row_list.h"
#include "supabase/supabase_error.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <exception>
#include <functional>
#include <optional>

namespace supabase {

class QueryBuilder;
class RealtimeChannel;
class RealtimeClient;
enum class ChannelStatus;

struct StreamSpec {
    QString table;
    QStringList primaryKey;
    QString eqColumn;
    QString eqValue;
    std::optional<StreamOrder> order;
    std::optional<int> limit;
    // A narrower list than the equality filter gives: `narrow` adds its filters to every select, and
    // `keeps` says the same of one row, so an inserted or updated row it refuses leaves the list. Both
    // or neither.
    std::function<void(QueryBuilder&)> narrow = {};
    std::function<bool(const QJsonObject&)> keeps = {};
};

class RealtimeStream : public QObject {
    Q_OBJECT

public:
    RealtimeStream(RealtimeClient& realtime, StreamSpec spec, QObject* parent = nullptr);
    ~RealtimeStream() override;

    const StreamSpec& spec() const { return m_spec; }
    // False once cancelled or ended.
    bool isActive() const { return m_active; }
    // The list last emitted (empty before the first).
    const QJsonArray& currentRows() const { return m_current; }
    bool hasRows() const { return m_hasRows; }
    // The last error reported, of its own type (PostgrestError, NetworkError, RealtimeError…).
    std::exception_ptr lastError() const { return m_lastError; }
    RealtimeChannel* channel() const { return m_channel; }

    // Leaves the channel; nothing is emitted afterwards.
    void cancel();

Q_SIGNALS:
    void rowsChanged(const QJsonArray& rows);
    void errorOccurred(const supabase::Error& error);
    // The stream ended by itself (failed first select, channel closed by the server).
    void closed();

private:
    void onStatus(ChannelStatus status, const QString& message);
    void onChange(const RealtimeChange& change);
    QCoro::Task<> reload();
    void emitRows();
    void report(std::exception_ptr error);
    void end();

    QPointer<RealtimeClient> m_realtime;
    QPointer<RealtimeChannel> m_channel;
    StreamSpec m_spec;
    RealtimeRowList m_rows;
    QList<RealtimeChange> m_queued; // arrived while a select runs
    QJsonArray m_current;
    std::exception_ptr m_lastError;
    quint64 m_generation = 0; // of the latest select
    bool m_loading = false;
    bool m_hasRows = false;
    bool m_active = true;
};

} // namespace supabase
