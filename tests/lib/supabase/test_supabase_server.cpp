/*
 * Tests the client library against one test server shared by the whole class: queries and filters,
 * writes, RPC, error mapping, sessions, storage and edge functions. initTestCase seeds two
 * schools, an admin and a parent of S1, and fixed classes, children and lunch bookings. Each test
 * then signs in fresh ClientFixture clients. failureOf turns a thrown supabase::Error into a value
 * the test can inspect. Slots run in declaration order against that shared server, so rows written
 * later, such as the upserted booking, do not reach the filter checks declared before them.
 */
#include "await_task.h"
#include "query_step.h"
#include "supabase/auth_client.h"
#include "supabase/functions_client.h"
#include "supabase/memory_session_store.h"
#include "supabase/storage_client.h"
#include "supabase/supabase_client.h"
#include "test_registry.h"
#include "test_server.h"

#include <QCoroTask>
#include <QCoroTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTest>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;
using supabase::AuthEvent;
using supabase::QueryBuilder;

namespace {

// A client on `server` with its own store, recording the auth events it emits.
struct ClientFixture {
    // The store is built first from storedBlob, which lets initialize() restore a session. The
    // client uses its default timing.
    explicit ClientFixture(const QUrl& url, const QString& anonKey, QByteArray storedBlob = {})
        : store(std::move(storedBlob))
        , client(url, anonKey, store) {
        QObject::connect(
            &client.auth(), &supabase::AuthClient::authStateChanged, &client,
            [this](AuthEvent event, const std::optional<supabase::Session>&) { events.append(event); });
    }

    supabase::MemorySessionStore store;
    supabase::SupabaseClient client;
    QList<AuthEvent> events;
};

// Awaits the task and returns the supabase::Error it throws, or nullopt when it succeeds; any
// result is discarded. Exceptions of other types are not caught.
template <typename T> std::optional<supabase::Error> failureOf(QCoro::Task<T> task) {
    try {
        testsupport::awaitTask(std::move(task));
    } catch (const supabase::Error& error) {
        return error;
    }
    return std::nullopt;
}

// Pass sorted true when only membership matters, and false to keep the server's row order when
// order is under test.
QStringList idsOf(const QJsonValue& rows, bool sorted) {
    QStringList ids;
    for (const QJsonValue& row : rows.toArray())
        ids.append(row[u"id"_s].toString());
    if (sorted) ids.sort();
    return ids;
}

// Changes only expiresAt and keeps the tokens, which makes a stored session look expired or close
// to expiry. The blob must parse, since the result is dereferenced without a check.
QByteArray storedBlobWithExpiry(const QByteArray& blob, qint64 expiresAt) {
    auto session = supabase::Session::fromBlob(blob);
    session->expiresAt = expiresAt;
    return session->toBlob();
}

// A store whose saves take a while, as a credential store reached over IPC can.
class SlowSaveStore : public supabase::SessionStore {
public:
    QCoro::Task<QByteArray> load() override { co_return QByteArray(m_blob); }
    // saving stays true for the whole 400 ms sleep, and the blob is written only when the sleep
    // ends. A test can poll saving to land another call inside that window.
    QCoro::Task<> save(QByteArray blob) override {
        saving = true;
        co_await QCoro::sleepFor(std::chrono::milliseconds(400));
        m_blob = std::move(blob);
        saving = false;
    }
    // Clears at once without waiting for a save in progress. A save still sleeping would write its
    // blob afterwards, and the slow-save test checks that nothing ends up stored.
    QCoro::Task<> clear() override {
        m_blob.clear();
        co_return;
    }
    QByteArray m_blob;
    bool saving = false;
};

} // namespace

class SupabaseServerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::TestServer> m_server;
    testsupport::SeededUser m_admin;
    testsupport::SeededUser m_parent;

    std::unique_ptr<ClientFixture> signedInAdmin() {
        auto fixture = std::make_unique<ClientFixture>(m_server->url(), m_server->anonKey());
        testsupport::awaitTask(fixture->client.auth().signInWithPassword(m_admin.email, m_admin.password));
        return fixture;
    }

