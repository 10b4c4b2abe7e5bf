/*
 * Checks the realtime building blocks one at a time, with no socket opened. PhoenixMessage encodes
 * to a JSON object and decodes from either an object or a five-item array. RealtimeChange reads a
 * change payload. RealtimeRowList keeps rows by key columns, applies inserts, updates and deletes,
 * and yields sorted, limited views. The realtime client derives its socket address from the
 * client's base URL. Each part is driven by data rows of input and expected output.
 */
#include "supabase/memory_session_store.h"
#include "supabase/phoenix_message.h"
#include "supabase/realtime_change.h"
#include "supabase/realtime_client.h"
#include "supabase/realtime_row_list.h"
#include "supabase/supabase_client.h"
#include "test_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <optional>

using namespace Qt::StringLiterals;
using supabase::PhoenixMessage;
using supabase::RealtimeChange;
using supabase::RealtimeRowList;
using supabase::StreamOrder;

using OptionalMessage = std::optional<PhoenixMessage>;
using OptionalOrder = std::optional<StreamOrder>;
// These declarations let QTest data columns and QFETCH hold the message, optional and change-list
// types.
Q_DECLARE_METATYPE(PhoenixMessage)
Q_DECLARE_METATYPE(OptionalMessage)
Q_DECLARE_METATYPE(OptionalOrder)
Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(QList<RealtimeChange>)

