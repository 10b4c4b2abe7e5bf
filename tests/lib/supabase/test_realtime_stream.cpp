/*
 * Runs realtime streams against a local test server and checks the row lists they emit. Each test
 * starts a fresh server seeded with schools S1 and S2, an S1 admin and three fees, then signs in a
 * client and opens streams on school_fees filtered by school_id. StreamClientFixture holds the
 * session store and client, with fast retry timing, and records auth events. StreamRecorder owns
 * one stream and keeps every list, error and close it emits, so checks can run after the signals.
 * The tests then write rows, restart the server, let tokens expire or have joins refused, and
 * compare what the recorder saw.
 */
#include "await_task.h"
#include "supabase/auth_client.h"
#include "supabase/memory_session_store.h"
#include "supabase/realtime_client.h"
#include "supabase/realtime_stream.h"
#include "supabase/session.h"
#include "supabase/supabase_client.h"
#include "test_registry.h"
#include "test_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using supabase::AuthEvent;
using supabase::RealtimeStream;

namespace {

// Keeps the fields of a supabase::Error that the tests compare, copied inside the signal handler
// so they can be inspected after it returns.
struct ReportedError {
    supabase::Error::Kind kind;
    QString code;
    QString message;
};

// A signed-in client with quick retries, recording its auth events.
struct StreamClientFixture {
    // The store is built from storedBlob first because it is declared before client, which is
    // constructed on it. A non-empty blob lets initialize() restore that session. The 3 s join
    // timeout and the 50/100/200 ms backoff keep rejoin attempts well inside QTRY timeouts.
    explicit StreamClientFixture(const testsupport::TestServer& server, QByteArray storedBlob = {})
        : store(std::move(storedBlob))
        , client(server.url(), server.anonKey(), store) {
        supabase::RealtimeTiming timing;
        timing.joinTimeout = 3s;
        timing.backoff = {50ms, 100ms, 200ms};
        client.realtime().setTiming(timing);
        // Connected with the client as context, so the lambda stops firing once the client is
        // destroyed, before the fixture's events list is.
        QObject::connect(
            &client.auth(), &supabase::AuthClient::authStateChanged, &client,
            [this](AuthEvent event, const std::optional<supabase::Session>&) { events.append(event); });
    }

    supabase::MemorySessionStore store;
    supabase::SupabaseClient client;
    // Auth events in emission order, e.g. InitialSession then TokenRefreshed.
    QList<AuthEvent> events;
};

// Everything a stream emits.
struct StreamRecorder {
    // Takes ownership of the stream. Every connection uses the stream as its context, so the
    // handlers are cut when the stream is deleted.
    explicit StreamRecorder(RealtimeStream* created)
        : stream(created) {
        QObject::connect(stream.get(), &RealtimeStream::rowsChanged, stream.get(),
                         [this](const QJsonArray& rows) { lists.append(rows); });
        QObject::connect(stream.get(), &RealtimeStream::errorOccurred, stream.get(),
                         [this](const supabase::Error& error) {
                             errors.append({error.kind(), error.code(), error.message()});
                         });
        QObject::connect(stream.get(), &RealtimeStream::closed, stream.get(), [this] { ++closedCount; });
    }

    // Reads the ids of the most recent list only, and returns an empty list before the first
    // emission. Sorting is the default for set comparisons. Pass false to keep the stream's own
    // order when testing an ordered, limited stream.
    QStringList lastIds(bool sorted = true) const {
        QStringList ids;
        if (lists.isEmpty()) return ids;
        for (const QJsonValue& row : lists.last())
            ids.append(row[u"id"_s].toString());
        if (sorted) ids.sort();
        return ids;
    }
    // lists.value(size - 1) gives an empty array when nothing has been emitted yet, so this
    // returns an empty object rather than indexing out of range.
    QJsonObject lastRow(const QString& id) const {
        for (const QJsonValue& row : lists.value(lists.size() - 1))
            if (row[u"id"_s].toString() == id) return row.toObject();
        return {};
    }
    // Searches every list ever emitted, not just the last one, so a row that showed up briefly and
    // then vanished still counts.
    bool everListed(const QString& id) const {
        for (const QJsonArray& rows : lists)
            for (const QJsonValue& row : rows)
                if (row[u"id"_s].toString() == id) return true;
        return false;
    }
    // Joins errors as "code: message" pairs separated by "; ", for QVERIFY2 failure messages.
    QString errorSummary() const {
        QStringList out;
        for (const ReportedError& error : errors)
            out.append(error.code + u": "_s + error.message);
        return out.join(u"; "_s);
    }