private Q_SLOTS:
    // Classes k1 to k4 have colors 10, 20, 30, 40; icon_code is null on k2 and k4, 100 on k3 and
    // 57701 on k1. The S2 class "other" reuses the name Gialla and color 10, so any check that
    // returns it shows school scoping failed.
    void initTestCase() {
        m_server = std::make_unique<testsupport::TestServer>();
        m_server->createSchool(u"Scuola Uno"_s, u"S1"_s);
        m_server->createSchool(u"Scuola Due"_s, u"S2"_s);
        m_admin = m_server->createUser(u"S1"_s, u"ADMIN"_s, u"admin@example.it"_s);
        m_parent = m_server->createUser(u"S1"_s, u"PARENT"_s, u"parent@example.it"_s);
        const auto cls = [](const char* id, const QString& name, int color, QJsonValue icon) {
            return QJsonObject{{u"id"_s, QString::fromLatin1(id)},
                               {u"school_id"_s, u"S1"_s},
                               {u"name"_s, name},
                               {u"color"_s, color},
                               {u"icon_code"_s, icon}};
        };
        m_server->seed(u"school_classes"_s,
                       {cls("k1", u"Gialla"_s, 10, 57701), cls("k2", u"Blu, chiara"_s, 20, QJsonValue()),
                        cls("k3", u"Rossa \"grande\""_s, 30, 100),
                        cls("k4", u"giallina"_s, 40, QJsonValue())});
        m_server->seed(u"school_classes"_s, {QJsonObject{{u"id"_s, u"other"_s},
                                                         {u"school_id"_s, u"S2"_s},
                                                         {u"name"_s, u"Gialla"_s},
                                                         {u"color"_s, 10}}});
        // Guardians: c1 has g1 and g2, c2 only g2, and c3 has no guardian_ids at all.
        m_server->seed(
            u"children"_s,
            {QJsonObject{{u"id"_s, u"c1"_s},
                         {u"school_id"_s, u"S1"_s},
                         {u"first_name"_s, u"Ada"_s},
                         {u"guardian_ids"_s, QJsonArray{u"g1"_s, u"g2"_s}}},
             QJsonObject{{u"id"_s, u"c2"_s},
                         {u"school_id"_s, u"S1"_s},
                         {u"first_name"_s, u"Bea"_s},
                         {u"guardian_ids"_s, QJsonArray{u"g2"_s}}},
             QJsonObject{{u"id"_s, u"c3"_s}, {u"school_id"_s, u"S1"_s}, {u"first_name"_s, u"Cloe"_s}}});
        const auto booking = [](const char* id, const char* child, const char* at) {
            return QJsonObject{{u"id"_s, QString::fromLatin1(id)},
                               {u"school_id"_s, u"S1"_s},
                               {u"child_id"_s, QString::fromLatin1(child)},
                               {u"date"_s, u"2025-03-01"_s},
                               {u"booked_at"_s, QString::fromLatin1(at)}};
        };
        // The booking times bracket a threshold around 10:00: b1 just before it, b2 exactly on it,
        // b3 later.
        m_server->seed(u"lunch_bookings"_s, {booking("b1", "c1", "2025-03-01T09:59:00"),
                                             booking("b2", "c2", "2025-03-01T10:00:00"),
                                             booking("b3", "c3", "2025-03-01T11:30:00")});
    }

    void cleanupTestCase() { m_server.reset(); }

    // Each row gives a table, a QueryStep that adds filters to the builder, and the expected ids.
    // ordered selects exact order over sorted comparison.
    void filtersRoundTrip_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QueryStep>("query");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<bool>("ordered");

        const auto row = [](const char* name, const QString& table, QueryStep query, const QStringList& ids,
                            bool ordered = false) {
            QTest::newRow(name) << table << query << ids << ordered;
        };
        const QString classes = u"school_classes"_s;
        // As S1's admin, the unfiltered select returns only S1's four classes, never "other".
        row("school scoping alone", classes, [](QueryBuilder&) {}, {u"k1"_s, u"k2"_s, u"k3"_s, u"k4"_s});
        row("eq", classes, [](QueryBuilder& q) { q.eq(u"name"_s, u"Gialla"_s); }, {u"k1"_s});
        row("eq number", classes, [](QueryBuilder& q) { q.eq(u"color"_s, 20); }, {u"k2"_s});
        row("neq", classes, [](QueryBuilder& q) { q.neq(u"id"_s, u"k1"_s); }, {u"k2"_s, u"k3"_s, u"k4"_s});
        // color greater than 10 and at most 30 matches 20 and 30, which are k2 and k3.
        row("gt and lte", classes, [](QueryBuilder& q) { q.gt(u"color"_s, 10).lte(u"color"_s, 30); },
            {u"k2"_s, u"k3"_s});
        row("gte and lt", classes, [](QueryBuilder& q) { q.gte(u"color"_s, 30).lt(u"color"_s, 41); },
            {u"k3"_s, u"k4"_s});
        // '*' acts as the wildcard. "Gia*" matches Gialla but not giallina, whose first letter is
        // lowercase.
        row("like is case-sensitive", classes, [](QueryBuilder& q) { q.like(u"name"_s, u"Gia*"_s); },
            {u"k1"_s});
        row("ilike", classes, [](QueryBuilder& q) { q.ilike(u"name"_s, u"*GIAL*"_s); }, {u"k1"_s, u"k4"_s});
        row("is null", classes, [](QueryBuilder& q) { q.is(u"icon_code"_s, QVariant()); },
            {u"k2"_s, u"k4"_s});
        row("not is null", classes, [](QueryBuilder& q) { q.not_(u"icon_code"_s, u"is"_s, QVariant()); },
            {u"k1"_s, u"k3"_s});
        // These items contain a comma and double quotes, so the list must be sent with each item
        // quoted or it would split into wrong values.
        row("in with comma and quotes inside items", classes,
            [](QueryBuilder& q) {
                q.in(u"name"_s, {u"Blu, chiara"_s, u"Rossa \"grande\""_s});
            },
            {u"k2"_s, u"k3"_s});
        row("not in", classes,
            [](QueryBuilder& q) {
                q.not_(u"id"_s, u"in"_s, QStringList{u"k1"_s, u"k2"_s});
            },
            {u"k3"_s, u"k4"_s});
        // icon_code null matches k2 and k4, and color 10 matches k1. The blank after the comma
        // must be tolerated.
        row("or", classes, [](QueryBuilder& q) { q.orFilter(u"icon_code.is.null, color.eq.10"_s); },
            {u"k1"_s, u"k2"_s, u"k4"_s});
        row("or with a quoted value", classes,
            [](QueryBuilder& q) { q.orFilter(u"name.eq.\"Blu, chiara\", color.eq.10"_s); },
            {u"k1"_s, u"k2"_s});
        // Descending by color gives k4, k3, k2, k1. Skipping one and taking two leaves k3, k2.
        row(
            "order descending with limit and offset", classes,
            [](QueryBuilder& q) { q.order(u"color"_s, false).limit(2).offset(1); }, {u"k3"_s, u"k2"_s}, true);
        // Nulls first puts k2 and k4, in id order, ahead of icons 100 (k3) and 57701 (k1).
        row(
            "nulls first on ascending", classes,
            [](QueryBuilder& q) { q.order(u"icon_code"_s, true, true).order(u"id"_s, true); },
            {u"k2"_s, u"k4"_s, u"k3"_s, u"k1"_s}, true);
        // Ascending icon with nulls last by default gives k3 (100), k1 (57701), then the null rows
        // by descending id: k4, k2.
        row(
            "nulls last by default on ascending", classes,
            [](QueryBuilder& q) { q.order(u"icon_code"_s, true).order(u"id"_s, false); },
            {u"k3"_s, u"k1"_s, u"k4"_s, u"k2"_s}, true);
        // c3 has no guardian_ids, so it never matches a contains filter.
        row("contains on an array column", u"children"_s,
            [](QueryBuilder& q) { q.contains(u"guardian_ids"_s, QStringList{u"g2"_s}); }, {u"c1"_s, u"c2"_s});
        row("contains every listed item", u"children"_s,
            [](QueryBuilder& q) {
                q.contains(u"guardian_ids"_s, QStringList{u"g1"_s, u"g2"_s});
            },
            {u"c1"_s});
        // The offset's '+' must arrive as '+' (a blank would make the time unreadable or match nothing).
        row("time with offset", u"lunch_bookings"_s,
            [](QueryBuilder& q) { q.gte(u"booked_at"_s, u"2025-03-01T10:00:00+01:00"_s); },
            {u"b2"_s, u"b3"_s});
    }
    // Selects only id, lets the data row's QueryStep add its filters, and compares ids sorted
    // unless the row needs order.
    void filtersRoundTrip() {
        QFETCH(QString, table);
        QFETCH(QueryStep, query);
        QFETCH(QStringList, ids);
        QFETCH(bool, ordered);
        auto admin = signedInAdmin();
        QueryBuilder builder = admin->client.from(table).select(u"id"_s);
        query(builder);
        const QJsonValue rows = testsupport::awaitTask(builder.execute());
        QVERIFY(rows.isArray());
        QCOMPARE(idsOf(rows, !ordered), ids);
    }

    // Within S1, ilike "nessuna" matches no class, "Gialla" matches only k1, and "*gial*" matches
    // k1 and k4.
    void singleAndMaybeSingle_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("rowCount");
        QTest::newRow("no row") << u"nessuna"_s << 0;
        QTest::newRow("one row") << u"Gialla"_s << 1;
        QTest::newRow("two rows") << u"*gial*"_s << 2;
    }
    // single() fails with 406 and PGRST116 unless exactly one row matches. maybeSingle() also
    // accepts zero rows, returning null, but fails the same way on two, with details naming the
    // row count.
    void singleAndMaybeSingle() {
        QFETCH(QString, name);
        QFETCH(int, rowCount);
        auto admin = signedInAdmin();
        // Builds a new builder for every call, so each single() or maybeSingle() variant starts
        // from the same unmodified filter.
        const auto query = [&] {
            return admin->client.from(u"school_classes"_s).select().ilike(u"name"_s, name);
        };

        const auto singleFailure = failureOf(query().single().execute());
        const auto maybeFailure = failureOf(query().maybeSingle().execute());
        if (rowCount == 1) {
            QVERIFY(!singleFailure);
            QVERIFY(!maybeFailure);
            QCOMPARE(testsupport::awaitTask(query().single().execute())[u"id"_s].toString(), u"k1"_s);
            QCOMPARE(testsupport::awaitTask(query().maybeSingle().execute())[u"id"_s].toString(), u"k1"_s);
            return;
        }
        QVERIFY(singleFailure);
        QCOMPARE(singleFailure->status(), 406);
        QCOMPARE(singleFailure->code(), u"PGRST116"_s);
        if (rowCount == 0) {
            QVERIFY(!maybeFailure);
            QVERIFY(testsupport::awaitTask(query().maybeSingle().execute()).isNull());
        } else {
            QVERIFY(maybeFailure);
            QCOMPARE(maybeFailure->kind(), supabase::Error::Kind::Data);
            QCOMPARE(maybeFailure->status(), 406);
            QCOMPARE(maybeFailure->code(), u"PGRST116"_s);
            QCOMPARE(maybeFailure->details(),
                     u"Results contain 2 rows, application/vnd.pgrst.object+json requires 1 row"_s);
        }
    }

    // Writes its own w-prefixed classes and deletes them again, so later tests still see the four
    // seeded classes.
    void writesRoundTrip() {
        auto admin = signedInAdmin();
        auto& client = admin->client;
        const auto cls = [](const QString& id, int color) {
            return QJsonObject{
                {u"id"_s, id}, {u"school_id"_s, u"S1"_s}, {u"name"_s, u"W "_s + id}, {u"color"_s, color}};
        };

        // Without returning(), an insert resolves to null; with it, the inserted rows come back.
        QVERIFY(testsupport::awaitTask(client.from(u"school_classes"_s).insert(cls(u"w1"_s, 1)).execute())
                    .isNull());
        const QJsonValue inserted =
            testsupport::awaitTask(client.from(u"school_classes"_s)
                                       .insert(QJsonArray{cls(u"w2"_s, 2), cls(u"w3"_s, 3)})
                                       .returning()
                                       .execute());
        QCOMPARE(idsOf(inserted, true), (QStringList{u"w2"_s, u"w3"_s}));

        // update with select().single() returns the changed row itself, here with color -5.
        const QJsonValue updated = testsupport::awaitTask(client.from(u"school_classes"_s)
                                                              .update(QJsonObject{{u"color"_s, -5}})
                                                              .eq(u"id"_s, u"w1"_s)
                                                              .select()
                                                              .single()
                                                              .execute());
        QCOMPARE(updated[u"color"_s].toInt(), -5);

        // Upsert on the unique (child_id, date) pair: the second write overwrites the first row.
        const auto booking = [](const QString& id, const QString& notes) {
            return QJsonObject{{u"id"_s, id},
                               {u"school_id"_s, u"S1"_s},
                               {u"child_id"_s, u"c1"_s},
                               {u"date"_s, u"2025-04-01"_s},
                               {u"booked_at"_s, u"2025-03-30T09:00:00"_s},
                               {u"notes"_s, notes}};
        };
        // The two on-conflict strings differ only by a blank, and both must name the same
        // (child_id, date) target. The second write must overwrite the first, leaving one row
        // whose notes are "dopo".
        testsupport::awaitTask(client.from(u"lunch_bookings"_s)
                                   .upsert(booking(u"u1"_s, u"prima"_s), u"child_id, date"_s)
                                   .execute());
        testsupport::awaitTask(client.from(u"lunch_bookings"_s)
                                   .upsert(booking(u"u1"_s, u"dopo"_s), u"child_id,date"_s)
                                   .execute());
        const QJsonArray stored = m_server->rows(u"lunch_bookings"_s, u"date=eq.2025-04-01"_s);
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first()[u"notes"_s].toString(), u"dopo"_s);

        const QJsonValue removed = testsupport::awaitTask(client.from(u"school_classes"_s)
                                                              .remove()
                                                              .in(u"id"_s, {u"w1"_s, u"w2"_s, u"w3"_s})
                                                              .returning()
                                                              .execute());
        QCOMPARE(idsOf(removed, true), (QStringList{u"w1"_s, u"w2"_s, u"w3"_s}));
        QVERIFY(m_server->rows(u"school_classes"_s, u"id=like.w*"_s).isEmpty());

        // An update with no filter is refused with code 21000, as a guard against rewriting the
        // whole table.
        const auto unfiltered =
            failureOf(client.from(u"school_classes"_s).update(QJsonObject{{u"color"_s, 1}}).execute());
        QVERIFY(unfiltered);
        QCOMPARE(unfiltered->code(), u"21000"_s);
    }

    // The counter is shared server state, so only first >= 1 and an increase of exactly one per
    // call are checked.
    void rpcCalls() {
        auto admin = signedInAdmin();
        const QJsonObject params{{u"p_school_id"_s, u"S1"_s}};
        const int first =
            testsupport::awaitTask(admin->client.rpc(u"get_next_invoice_number"_s, params)).toInt();
        const int second =
            testsupport::awaitTask(admin->client.rpc(u"get_next_invoice_number"_s, params)).toInt();
        QVERIFY(first >= 1);
        QCOMPARE(second, first + 1);

        const auto unknown = failureOf(admin->client.rpc(u"no_such_function"_s));
        QVERIFY(unknown);
        QCOMPARE(unknown->status(), 404);
        QCOMPARE(unknown->code(), u"PGRST202"_s);
    }

    void mapsServerErrors_data() {
        QTest::addColumn<QueryStep>("query");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("messagePart");

        // q is replaced by a copy with select(), so the request reads from the unknown table that
        // mapsServerErrors picks by tag.
        QTest::newRow("unknown table") << QueryStep([](QueryBuilder& q) { q = QueryBuilder(q).select(); })
                                       << 404 << u"PGRST205"_s << u"nowhere"_s;
        QTest::newRow("unknown column") << QueryStep([](QueryBuilder& q) { q.eq(u"no_column"_s, 1); }) << 400
                                        << u"42703"_s << u"no_column"_s;
        // Reuses k1's id from the seeded data, so the insert hits the primary key and gets 409
        // with code 23505.
        QTest::newRow("duplicate id") << QueryStep([](QueryBuilder& q) {
            q.insert(QJsonObject{
                {u"id"_s, u"k1"_s}, {u"school_id"_s, u"S1"_s}, {u"name"_s, u"x"_s}, {u"color"_s, 1}});
        }) << 409 << u"23505"_s << u"duplicate key"_s;
        QTest::newRow("bad date") << QueryStep([](QueryBuilder& q) { q.eq(u"date_of_birth"_s, u"ieri"_s); })
                                  << 400 << u"22007"_s << u"ieri"_s;
    }
    void mapsServerErrors() {
        QFETCH(QueryStep, query);
        QFETCH(int, status);
        QFETCH(QString, code);
        QFETCH(QString, messagePart);
        auto admin = signedInAdmin();
        // The QueryStep only shapes the builder, so the table comes from the data tag: nowhere for
        // the unknown-table row, children for the date_of_birth row, school_classes otherwise.
        const QString table = QTest::currentDataTag() == "unknown table"_ba ? u"nowhere"_s
                              : QTest::currentDataTag() == "bad date"_ba    ? u"children"_s
                                                                            : u"school_classes"_s;
        QueryBuilder builder = admin->client.from(table);
        query(builder);
        const auto failure = failureOf(builder.execute());
        QVERIFY(failure);
        QCOMPARE(failure->kind(), supabase::Error::Kind::Data);
        QCOMPARE(failure->status(), status);
        QCOMPARE(failure->code(), code);
        QVERIFY2(failure->message().contains(messagePart), qPrintable(failure->message()));
    }

    // A wrong API key maps to 401, "Invalid API key". A wrong password maps to an Auth error, 400
    // invalid_credentials, and must emit no auth event.
    void mapsTransportAndAuthErrors() {
        ClientFixture wrongKey(m_server->url(), u"not-a-key"_s);
        const auto badKey = failureOf(wrongKey.client.from(u"school_classes"_s).execute());
        QVERIFY(badKey);
        QCOMPARE(badKey->status(), 401);
        QCOMPARE(badKey->message(), u"Invalid API key"_s);

        ClientFixture anon(m_server->url(), m_server->anonKey());
        const auto badPassword =
            failureOf(anon.client.auth().signInWithPassword(m_admin.email, u"sbagliata"_s));
        QVERIFY(badPassword);
        QCOMPARE(badPassword->kind(), supabase::Error::Kind::Auth);
        QCOMPARE(badPassword->status(), 400);
        QCOMPARE(badPassword->code(), u"invalid_credentials"_s);
        QVERIFY(anon.events.isEmpty());

        // A port nobody listens on, and one that accepts but never answers.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        // The probe takes a free local port and is destroyed when the lambda returns, leaving a
        // port nobody listens on. Connecting to it should be refused, giving a Network error with
        // status 0.
        const quint16 closedPort = [] {
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost);
            return probe.serverPort();
        }();
        ClientFixture refused(QUrl(u"http://127.0.0.1:%1"_s.arg(closedPort)), m_server->anonKey());
        const auto noAnswer = failureOf(refused.client.from(u"t"_s).execute());
        QVERIFY(noAnswer);
        QCOMPARE(noAnswer->kind(), supabase::Error::Kind::Network);
        QCOMPARE(noAnswer->status(), 0);

        // silent accepts the connection but never replies, so the 300 ms request timeout yields a
        // Network error with code "timeout".
        ClientFixture stalled(QUrl(u"http://127.0.0.1:%1"_s.arg(silent.serverPort())), m_server->anonKey());
        stalled.client.setRequestTimeout(std::chrono::milliseconds(300));
        const auto timedOut = failureOf(stalled.client.from(u"t"_s).execute());
        QVERIFY(timedOut);
        QCOMPARE(timedOut->kind(), supabase::Error::Kind::Network);
        QCOMPARE(timedOut->code(), u"timeout"_s);
    }

    // Walks one session through its life: initialize on an empty store, sign in, restore in a
    // second client from the first's blob, sign out, then try a stale copy.
    void signInRestoreAndSignOut() {
        ClientFixture first(m_server->url(), m_server->anonKey());
        testsupport::awaitTask(first.client.auth().initialize());
        QCOMPARE(first.events, (QList<AuthEvent>{AuthEvent::InitialSession}));
        QVERIFY(!first.client.auth().currentSession());

        // The email has surrounding blanks and different capitals, yet it must sign in as the
        // seeded admin.
        const supabase::Session session = testsupport::awaitTask(
            first.client.auth().signInWithPassword(u"  Admin@Example.IT "_s, m_admin.password));
        QCOMPARE(session.userId(), m_admin.id);
        QCOMPARE(first.client.auth().currentUser()->value(u"email"_s).toString(), m_admin.email);
        QCOMPARE(first.events.last(), AuthEvent::SignedIn);
        QVERIFY(!first.store.blob().isEmpty());

        // A second start restores the stored session and reads as the same user.
        ClientFixture second(m_server->url(), m_server->anonKey(), first.store.blob());
        testsupport::awaitTask(second.client.auth().initialize());
        QCOMPARE(second.events, (QList<AuthEvent>{AuthEvent::InitialSession}));
        QCOMPARE(second.client.auth().currentSession()->accessToken, session.accessToken);
        QCOMPARE(testsupport::awaitTask(second.client.auth().getUser())[u"id"_s].toString(), m_admin.id);
        QCOMPARE(testsupport::awaitTask(second.client.from(u"school_classes"_s).select(u"id"_s).execute())
                     .toArray()
                     .size(),
                 4);

        // Anonymous callers see none of the school's rows.
        ClientFixture anon(m_server->url(), m_server->anonKey());
        QCOMPARE(testsupport::awaitTask(anon.client.from(u"school_classes"_s).select(u"id"_s).execute())
                     .toArray()
                     .size(),
                 0);

        const QByteArray storedBeforeSignOut = second.store.blob();
        testsupport::awaitTask(second.client.auth().signOut());
        QCOMPARE(second.events.last(), AuthEvent::SignedOut);
        QVERIFY(second.store.blob().isEmpty());
        QVERIFY(!second.client.auth().currentSession());
        // With no session, the bearer token falls back to the anon key.
        QCOMPARE(second.client.auth().bearerToken(), m_server->anonKey());

        // The server ended that session: its refresh token no longer works.
        ClientFixture stale(m_server->url(), m_server->anonKey(), storedBeforeSignOut);
        testsupport::awaitTask(stale.client.auth().initialize());
        const auto refused = failureOf(stale.client.auth().refreshSession());
        QVERIFY(refused);
        QCOMPARE(refused->kind(), supabase::Error::Kind::Auth);
        QVERIFY(refused->status() >= 400 && refused->status() < 500);
        QCOMPARE(stale.events.last(), AuthEvent::SignedOut);
        QVERIFY(stale.store.blob().isEmpty());
    }

    // Starts a sign-in without awaiting it and signs out during the 400 ms store save. The final
    // 800 ms wait outlasts that save, so a late write would have landed by then. The store must
    // end empty, and the only event must be SignedOut.
    void signOutDuringASlowSaveLeavesNothingStored() {
        SlowSaveStore store;
        supabase::SupabaseClient client(m_server->url(), m_server->anonKey(), store);
        QList<AuthEvent> events;
        connect(
            &client.auth(), &supabase::AuthClient::authStateChanged, this,
            [&events](AuthEvent event, const std::optional<supabase::Session>&) { events.append(event); });
        auto signIn = client.auth().signInWithPassword(m_admin.email, m_admin.password);
        QTRY_VERIFY(store.saving); // the server answered; the session is being stored
        testsupport::awaitTask(client.auth().signOut());
        testsupport::awaitTask(std::move(signIn));
        QTest::qWait(800);
        QVERIFY(store.m_blob.isEmpty());
        // Listeners end on the state that holds: signed out, not a late "signed in".
        QCOMPARE(events, (QList<AuthEvent>{AuthEvent::SignedOut}));
    }

    // Starts three refreshes before awaiting any of them. All three must yield the same new
    // refresh token, emit one TokenRefreshed, and leave that token in the store.
    void concurrentRefreshesShareOneRotation() {
        auto admin = signedInAdmin();
        const QByteArray oldBlob = admin->store.blob();
        const QString oldRefresh = admin->client.auth().currentSession()->refreshToken;

        auto& auth = admin->client.auth();
        QCoro::Task<supabase::Session> tasks[] = {auth.refreshSession(), auth.refreshSession(),
                                                  auth.refreshSession()};
        QStringList refreshTokens;
        for (auto& task : tasks)
            refreshTokens.append(testsupport::awaitTask(std::move(task)).refreshToken);
        QCOMPARE(refreshTokens.count(refreshTokens.first()), 3);
        QVERIFY(refreshTokens.first() != oldRefresh);
        QCOMPARE(admin->events.count(AuthEvent::TokenRefreshed), 1);
        QCOMPARE(supabase::Session::fromBlob(admin->store.blob())->refreshToken, refreshTokens.first());

        // The session survived: the rotated token still refreshes, and calls still work.
        testsupport::awaitTask(auth.refreshSession());
        QCOMPARE(testsupport::awaitTask(admin->client.from(u"school_classes"_s).select(u"id"_s).execute())
                     .toArray()
                     .size(),
                 4);

        // The token used up by the shared refresh is refused, and that stale copy signs itself out.
        ClientFixture stale(m_server->url(), m_server->anonKey(), oldBlob);
        testsupport::awaitTask(stale.client.auth().initialize());
        QVERIFY(failureOf(stale.client.auth().refreshSession()));
        QVERIFY(!stale.client.auth().currentSession());
    }

    // Uses the admin's blob to build restores at several distances from expiry. Each refresh
    // rotates the refresh token, so the last case, which reuses the original blob, is refused.
    void refreshesRestoredAndExpiringSessions() {
        auto admin = signedInAdmin();
        const QByteArray blob = admin->store.blob();
        const qint64 now = QDateTime::currentSecsSinceEpoch();

        // Restored already past its expiry: refreshed during initialize().
        ClientFixture expired(m_server->url(), m_server->anonKey(), storedBlobWithExpiry(blob, now - 10));
        testsupport::awaitTask(expired.client.auth().initialize());
        QCOMPARE(expired.events, (QList<AuthEvent>{AuthEvent::InitialSession, AuthEvent::TokenRefreshed}));
        QVERIFY(expired.client.auth().currentSession()->expiresAt > now + 60);
        const QByteArray rotated = expired.store.blob();

        // Restored still valid but within 30 s of expiry: refreshed at once as well.
        ClientFixture soon(m_server->url(), m_server->anonKey(), storedBlobWithExpiry(rotated, now + 20));
        testsupport::awaitTask(soon.client.auth().initialize());
        QCOMPARE(soon.events, (QList<AuthEvent>{AuthEvent::InitialSession, AuthEvent::TokenRefreshed}));
        QCOMPARE(testsupport::awaitTask(soon.client.from(u"school_classes"_s).select(u"id"_s).execute())
                     .toArray()
                     .size(),
                 4);

        // Restored with 33 s left and no refresh due yet: once inside the 30 s margin, the next call
        // refreshes before it goes out.
        auto nearlyDue = *supabase::Session::fromBlob(soon.store.blob());
        nearlyDue.expiresAt = QDateTime::currentSecsSinceEpoch() + 33;
        nearlyDue.expiresIn = 40; // puts the timer's refresh 13 s ahead, out of the way
        ClientFixture beforeCall(m_server->url(), m_server->anonKey(), nearlyDue.toBlob());
        testsupport::awaitTask(beforeCall.client.auth().initialize());
        QCOMPARE(beforeCall.events, (QList<AuthEvent>{AuthEvent::InitialSession}));
        // After the 3.5 s wait, about 29.5 s remain of the 33, which is inside the 30 s margin.
        // The next query must refresh first, while the timer, due about 13 s out, has not yet
        // fired.
        QTest::qWait(3500);
        QCOMPARE(beforeCall.events, (QList<AuthEvent>{AuthEvent::InitialSession}));
        testsupport::awaitTask(beforeCall.client.from(u"school_classes"_s).select(u"id"_s).execute());
        QCOMPARE(beforeCall.events, (QList<AuthEvent>{AuthEvent::InitialSession, AuthEvent::TokenRefreshed}));

        // A restored session whose refresh is refused is cleared.
        ClientFixture used(m_server->url(), m_server->anonKey(), storedBlobWithExpiry(blob, now - 10));
        testsupport::awaitTask(used.client.auth().initialize());
        QCOMPARE(used.events, (QList<AuthEvent>{AuthEvent::InitialSession, AuthEvent::SignedOut}));
        QVERIFY(used.store.blob().isEmpty());
        QVERIFY(!used.client.auth().currentSession());
    }

    // A separate server with 3 s tokens and its own school S3, destroyed when the test returns. It
    // exercises the refresh timer and the refresh that follows a 401.
    void shortLivedTokensRefreshByTimerAndOnRejection() {
        server::ServerSettings settings;
        settings.logRequests = false;
        settings.accessTokenLifetimeSecs = 3;
        testsupport::TestServer shortLived(settings);
        shortLived.createSchool(u"Scuola Tre"_s, u"S3"_s);
        const auto user = shortLived.createUser(u"S3"_s, u"ADMIN"_s, u"breve@example.it"_s);

        // The timer refreshes ahead of expiry without any call being made.
        ClientFixture timed(shortLived.url(), shortLived.anonKey());
        testsupport::awaitTask(timed.client.auth().signInWithPassword(user.email, user.password));
        QTRY_VERIFY_WITH_TIMEOUT(timed.events.contains(AuthEvent::TokenRefreshed), 5000);

        // A session that claims a long life although its token has expired: the server's 401
        // triggers one refresh and the call is sent again.
        QJsonObject raw = shortLived.signInSession(user.email, user.password);
        raw[u"expires_at"_s] = QDateTime::currentSecsSinceEpoch() + 3600;
        ClientFixture restored(shortLived.url(), shortLived.anonKey(),
                               supabase::Session::fromJson(raw)->toBlob());
        testsupport::awaitTask(restored.client.auth().initialize());
        QTest::qWait(3500);
        QVERIFY(restored.events == QList<AuthEvent>{AuthEvent::InitialSession});
        const auto result = failureOf(restored.client.from(u"school_classes"_s).select().execute());
        QVERIFY2(!result, result ? qPrintable(result->message()) : "");
        QVERIFY(restored.events.contains(AuthEvent::TokenRefreshed));
    }

    // Creates its own educator account, so changing the password does not affect the shared admin.
    void updatesUser() {
        const auto user =
            m_server->createUser(u"S1"_s, u"EDUCATOR"_s, u"educatore@example.it"_s, u"vecchia123"_s);
        ClientFixture fixture(m_server->url(), m_server->anonKey());
        testsupport::awaitTask(fixture.client.auth().signInWithPassword(user.email, user.password));

        // Setting the current password again is refused with 422 same_password before any real
        // change.
        const auto same =
            failureOf(fixture.client.auth().updateUser(QJsonObject{{u"password"_s, u"vecchia123"_s}}));
        QVERIFY(same);
        QCOMPARE(same->status(), 422);
        QCOMPARE(same->code(), u"same_password"_s);

        const QJsonObject updated = testsupport::awaitTask(
            fixture.client.auth().updateUser(QJsonObject{{u"password"_s, u"nuova4567"_s}}));
        QCOMPARE(updated[u"id"_s].toString(), user.id);
        QCOMPARE(fixture.events.last(), AuthEvent::UserUpdated);

        // A fresh client proves the password changed on the server: the old one fails and the new
        // one signs in.
        ClientFixture again(m_server->url(), m_server->anonKey());
        QVERIFY(failureOf(again.client.auth().signInWithPassword(user.email, u"vecchia123"_s)));
        testsupport::awaitTask(again.client.auth().signInWithPassword(user.email, u"nuova4567"_s));
    }

    // Uploads a logo, checks that duplicates, overwrites and another school's path are handled,
    // fetches the public URL without credentials, then removes the object.
    void storageRoundTrip() {
        auto admin = signedInAdmin();
        auto& storage = admin->client.storage();
        const QByteArray bytes("\xff\xd8\xff fake jpeg", 14);

        // The leading slash in the path is dropped, so the returned key is bucket/name with a
        // single separator.
        const QString key =
            testsupport::awaitTask(storage.upload(u"school_logos"_s, u"/S1_1740990000000.jpg"_s, bytes));
        QCOMPARE(key, u"school_logos/S1_1740990000000.jpg"_s);

        const auto duplicate = failureOf(storage.upload(u"school_logos"_s, u"S1_1740990000000.jpg"_s, bytes));
        QVERIFY(duplicate);
        QCOMPARE(duplicate->kind(), supabase::Error::Kind::Storage);
        QCOMPARE(duplicate->status(), 409);
        QCOMPARE(duplicate->code(), u"ResourceAlreadyExists"_s);
        // The trailing true lets this upload replace the existing object. Its content gains a "!",
        // which the public fetch below must return.
        testsupport::awaitTask(
            storage.upload(u"school_logos"_s, u"S1_1740990000000.jpg"_s, bytes + "!", {}, true));

        // S1's admin may not write a path starting with S2, so the upload is refused with 403.
        const auto otherSchool = failureOf(storage.upload(u"school_logos"_s, u"S2_1.jpg"_s, bytes));
        QVERIFY(otherSchool);
        QCOMPARE(otherSchool->status(), 403);

        const QUrl publicUrl = storage.getPublicUrl(u"school_logos"_s, u"S1_1740990000000.jpg"_s);
        QNetworkAccessManager network;
        std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(publicUrl)));
        QTRY_VERIFY(reply->isFinished());
        QCOMPARE(reply->readAll(), bytes + "!");
        QCOMPARE(reply->header(QNetworkRequest::ContentTypeHeader).toString(), u"image/jpeg"_s);

        // The missing file is skipped without error. Only the object actually removed is listed,
        // and a second removal returns an empty list.
        const QJsonArray removed = testsupport::awaitTask(
            storage.remove(u"school_logos"_s, {u"S1_1740990000000.jpg"_s, u"S1_missing.jpg"_s}));
        QCOMPARE(removed.size(), 1);
        QCOMPARE(removed.first()[u"name"_s].toString(), u"S1_1740990000000.jpg"_s);
        QVERIFY(
            testsupport::awaitTask(storage.remove(u"school_logos"_s, {u"S1_1740990000000.jpg"_s})).isEmpty());
    }

    void invokesFunctions() {
        auto admin = signedInAdmin();
        const auto missing = failureOf(admin->client.functions().invoke(u"no-such-function"_s));
        QVERIFY(missing);
        QCOMPARE(missing->kind(), supabase::Error::Kind::Functions);
        QCOMPARE(missing->status(), 404);
        QCOMPARE(missing->message(), u"Requested function was not found"_s);

        // The email has a leading blank and capitals, and the stored profile is found under its
        // trimmed lowercase form.
        const QJsonObject educator{{u"op"_s, u"sign_up_educator"_s},
                                   {u"email"_s, u" Laura.Bianchi@Example.it"_s},
                                   {u"password"_s, u"segreta123"_s},
                                   {u"first_name"_s, u"Laura"_s},
                                   {u"last_name"_s, u"Bianchi"_s},
                                   {u"phone_number"_s, u"333"_s},
                                   {u"gender"_s, u"F"_s},
                                   {u"school_id"_s, u"S1"_s}};
        const QJsonValue created =
            testsupport::awaitTask(admin->client.functions().invoke(u"account-admin"_s, educator));
        QVERIFY(!created[u"id"_s].toString().isEmpty());
        QCOMPARE(m_server->rows(u"profiles"_s, u"email=eq.laura.bianchi@example.it"_s).size(), 1);

        // Without a session the call carries the anon key and the function refuses it.
        ClientFixture anon(m_server->url(), m_server->anonKey());
        const auto refused = failureOf(anon.client.functions().invoke(u"account-admin"_s, educator));
        QVERIFY(refused);
        QCOMPARE(refused->status(), 403);
        QCOMPARE(refused->message(), u"operazione non consentita"_s);
        QVERIFY(refused->details().contains(u"operazione non consentita"_s));
    }
};

PIMBROOK_TEST_CLASS(SupabaseServerTest)

#include "test_supabase_server.moc"
