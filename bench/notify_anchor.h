#pragma once

// The anchor realtime delivery is compared with: PostgreSQL's LISTEN/NOTIFY on a throwaway cluster
// (postgres_anchor.h), its commits not waiting for the disk as the server's do not. A trigger sends each
// inserted chat message to every listening connection, as a database that publishes its own changes does,
// in the message the server sends its subscribers (the change with its table's columns, in a Phoenix
// message), built once per change as the server builds it; `subscribers` connections listen, and one
// inserts over the database's protocol. The listeners and the writer run on this thread's event loop and
// each delivery is read with readRealtimeMessage, as the websocket subscribers of the same bench are.

#include "postgres_anchor.h"
#include "realtime/change_event.h"
#include "realtime_message.h"
#include "schema/table_schema.h"

#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>
#include <functional>
#include <memory>
#include <vector>

class NotifyAnchor {
public:
    ~NotifyAnchor() {
        m_notifiers.clear();
        for (PGconn* connection : m_listeners)
            PQfinish(connection);
        if (m_writer) PQfinish(m_writer);
    }

    bool start(const QString& binDir, int subscribers) {
        if (!m_cluster.startCluster(binDir)) return fail(m_cluster.why());
        m_subscribers = subscribers;
        m_writer = PQconnectdb(m_cluster.conninfo().constData());
        if (PQstatus(m_writer) != CONNECTION_OK) return fail(QStringLiteral("cannot connect the writer"));
        const QByteArray trigger = notifyingTrigger();
        for (const char* sql :
             {// A commit does not wait for its log to reach the disk, as the server's WAL
              // (synchronous=NORMAL) does not: the two deliver the same durability.
              "SET synchronous_commit = off",
              "CREATE TABLE chat_messages (id text PRIMARY KEY, school_id text NOT NULL, sender_id text NOT "
              "NULL,"
              " content text NOT NULL, scope text NOT NULL, target_id text,"
              " created_at timestamptz NOT NULL DEFAULT now(), read_by jsonb NOT NULL DEFAULT '[]')",
              "CREATE INDEX ON chat_messages (school_id, created_at)", trigger.constData(),
              "CREATE TRIGGER chat_changed AFTER INSERT ON chat_messages FOR EACH ROW EXECUTE FUNCTION "
              "chat_changed()"}) {
            PGresult* result = PQexec(m_writer, sql);
            const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
            PQclear(result);
            if (!ok) return fail(QString::fromUtf8(PQerrorMessage(m_writer)));
        }
        PQclear(PQprepare(m_writer, "insert",
                          "INSERT INTO chat_messages (id, school_id, sender_id, content, scope) "
                          "VALUES ($1, $2, $3, $4, $5)",
                          5, nullptr));
        PQsetnonblocking(m_writer, 1);
        auto* written = new QSocketNotifier(PQsocket(m_writer), QSocketNotifier::Read);
        QObject::connect(written, &QSocketNotifier::activated, written, [this] { drainWriter(); });
        m_notifiers.emplace_back(written);
        for (int i = 0; i < subscribers; ++i) {
            PGconn* listener = PQconnectdb(m_cluster.conninfo().constData());
            m_listeners.push_back(listener);
            if (PQstatus(listener) != CONNECTION_OK) return fail(QStringLiteral("cannot connect a listener"));
            PQclear(PQexec(listener, "LISTEN chat_messages"));
            PQsetnonblocking(listener, 1);
            auto* notifier = new QSocketNotifier(PQsocket(listener), QSocketNotifier::Read);
            QObject::connect(notifier, &QSocketNotifier::activated, notifier,
                             [this, listener] { drainListener(listener); });
            m_notifiers.emplace_back(notifier);
        }
        m_clock.start();
        return true;
    }

    QString why() const { return m_why; }

    // One insert at a time, each waited for at every listener; false when one never arrives.
    bool runSequential(int count, const std::function<bool(const std::function<bool()>&, int)>& waitUntil) {
        m_latencies.clear();
        for (int i = 0; i < count; ++i) {
            const QByteArray id = "anchor-" + QByteArray::number(++m_sequence);
            m_pending.insert(id, Pending{m_clock.nsecsElapsed(), 0});
            const char* values[] = {id.constData(), "bench_school", "member-0",
                                    "Domani la scuola apre alle 8:30.", "GLOBAL"};
            if (!PQsendQueryPrepared(m_writer, "insert", 5, values, nullptr, nullptr, 0)) return false;
            m_writing = true;
            PQflush(m_writer);
            if (!waitUntil([&] { return m_pending.value(id).received == m_subscribers; }, 10000))
                return false;
            // The insert's own answer may come after its notifications; the next one waits for it.
            if (!waitUntil([&] { return !m_writing; }, 10000)) return false;
            m_pending.remove(id);
        }
        return m_failures == 0;
    }

    const std::vector<qint64>& latencies() const { return m_latencies; }

private:
    struct Pending {
        qint64 sentAt = 0;
        int received = 0;
    };

    // The trigger function that notifies each new row as the server's realtime frame of an insert.
    static QByteArray notifyingTrigger() {
        QJsonArray columns;
        for (const auto& column : server::Schema::instance().table(QStringLiteral("chat_messages"))->columns)
            columns.append(
                QJsonObject{{QStringLiteral("name"), column.name},
                            {QStringLiteral("type"), server::ChangeEvent::realtimeTypeName(column.kind)}});
        return "CREATE FUNCTION chat_changed() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
               " PERFORM pg_notify('chat_messages', json_build_object("
               "'topic', 'realtime:public:chat_messages:0', 'event', 'postgres_changes', 'payload',"
               " json_build_object('ids', json_build_array(31415926), 'data', json_build_object("
               "'schema', TG_TABLE_SCHEMA, 'table', TG_TABLE_NAME, 'commit_timestamp', now(), 'type', TG_OP,"
               " 'columns', '" +
               QJsonDocument(columns).toJson(QJsonDocument::Compact) +
               "'::json, 'errors', NULL, 'record', row_to_json(NEW))), 'ref', NULL)::text);"
               " RETURN NEW; END $$";
    }

    bool fail(const QString& why) {
        m_why = why;
        return false;
    }

    void drainWriter() {
        PQconsumeInput(m_writer);
        while (!PQisBusy(m_writer)) {
            PGresult* result = PQgetResult(m_writer);
            if (!result) {
                m_writing = false;
                break;
            }
            if (PQresultStatus(result) != PGRES_COMMAND_OK) ++m_failures;
            PQclear(result);
        }
    }

    void drainListener(PGconn* listener) {
        PQconsumeInput(listener);
        while (PGnotify* notice = PQnotifies(listener)) {
            const qint64 now = m_clock.nsecsElapsed();
            const QByteArray id = readRealtimeMessage(QByteArray(notice->extra)).rowId;
            PQfreemem(notice);
            auto it = m_pending.find(id);
            if (it == m_pending.end()) continue;
            m_latencies.push_back(now - it->sentAt);
            ++it->received;
        }
    }

    PostgresAnchor m_cluster;
    PGconn* m_writer = nullptr;
    std::vector<PGconn*> m_listeners;
    std::vector<std::unique_ptr<QSocketNotifier>> m_notifiers;
    QElapsedTimer m_clock;
    QHash<QByteArray, Pending> m_pending;
    std::vector<qint64> m_latencies;
    int m_subscribers = 0;
    int m_sequence = 0;
    int m_failures = 0;
    bool m_writing = false;
    QString m_why;
};