    QList<QJsonArray> lists;
    QList<ReportedError> errors;
    int closedCount = 0;
    std::unique_ptr<RealtimeStream> stream; // last: goes first, before what its signals write to
};

// Builds one school_fees row whose child_id points to the child seeded for the same school. For
// example, fee("f1", "S1", 100) names child c_S1 and carries amount 100.
QJsonObject fee(const QString& id, const QString& schoolId, double amount) {
    return {{u"id"_s, id},
            {u"school_id"_s, schoolId},
            {u"child_id"_s, u"c_"_s + schoolId},
            {u"description"_s, u"Retta "_s + id},
            {u"iban"_s, u"IT60X0542811101000000123456"_s},
            {u"amount"_s, amount},
            {u"due_date"_s, u"2025-03-05T00:00:00"_s}};
}

// Base64url-decodes the second dot-separated segment of the token and parses it as JSON. A token
// without that segment, or with one that does not parse, yields an empty object.
QJsonObject jwtClaims(const QString& token) {
    const QByteArray payload = token.section(u'.', 1, 1).toLatin1();
    return QJsonDocument::fromJson(QByteArray::fromBase64(payload, QByteArray::Base64UrlEncoding)).object();
}

} // namespace

// Every test calls startServer itself, and cleanup() destroys the server after each test, so no
// test sees another's writes.
class RealtimeStreamTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::TestServer> m_server;
    testsupport::SeededUser m_admin;

    // Seeds children c_S1 and c_S2, plus fees f1 (100) and f2 (50) in S1 and x1 (70) in S2. An S1
    // stream therefore starts with exactly f1 and f2.
    void startServer(const server::ServerSettings& settings = {}) {
        m_server = std::make_unique<testsupport::TestServer>(settings);
        m_server->createSchool(u"Scuola Uno"_s, u"S1"_s);
        m_server->createSchool(u"Scuola Due"_s, u"S2"_s);
        m_admin = m_server->createUser(u"S1"_s, u"ADMIN"_s, u"admin@example.it"_s);
        // A fee names a child of its own school.
        m_server->seed(u"children"_s, {QJsonObject{{u"id"_s, u"c_S1"_s}, {u"school_id"_s, u"S1"_s}},
                                       QJsonObject{{u"id"_s, u"c_S2"_s}, {u"school_id"_s, u"S2"_s}}});
        m_server->seed(u"school_fees"_s,
                       {fee(u"f1"_s, u"S1"_s, 100), fee(u"f2"_s, u"S1"_s, 50), fee(u"x1"_s, u"S2"_s, 70)});
    }

    // Waits for sign-in to finish, so streams opened afterwards join with the admin's token rather
    // than the anon key.
    std::unique_ptr<StreamClientFixture> signedInAdmin() {
        auto fixture = std::make_unique<StreamClientFixture>(*m_server);
        testsupport::awaitTask(fixture->client.auth().signInWithPassword(m_admin.email, m_admin.password));
        return fixture;
    }

    // Runs the query to completion before the test starts polling the stream for the change.
    static void write(supabase::QueryBuilder query) { testsupport::awaitTask(query.execute()); }

    // Opens a stream on school_fees keyed by id and filtered to school_id equal to schoolId. The
    // caller wraps it in a StreamRecorder, which takes ownership.
    RealtimeStream* feesOf(StreamClientFixture& fixture, const QString& schoolId) {
        return fixture.client.realtime().stream(u"school_fees"_s, {u"id"_s}, u"school_id"_s, schoolId);
    }