namespace {

// Text that is not a JSON object yields an empty object, which is what a `"{}"` argument is meant
// to produce anyway.
QJsonObject json(const char* text) {
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

QJsonArray jsonArray(const char* text) {
    return QJsonDocument::fromJson(QByteArray(text)).array();
}

// oldRecord defaults to an empty object, which suits inserts. Updates and deletes pass the old key
// explicitly.
RealtimeChange change(RealtimeChange::Type type, const char* record, const char* oldRecord = "{}") {
    RealtimeChange result;
    result.type = type;
    result.record = json(record);
    result.oldRecord = json(oldRecord);
    return result;
}

// Reduces a view to its row ids, so order expectations can be written as short lists.
QStringList ids(const QJsonArray& rows) {
    QStringList out;
    for (const QJsonValue& row : rows)
        out.append(row[u"id"_s].toString());
    return out;
}

// Short names keep the data rows on one line.
constexpr auto Insert = RealtimeChange::Type::Insert;
constexpr auto Update = RealtimeChange::Type::Update;
constexpr auto Delete = RealtimeChange::Type::Delete;

} // namespace

class RealtimePartsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // join_ref appears only when it is set, and an unset ref is still written, as null.
    void encodeFrame_data() {
        QTest::addColumn<PhoenixMessage>("message");
        QTest::addColumn<QJsonObject>("expected");
        QTest::newRow("join carries join_ref")
            << PhoenixMessage{u"realtime:public:t:0"_s, u"phx_join"_s, json(R"({"access_token":"x"})"),
                              u"1"_s, u"1"_s}
            << json(R"({"topic":"realtime:public:t:0","event":"phx_join",
                                                   "payload":{"access_token":"x"},"ref":"1","join_ref":"1"})");
        QTest::newRow("heartbeat has no join_ref")
            << PhoenixMessage{u"phoenix"_s, u"heartbeat"_s, {}, u"7"_s, {}}
            << json(R"({"topic":"phoenix","event":"heartbeat","payload":{},"ref":"7"})");
        QTest::newRow("empty ref is null") << PhoenixMessage{u"t"_s, u"e"_s, {}, {}, {}}
                                           << json(R"({"topic":"t","event":"e","payload":{},"ref":null})");
    }
    void encodeFrame() {
        QFETCH(PhoenixMessage, message);
        QFETCH(QJsonObject, expected);
        // Both sides are compared as JSON objects, so key order in the encoded text does not
        // matter. The encoded text must also decode back to the same message.
        const QJsonDocument doc = QJsonDocument::fromJson(message.encode().toUtf8());
        QCOMPARE(doc.object(), expected);
        QCOMPARE(PhoenixMessage::decode(message.encode()), OptionalMessage(message));
    }

    // A five-item array is read as join_ref, ref, topic, event, payload; the array row maps `"1"`
    // to join_ref and `"3"` to ref. A numeric ref becomes text, and a null payload becomes an
    // empty object. A missing topic, a non-object payload, a ref that is neither text, number nor
    // null, a short array or invalid JSON gives no message.
    void decodeFrame_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<OptionalMessage>("expected");
        const QJsonObject ok = json(R"({"status":"ok","response":{}})");
        QTest::newRow("server push, null ref")
            << uR"({"topic":"realtime:a","event":"phx_close","payload":{},"ref":null})"_s
            << OptionalMessage(PhoenixMessage{u"realtime:a"_s, u"phx_close"_s, {}, {}, {}});
        QTest::newRow("reply")
            << uR"({"topic":"phoenix","event":"phx_reply","payload":{"status":"ok","response":{}},"ref":"7"})"_s
            << OptionalMessage(PhoenixMessage{u"phoenix"_s, u"phx_reply"_s, ok, u"7"_s, {}});
        QTest::newRow("numeric ref") << uR"({"topic":"t","event":"e","payload":{},"ref":12})"_s
                                     << OptionalMessage(PhoenixMessage{u"t"_s, u"e"_s, {}, u"12"_s, {}});
        QTest::newRow("2.0.0 array")
            << uR"(["1","3","realtime:a","phx_reply",{"status":"ok","response":{}}])"_s
            << OptionalMessage(PhoenixMessage{u"realtime:a"_s, u"phx_reply"_s, ok, u"3"_s, u"1"_s});
        QTest::newRow("2.0.0 array, null refs")
            << uR"([null,null,"realtime:a","phx_close",{}])"_s
            << OptionalMessage(PhoenixMessage{u"realtime:a"_s, u"phx_close"_s, {}, {}, {}});
        QTest::newRow("null payload reads as empty")
            << uR"({"topic":"t","event":"e","payload":null,"ref":null})"_s
            << OptionalMessage(PhoenixMessage{u"t"_s, u"e"_s, {}, {}, {}});
        QTest::newRow("no topic") << uR"({"event":"e","payload":{},"ref":null})"_s << OptionalMessage();
        QTest::newRow("payload not an object")
            << uR"({"topic":"t","event":"e","payload":[1],"ref":null})"_s << OptionalMessage();
        QTest::newRow("ref of another kind")
            << uR"({"topic":"t","event":"e","payload":{},"ref":{}})"_s << OptionalMessage();
        QTest::newRow("short array") << uR"(["1","3","t","e"])"_s << OptionalMessage();
        QTest::newRow("not JSON") << u"{topic"_s << OptionalMessage();
    }
    void decodeFrame() {
        QFETCH(QString, text);
        QFETCH(OptionalMessage, expected);
        QCOMPARE(PhoenixMessage::decode(text), expected);
    }

    // `ids` becomes subscriptionIds, `data.type` becomes the change type, and `record` and
    // `old_record` are taken whole. A TRUNCATE payload gives no change.
    void changeFromPayload() {
        const auto update = RealtimeChange::fromPayload(json(R"({"ids":[38542137, 4],
            "data":{"schema":"public","table":"school_fees","commit_timestamp":"2025-03-03T10:15:30.123Z",
                    "type":"UPDATE","columns":[],"record":{"id":"fee_1","amount":120.5},
                    "old_record":{"id":"fee_1"},"errors":null}})"));
        QVERIFY(update);
        QCOMPARE(update->type, Update);
        QCOMPARE(update->table, u"school_fees"_s);
        QCOMPARE(update->subscriptionIds, (QList<qint64>{38542137, 4}));
        QCOMPARE(update->record, json(R"({"id":"fee_1","amount":120.5})"));
        QCOMPARE(update->oldRecord, json(R"({"id":"fee_1"})"));
        QVERIFY(!RealtimeChange::fromPayload(json(R"({"ids":[1],"data":{"type":"TRUNCATE"}})")));
    }

    // Each row applies its changes in order to a list keyed by the given columns. `changed` lists
    // what each apply() returned, that is whether the list changed.
    void applyChange_data() {
        QTest::addColumn<QJsonArray>("initial");
        QTest::addColumn<QStringList>("key");
        QTest::addColumn<QList<RealtimeChange>>("changes");
        QTest::addColumn<QList<bool>>("changed");
        QTest::addColumn<QJsonArray>("expected");
        const QJsonArray ab = jsonArray(R"([{"id":"a","v":1},{"id":"b","v":2}])");
        const QStringList id{u"id"_s};
        QTest::newRow("insert appends")
            << ab << id << QList{change(Insert, R"({"id":"c","v":3})")} << QList{true}
            << jsonArray(R"([{"id":"a","v":1},{"id":"b","v":2},{"id":"c","v":3}])");
        QTest::newRow("update replaces in place")
            << ab << id << QList{change(Update, R"({"id":"a","v":9})", R"({"id":"a"})")} << QList{true}
            << jsonArray(R"([{"id":"a","v":9},{"id":"b","v":2}])");
        // An update with an unknown key is treated as an insert and goes at the end.
        QTest::newRow("update of an unknown row appends")
            << ab << id << QList{change(Update, R"({"id":"z","v":0})", R"({"id":"z"})")} << QList{true}
            << jsonArray(R"([{"id":"a","v":1},{"id":"b","v":2},{"id":"z","v":0}])");
        QTest::newRow("delete removes by old key") << ab << id << QList{change(Delete, "{}", R"({"id":"a"})")}
                                                   << QList{true} << jsonArray(R"([{"id":"b","v":2}])");
        QTest::newRow("delete of an unknown row changes nothing")
            << ab << id << QList{change(Delete, "{}", R"({"id":"q"})")} << QList{false} << ab;
        // Re-inserting an identical row reports false and adds nothing. An insert whose key is
        // known but whose values differ replaces the row in place and reports true.
        QTest::newRow("replayed insert is harmless")
            << ab << id << QList{change(Insert, R"({"id":"c","v":3})"), change(Insert, R"({"id":"c","v":3})")}
            << QList{true, false} << jsonArray(R"([{"id":"a","v":1},{"id":"b","v":2},{"id":"c","v":3}])");
        QTest::newRow("insert of a known key replaces")
            << ab << id << QList{change(Insert, R"({"id":"b","v":7})")} << QList{true}
            << jsonArray(R"([{"id":"a","v":1},{"id":"b","v":7}])");
        // A change whose record lacks the key columns is ignored and reports false, whether it is
        // an insert or a delete.
        QTest::newRow("row without its key is ignored")
            << ab << id << QList{change(Insert, R"({"v":3})"), change(Delete, "{}", "{}")}
            << QList{false, false} << ab;
        // The old row is found through old_record's key and removed, and the renamed row is
        // appended, so `a2` ends up after `b`.
        QTest::newRow("update that changes the key drops the old row")
            << ab << id << QList{change(Update, R"({"id":"a2","v":1})", R"({"id":"a"})")} << QList{true}
            << jsonArray(R"([{"id":"b","v":2},{"id":"a2","v":1}])");
        const QJsonArray links = jsonArray(R"([{"educator_id":"e1","class_id":"k1","id":"1"},
                                               {"educator_id":"e1","class_id":"k2","id":"2"}])");
        // A delete matches only a row equal on every key column, so `e2/k1` finds nothing even
        // though `k1` exists.
        QTest::newRow("composite key matches on every column")
            << links << QStringList{u"educator_id"_s, u"class_id"_s}
            << QList{change(Delete, "{}", R"({"educator_id":"e1","class_id":"k2"})"),
                     change(Delete, "{}", R"({"educator_id":"e2","class_id":"k1"})")}
            << QList{true, false} << jsonArray(R"([{"educator_id":"e1","class_id":"k1","id":"1"}])");
        // Keys compare as numbers, so 2.0 matches a stored 2.
        QTest::newRow("numeric key compares by value")
            << jsonArray(R"([{"id":1},{"id":2}])") << id << QList{change(Delete, "{}", R"({"id":2.0})")}
            << QList{true} << jsonArray(R"([{"id":1}])");
    }
    void applyChange() {
        QFETCH(QJsonArray, initial);
        QFETCH(QStringList, key);
        QFETCH(QList<RealtimeChange>, changes);
        QFETCH(QList<bool>, changed);
        QFETCH(QJsonArray, expected);
        // reset() loads the rows as they arrive, and apply() then edits them in place.
        RealtimeRowList list(key);
        list.reset(initial);
        QList<bool> results;
        for (const RealtimeChange& c : std::as_const(changes))
            results.append(list.apply(c));
        QCOMPARE(results, changed);
        // With no order and no limit, view() returns every row in stored order.
        QCOMPARE(list.view(std::nullopt, std::nullopt), expected);
    }

    // Row `b` has a null `n` and row `d` has none; both sort as null. Rows `a` and `e` tie on 3
    // and keep arrival order.
    void viewOrderAndLimit_data() {
        QTest::addColumn<QJsonArray>("rows");
        QTest::addColumn<OptionalOrder>("order");
        QTest::addColumn<std::optional<int>>("limit");
        QTest::addColumn<QStringList>("expected");
        const QJsonArray rows = jsonArray(R"([{"id":"a","n":3,"t":"b"},{"id":"b","n":null,"t":"B"},
                                              {"id":"c","n":10,"t":"a"},{"id":"d","t":"b"},
                                              {"id":"e","n":3,"t":"à"}])");
        const auto by = [](const char* column, bool ascending, std::optional<bool> nullsFirst = {}) {
            return OptionalOrder(StreamOrder{QString::fromLatin1(column), ascending, nullsFirst});
        };
        QTest::newRow("no order keeps arrival order") << rows << OptionalOrder() << std::optional<int>()
                                                      << QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s};
        QTest::newRow("numbers by value, nulls last, ties stable")
            << rows << by("n", true) << std::optional<int>()
            << QStringList{u"a"_s, u"e"_s, u"c"_s, u"b"_s, u"d"_s};
        // With no explicit choice, nulls go last when ascending and first when descending.
        QTest::newRow("descending puts nulls first") << rows << by("n", false) << std::optional<int>()
                                                     << QStringList{u"b"_s, u"d"_s, u"c"_s, u"a"_s, u"e"_s};
        QTest::newRow("nulls last when asked, descending")
            << rows << by("n", false, false) << std::optional<int>()
            << QStringList{u"c"_s, u"a"_s, u"e"_s, u"b"_s, u"d"_s};
        QTest::newRow("nulls first when asked, ascending")
            << rows << by("n", true, true) << std::optional<int>()
            << QStringList{u"b"_s, u"d"_s, u"a"_s, u"e"_s, u"c"_s};
        // Comparison by code point gives `B` (0x42) before `a` before `b` before `à` (0xE0), hence
        // b, c, a, d, e, with a before d since they tie on `b`.
        QTest::newRow("texts by code point") << rows << by("t", true) << std::optional<int>()
                                             << QStringList{u"b"_s, u"c"_s, u"a"_s, u"d"_s, u"e"_s};
        // The limit applies after sorting: c(10), a(3) and not the first two arrivals. A limit of
        // zero gives an empty view.
        QTest::newRow("limit cuts after sorting")
            << rows << by("n", false, false) << std::optional<int>(2) << QStringList{u"c"_s, u"a"_s};
        QTest::newRow("limit without order")
            << rows << OptionalOrder() << std::optional<int>(1) << QStringList{u"a"_s};
        QTest::newRow("limit zero") << rows << by("n", true) << std::optional<int>(0) << QStringList{};
    }
    void viewOrderAndLimit() {
        QFETCH(QJsonArray, rows);
        QFETCH(OptionalOrder, order);
        QFETCH(std::optional<int>, limit);
        QFETCH(QStringList, expected);
        RealtimeRowList list({u"id"_s});
        list.reset(rows);
        QCOMPARE(ids(list.view(order, limit)), expected);
    }

    // https becomes wss and http becomes ws. The host, port and base path are kept,
    // `/realtime/v1/websocket` is appended, and the key and `vsn=1.0.0` travel in the query.
    void socketAddress_data() {
        QTest::addColumn<QUrl>("base");
        QTest::addColumn<QString>("expected");
        QTest::newRow("https with a base path")
            << QUrl(u"https://example.test/base/"_s)
            << u"wss://example.test/base/realtime/v1/websocket?apikey=anon.key-1&vsn=1.0.0"_s;
        QTest::newRow("http with a port")
            << QUrl(u"http://127.0.0.1:54321"_s)
            << u"ws://127.0.0.1:54321/realtime/v1/websocket?apikey=anon.key-1&vsn=1.0.0"_s;
    }
    void socketAddress() {
        QFETCH(QUrl, base);
        QFETCH(QString, expected);
        supabase::MemorySessionStore store;
        supabase::SupabaseClient client(base, u"anon.key-1"_s, store);
        QCOMPARE(client.realtime().socketUrl().toString(QUrl::FullyEncoded), expected);
        // Building the client does not open the socket.
        QVERIFY(!client.realtime().isConnected());
    }
};

// Registers the class with the shared test runner.
PIMBROOK_TEST_CLASS(RealtimePartsTest)
#include "test_realtime_parts.moc"