private Q_SLOTS:
    void cleanup() { m_server.reset(); }

    // Opens two S1 streams. top orders by amount descending and keeps 2 rows, so it starts as f1
    // (100), f2 (50). After f3 (200) is inserted it becomes f3, f1. After f1 is deleted it becomes
    // f3, f2.
    void streamFollowsChanges() {
        startServer();
        auto admin = signedInAdmin();
        supabase::SupabaseClient& client = admin->client;
        StreamRecorder all(feesOf(*admin, u"S1"_s));
        StreamRecorder top(client.realtime().stream(u"school_fees"_s, {u"id"_s}, u"school_id"_s, u"S1"_s,
                                                    supabase::StreamOrder{u"amount"_s, false, std::nullopt},
                                                    2));

        QTRY_COMPARE(all.lists.size(), 1);
        QCOMPARE(all.lastIds(), (QStringList{u"f1"_s, u"f2"_s}));
        QTRY_COMPARE(top.lists.size(), 1);
        QCOMPARE(top.lastIds(false), (QStringList{u"f1"_s, u"f2"_s}));

        // Written straight into the server for school S2 with the highest amount. Neither stream
        // may list it, not even the top-2 one.
        m_server->seed(u"school_fees"_s, {fee(u"x2"_s, u"S2"_s, 999)}); // another school's row
        write(client.from(u"school_fees"_s).insert(fee(u"f3"_s, u"S1"_s, 200)));
        QTRY_COMPARE(all.lastIds(), (QStringList{u"f1"_s, u"f2"_s, u"f3"_s}));
        QTRY_COMPARE(top.lastIds(false), (QStringList{u"f3"_s, u"f1"_s}));

        write(
            client.from(u"school_fees"_s)
                .update({{u"is_confirmed_by_admin"_s, true}, {u"receipt_path"_s, u"https://x.test/f2.pdf"_s}})
                .eq(u"id"_s, u"f2"_s));
        QTRY_COMPARE(all.lastRow(u"f2"_s).value(u"is_confirmed_by_admin"_s), QJsonValue(true));
        QCOMPARE(all.lastRow(u"f2"_s).value(u"receipt_path"_s).toString(), u"https://x.test/f2.pdf"_s);
        QCOMPARE(all.lastIds(), (QStringList{u"f1"_s, u"f2"_s, u"f3"_s}));

        write(client.from(u"school_fees"_s).remove().eq(u"id"_s, u"f1"_s));
        QTRY_COMPARE(all.lastIds(), (QStringList{u"f2"_s, u"f3"_s}));
        QTRY_COMPARE(top.lastIds(false), (QStringList{u"f3"_s, u"f2"_s}));

        // Each change emitted once: the initial list plus insert, update, delete.
        QCOMPARE(all.lists.size(), 4);
        // x1 is S2's seeded fee and x2 the one just added; the S1 filter must have kept both out
        // of every list.
        QVERIFY(!all.everListed(u"x1"_s) && !all.everListed(u"x2"_s));
        QVERIFY2(all.errors.isEmpty() && top.errors.isEmpty(), qPrintable(all.errorSummary()));

        // Cancelling leaves the channels; with none left the socket closes.
        QCOMPARE(m_server->backend().realtime().connectionCount(), 1);
        all.stream.reset();
        top.stream->cancel();
        QTRY_VERIFY(!client.realtime().isConnected());
        QTRY_COMPARE(m_server->backend().realtime().connectionCount(), 0);
        QVERIFY(client.realtime().channels().isEmpty());
    }

    // A single 1000 ms backoff step leaves time to seed f9 while the client is disconnected. The
    // stream can then only learn of f9 by reloading the whole list after it rejoins.
    void reconnectReloads() {
        startServer();
        auto admin = signedInAdmin();
        supabase::RealtimeClient& realtime = admin->client.realtime();
        supabase::RealtimeTiming timing = realtime.timing();
        timing.backoff = {1000ms}; // long enough to write while the client is away
        realtime.setTiming(timing);
        StreamRecorder fees(feesOf(*admin, u"S1"_s));
        QTRY_COMPARE(fees.lists.size(), 1);
        QSignalSpy connection(&realtime, &supabase::RealtimeClient::connectionChanged);

        m_server->restart();
        // Written while nobody listens: only the reload after the rejoin can bring it.
        m_server->seed(u"school_fees"_s, {fee(u"f9"_s, u"S1"_s, 10)});
        QVERIFY(!fees.everListed(u"f9"_s));

        QTRY_COMPARE_WITH_TIMEOUT(fees.lastIds(), (QStringList{u"f1"_s, u"f2"_s, u"f9"_s}), 10000);
        // The rejoin adds exactly one list, the reload, on top of the initial one.
        // connectionChanged fires twice, false and then true.
        QCOMPARE(fees.lists.size(), 2);
        QCOMPARE(connection.size(), 2);
        QCOMPARE(connection.at(0).at(0).toBool(), false);
        QCOMPARE(connection.at(1).at(0).toBool(), true);

        // The rejoined channel is live again.
        write(admin->client.from(u"school_fees"_s).insert(fee(u"f4"_s, u"S1"_s, 40)));
        QTRY_COMPARE(fees.lastIds(), (QStringList{u"f1"_s, u"f2"_s, u"f4"_s, u"f9"_s}));
        QVERIFY2(fees.errors.isEmpty(), qPrintable(fees.errorSummary()));
        QVERIFY(fees.stream->isActive());

        // The client may go first: its stream stops quietly and can still be deleted.
        admin.reset();
        QVERIFY(!fees.stream->isActive());
        QVERIFY(!fees.stream->channel());
        QTRY_COMPARE(m_server->backend().realtime().connectionCount(), 0);
        fees.stream.reset();
    }

    // The server checks every 50 ms and drops sockets idle for 1000 ms. Heartbeats every 100 ms
    // must keep the connection across a 2500 ms wait with no drop, no rejoin and no reload.
    void heartbeatKeepsQuietSocketOpen() {
        // The server drops sockets silent for 1 s here; heartbeats every 100 ms keep this one.
        startServer();
        server::RealtimeSettings realtimeSettings = m_server->backend().realtime().settings();
        realtimeSettings.housekeepingMs = 50;
        realtimeSettings.idleTimeoutMs = 1000;
        m_server->backend().realtime().setSettings(realtimeSettings);
        auto admin = signedInAdmin();
        supabase::RealtimeClient& realtime = admin->client.realtime();
        supabase::RealtimeTiming timing = realtime.timing();
        timing.heartbeatInterval = 100ms;
        realtime.setTiming(timing);
        StreamRecorder fees(feesOf(*admin, u"S1"_s));
        QTRY_COMPARE(fees.lists.size(), 1);
        QSignalSpy connection(&realtime, &supabase::RealtimeClient::connectionChanged);

        QTest::qWait(2500);
        QCOMPARE(connection.size(), 0);
        QCOMPARE(fees.lists.size(), 1); // no reload: the channel was never rejoined
        write(admin->client.from(u"school_fees"_s).insert(fee(u"f6"_s, u"S1"_s, 6)));
        QTRY_COMPARE(fees.lastIds(), (QStringList{u"f1"_s, u"f2"_s, u"f6"_s}));
    }

    // Access tokens live 4 s and the server checks every 100 ms. The test waits until a second
    // past the first token's expiry, then requires a TokenRefreshed event, a live insert, no
    // errors and no close.
    void tokenRefreshKeepsChannel() {
        // Tokens of a few seconds, checked often: a channel still holding the first token would be
        // closed by the server once it expires.
        server::ServerSettings settings;
        settings.accessTokenLifetimeSecs = 4;
        startServer(settings);
        server::RealtimeSettings realtimeSettings = m_server->backend().realtime().settings();
        realtimeSettings.housekeepingMs = 100;
        m_server->backend().realtime().setSettings(realtimeSettings);

        auto admin = signedInAdmin();
        const qint64 firstExpiry = admin->client.auth().currentSession()->expiresAt;
        StreamRecorder fees(feesOf(*admin, u"S1"_s));
        QTRY_COMPARE(fees.lists.size(), 1);

        QTRY_VERIFY_WITH_TIMEOUT(QDateTime::currentSecsSinceEpoch() > firstExpiry + 1, 10000);
        QVERIFY(admin->events.contains(AuthEvent::TokenRefreshed));
        write(admin->client.from(u"school_fees"_s).insert(fee(u"f5"_s, u"S1"_s, 5)));
        QTRY_COMPARE(fees.lastIds(), (QStringList{u"f1"_s, u"f2"_s, u"f5"_s}));
        QVERIFY2(fees.errors.isEmpty(), qPrintable(fees.errorSummary()));
        QCOMPARE(fees.closedCount, 0);
    }

    // One row per kind of bad access token. The refusal column holds the expected start of the
    // error message, and an empty refusal means the client should recover with no error.
    void refusedJoin_data() {
        QTest::addColumn<QString>("tokenKind");
        QTest::addColumn<QString>("refusal"); // start of the reported reason; empty: none reported
        QTest::newRow("expired token is refreshed and the join retried") << u"expired"_s << QString();
        QTest::newRow("malformed token is reported") << u"malformed"_s << u"MalformedJWT"_s;
        QTest::newRow("token of another signer is reported") << u"foreign"_s << u"JwtSignatureError"_s;
    }
    // Builds a stored session whose refresh token is good but whose access token is bad.
    // expires_at is set an hour ahead, so the client does not refresh it on its own. Only the
    // server's refusal of the channel join can expose the bad token.
    void refusedJoin() {
        QFETCH(QString, tokenKind);
        QFETCH(QString, refusal);
        startServer();
        // A stored session whose access token the server will refuse, though the client believes it
        // valid for an hour (as with a clock that is off); its refresh token is good.
        QJsonObject session = m_server->signInSession(m_admin.email, m_admin.password);
        QJsonObject claims = jwtClaims(session.value(u"access_token"_s).toString());
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        QString token;
        if (tokenKind == u"expired"_s) {
            // Re-signed with the server's own key but expired 300 s ago, so the signature is fine
            // and only the expiry fails.
            claims.insert(u"exp"_s, now - 300);
            token = m_server->backend().jwt().sign(claims);
        } else if (tokenKind == u"foreign"_s) {
            token = server::JwtCodec("another secret entirely").sign(claims);
        } else {
            token = u"not-a-token"_s;
        }
        session.insert(u"access_token"_s, token);
        session.insert(u"expires_in"_s, 3600);
        session.insert(u"expires_at"_s, now + 3600);
        StreamClientFixture fixture(*m_server, supabase::Session::fromJson(session)->toBlob());
        testsupport::awaitTask(fixture.client.auth().initialize());

        StreamRecorder fees(feesOf(fixture, u"S1"_s));
        // Expired case: the refused join should trigger one token refresh and a successful retried
        // join, producing the initial list with no reported error.
        if (refusal.isEmpty()) {
            QTRY_COMPARE(fees.lists.size(), 1);
            QCOMPARE(fees.lastIds(), (QStringList{u"f1"_s, u"f2"_s}));
            QVERIFY(fixture.events.contains(AuthEvent::TokenRefreshed));
            QVERIFY2(fees.errors.isEmpty(), qPrintable(fees.errorSummary()));
            return;
        }

        // Malformed or foreign token: the stream reports one Realtime error, coded CHANNEL_ERROR,
        // and gets no list. It stays active and waits. It joins only after a fresh sign-in
        // supplies a new token.
        QTRY_COMPARE(fees.errors.size(), 1);
        QCOMPARE(fees.errors.at(0).kind, supabase::Error::Kind::Realtime);
        QCOMPARE(fees.errors.at(0).code, u"CHANNEL_ERROR"_s);
        QVERIFY2(fees.errors.at(0).message.startsWith(refusal), qPrintable(fees.errors.at(0).message));
        // Not retried with the same token (retries here would come every 50-200 ms).
        QTest::qWait(500);
        QCOMPARE(fees.errors.size(), 1);
        QVERIFY(fees.lists.isEmpty());
        QVERIFY(fees.stream->isActive());

        // A new token gets the channel joined.
        testsupport::awaitTask(fixture.client.auth().signInWithPassword(m_admin.email, m_admin.password));
        QTRY_COMPARE(fees.lists.size(), 1);
        QCOMPARE(fees.lastIds(), (QStringList{u"f1"_s, u"f2"_s}));
    }

    // The initial select on a table that does not exist fails, which closes the stream once. It
    // leaves lastError set and no list emitted. With no channel left, the realtime socket
    // disconnects.
    void failedFirstSelectEndsStream() {
        startServer();
        auto admin = signedInAdmin();
        StreamRecorder missing(
            admin->client.realtime().stream(u"no_such_table"_s, {u"id"_s}, u"school_id"_s, u"S1"_s));
        QTRY_COMPARE(missing.closedCount, 1);
        QVERIFY(!missing.errors.isEmpty());
        QVERIFY(missing.lists.isEmpty());
        QVERIFY(!missing.stream->isActive());
        QVERIFY(missing.stream->lastError());
        QTRY_VERIFY(!admin->client.realtime().isConnected());
    }
};

PIMBROOK_TEST_CLASS(RealtimeStreamTest)
#include "test_realtime_stream.moc"
