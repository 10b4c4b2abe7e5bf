// Channel life on the realtime endpoint over a real websocket: join replies and the
// system message in both frame versions, heartbeats, refused joins, unservable bindings,
// token updates, leave, server-side expiry, and sockets refused or closed by the server.

#include "auth/jwt_codec.h"
#include "phoenix_test_client.h"
#include "test_registry.h"
#include "test_server.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

// Every slot shares one server built in initTestCase, so fees, users and tokens pile up across
// tests. cleanup restores the realtime defaults after each slot, so a shortened housekeeping
// period set by one test does not leak into the next.
class RealtimeChannelTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::TestServer> m_server;
    // Administrator of the one school; signedToken puts this user's id in the sub claim.
    testsupport::SeededUser m_admin;
    // A parent who owns m_parentChild but not m_otherChild, which lets the token-update test show
    // visibility changing.
    testsupport::SeededUser m_parent;
    QString m_adminToken;
    QString m_parentToken;
    // A child of m_parent, so fees on it are visible both to that parent and to the administrator.
    QString m_parentChild;
    // A child of another parent in the same school, so its fees are hidden from m_parent but
    // visible to the administrator.
    QString m_otherChild;
    // Grows with each insertFee call, so fee ids stay unique across all slots on the shared
    // server.
    int m_feeCounter = 0;

    // Builds claims for the administrator with exp relative to now and signs them with the
    // server's own codec, so only the claims decide the outcome. For example, -300 gives a token
    // that expired five minutes ago and 2 one that expires in about two seconds.
    QString signedToken(qint64 expOffsetSecs, const QString& role = u"authenticated"_s) const {
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        QJsonObject claims{{u"sub"_s, m_admin.id},
                           {u"aud"_s, u"authenticated"_s},
                           {u"iat"_s, now - 10},
                           {u"exp"_s, now + expOffsetSecs}};
        // An empty role leaves the role claim out altogether, which is the "no-role" refused-join
        // case.
        if (!role.isEmpty()) claims.insert(u"role"_s, role);
        return m_server->backend().jwt().sign(claims);
    }

    // A fee of `child` in the school, inserted by the service role; returns its id.
    QString insertFee(const QString& child) {
        // The ids come out as "fee-ch-1", "fee-ch-2" and so on, in call order.
        const QString id = u"fee-ch-%1"_s.arg(++m_feeCounter);
        m_server->seed(u"school_fees"_s, QJsonArray{QJsonObject{{u"id"_s, id},
                                                                {u"school_id"_s, m_admin.schoolId},
                                                                {u"child_id"_s, child},
                                                                {u"description"_s, u"Retta "_s + id},
                                                                {u"iban"_s, u"IT00X"_s},
                                                                {u"amount"_s, 120.5},
                                                                {u"due_date"_s, u"2025-03-05T00:00:00"_s}}});
        return id;
    }

    // Collects record.id from each change on `topic` in arrival order. A change with no record
    // yields an empty string.
    static QStringList recordIds(const PhoenixTestClient& client, const QString& topic) {
        QStringList ids;
        for (const auto& data : client.changes(topic))
            ids.append(data.value(u"record"_s).toObject().value(u"id"_s).toString());
        return ids;
    }

private Q_SLOTS:
    // Seeds the school, three users and two children, then signs in once. All later slots reuse
    // these tokens.
    void initTestCase() {
        server::ServerSettings settings;
        settings.logRequests = false;
        m_server = std::make_unique<testsupport::TestServer>(settings);
        const QString school = m_server->createSchool(u"Scuola Girasole"_s, u"S1"_s);
        m_admin = m_server->createUser(school, u"ADMIN"_s, u"admin@girasole.it"_s);
        m_parent = m_server->createUser(school, u"PARENT"_s, u"genitore@girasole.it"_s);
        // Only this parent's child id is needed later, so the user stays local.
        const auto otherParent = m_server->createUser(school, u"PARENT"_s, u"altro@girasole.it"_s);
        m_parentChild = u"child-own"_s;
        m_otherChild = u"child-other"_s;
        m_server->seed(u"children"_s, QJsonArray{QJsonObject{{u"id"_s, m_parentChild},
                                                             {u"school_id"_s, school},
                                                             {u"parent_id"_s, m_parent.id},
                                                             {u"first_name"_s, u"Luca"_s}},
                                                 QJsonObject{{u"id"_s, m_otherChild},
                                                             {u"school_id"_s, school},
                                                             {u"parent_id"_s, otherParent.id},
                                                             {u"first_name"_s, u"Sara"_s}}});
        m_adminToken = m_server->signIn(m_admin);
        m_parentToken = m_server->signIn(m_parent);
    }

    // Resets realtime settings to their defaults after every slot.
    void cleanup() { m_server->backend().realtime().setSettings({}); }

    // Runs the join test once per frame form: object frames for 1.0.0 and array frames for 2.0.0.
    void joinReplyAndSubscribed_data() {
        QTest::addColumn<QString>("vsn");
        QTest::newRow("objects (1.0.0)") << u"1.0.0"_s;
        QTest::newRow("arrays (2.0.0)") << u"2.0.0"_s;
    }
    void joinReplyAndSubscribed() {
        QFETCH(QString, vsn);
        PhoenixTestClient client(*m_server, vsn);
        QVERIFY(client.waitConnected());
        // A filtered all-events binding and an unfiltered DELETE-only binding. The reply must echo
        // both in this order.
        const QJsonArray bindings{PhoenixTestClient::binding(u"school_fees"_s, u"school_id=eq.S1"_s),
                                  PhoenixTestClient::binding(u"school_fees"_s, {}, u"DELETE"_s)};
        const QString ref = client.join(kFeesTopic, bindings, m_adminToken);
        // The system message comes after the reply, so once it is here both frames are in.
        QTRY_VERIFY(!client.framesOf(u"system"_s).isEmpty());

        // The reply comes first, in the socket's own frame form.
        QCOMPARE(client.frames().size(), 2);
        // Parses the undecoded first frame to check the wire form rather than the client's
        // normalised view.
        const QJsonDocument raw = QJsonDocument::fromJson(client.rawFrames().first().toUtf8());
        if (client.isV2()) {
            QVERIFY(raw.isArray());
            QCOMPARE(raw.array().size(), 5);
            // For a join, the first element equals the ref returned by join().
            QCOMPARE(raw.array().at(0).toString(), ref); // join_ref echoed
        } else {
            QVERIFY(raw.isObject());
            // QJsonObject::keys() is sorted, so this also shows a 1.0.0 frame carries no join_ref
            // key.
            QCOMPARE(raw.object().keys(), (QStringList{u"event"_s, u"payload"_s, u"ref"_s, u"topic"_s}));
        }
        // frames() gives the same decoded shape for both versions, so the checks below are
        // version-independent.
        const QJsonObject reply = client.frames().first();
        QCOMPARE(reply.value(u"event"_s).toString(), u"phx_reply"_s);
        QCOMPARE(reply.value(u"topic"_s).toString(), kFeesTopic);
        QCOMPARE(reply.value(u"ref"_s).toString(), ref);
        const QJsonObject payload = reply.value(u"payload"_s).toObject();
        QCOMPARE(payload.value(u"status"_s).toString(), u"ok"_s);
        const QJsonArray entries =
            payload.value(u"response"_s).toObject().value(u"postgres_changes"_s).toArray();
        QCOMPARE(entries.size(), 2);
        // Each entry is the sent binding plus a server-assigned id. Taking the id out leaves an
        // entry that must equal the binding exactly.
        for (int i = 0; i < 2; ++i) {
            QJsonObject entry = entries.at(i).toObject();
            const QJsonValue id = entry.take(u"id"_s);
            // The id must be a JSON number with no fraction and above zero: 3 passes, while 2.5 or
            // 0 fail.
            QVERIFY(id.isDouble() && id.toDouble() == double(id.toInteger()) && id.toInteger() > 0);
            QCOMPARE(entry, bindings.at(i).toObject()); // same event/schema/table/filter, same order
        }
        // The two bindings of one join must not share an id.
        QVERIFY(entries.at(0).toObject().value(u"id"_s) != entries.at(1).toObject().value(u"id"_s));

        const QJsonObject system = client.frames().at(1);
        // The system message answers no request, so it carries a null ref.
        QVERIFY(system.value(u"ref"_s).isNull());
        QCOMPARE(system.value(u"topic"_s).toString(), kFeesTopic);
        // The whole payload is compared, so any extra key fails the test.
        QCOMPARE(system.value(u"payload"_s).toObject(),
                 (QJsonObject{{u"channel"_s, u"public:school_fees:0"_s},
                              {u"extension"_s, u"postgres_changes"_s},
                              {u"status"_s, u"ok"_s},
                              {u"message"_s, u"Subscribed to PostgreSQL"_s}}));

        // A heartbeat goes to the "phoenix" topic and is answered with ok and an empty response.
        const QString beat = client.send(u"phoenix"_s, u"heartbeat"_s, {});
        QTRY_VERIFY(!client.replyTo(beat).isEmpty());
        const QJsonObject beatReply = client.replyTo(beat);
        QCOMPARE(beatReply.value(u"topic"_s).toString(), u"phoenix"_s);
        QCOMPARE(beatReply.value(u"payload"_s).toObject(),
                 (QJsonObject{{u"status"_s, u"ok"_s}, {u"response"_s, QJsonObject{}}}));
    }

    void refusedJoin_data() {
        QTest::addColumn<QString>("topic");
        // The token column holds a keyword that refusedJoin maps to a concrete token.
        QTest::addColumn<QString>("token"); // "admin", "expired", "malformed", "foreign", "no-role"
        QTest::addColumn<QString>("reasonStart");
        QTest::newRow("expired") << kFeesTopic << u"expired"_s
                                 << u"InvalidJWTExpiration: Token has expired 3"_s;
        QTest::newRow("malformed") << kFeesTopic << u"malformed"_s << u"MalformedJWT: "_s;
        QTest::newRow("signed elsewhere") << kFeesTopic << u"foreign"_s << u"JwtSignatureError: "_s;
        QTest::newRow("no role claim") << kFeesTopic << u"no-role"_s << u"Unauthorized: "_s;
        // The admin token is valid here, so only the empty topic name can cause the refusal.
        QTest::newRow("missing topic name") << u"realtime:"_s << u"admin"_s << u"TopicNameRequired: "_s;
    }
    void refusedJoin() {
        QFETCH(QString, topic);
        QFETCH(QString, token);
        QFETCH(QString, reasonStart);
        // The token starts as the valid admin token, and each keyword below replaces it.
        QString accessToken = m_adminToken;
        if (token == u"expired") accessToken = signedToken(-300);
        if (token == u"malformed") accessToken = u"not-a-token"_s;
        // A token with valid claims signed with a different secret, so only the signature check
        // fails.
        if (token == u"foreign")
            accessToken = server::JwtCodec("another secret")
                              .sign(QJsonObject{{u"role"_s, u"anon"_s},
                                                {u"exp"_s, QDateTime::currentSecsSinceEpoch() + 600}});
        // A correct signature and expiry but no role claim.
        if (token == u"no-role") accessToken = signedToken(600, {});

        PhoenixTestClient client(*m_server);
        QVERIFY(client.waitConnected());
        const QString ref = client.join(topic, {PhoenixTestClient::binding(u"school_fees"_s)}, accessToken);
        QTRY_VERIFY(!client.replyTo(ref).isEmpty());
        const QJsonObject payload = client.replyTo(ref).value(u"payload"_s).toObject();
        // QVERIFY2 prints the full reason if the prefix check fails.
        QCOMPARE(payload.value(u"status"_s).toString(), u"error"_s);
        const QString reason = payload.value(u"response"_s).toObject().value(u"reason"_s).toString();
        QVERIFY2(reason.startsWith(reasonStart), qPrintable(reason));

        // Not joined: nothing is delivered and the topic is unknown to the socket.
        insertFee(m_parentChild);
        // Sending access_token to the topic checks whether the socket knows it; the reply reason
        // "unmatched topic" shows it does not.
        const QString beat = client.send(topic, u"access_token"_s, {{u"access_token"_s, m_adminToken}});
        QTRY_VERIFY(!client.replyTo(beat).isEmpty());
        QCOMPARE(client.replyTo(beat).value(u"payload"_s).toObject().value(u"response"_s).toObject(),
                 (QJsonObject{{u"reason"_s, u"unmatched topic"_s}}));
        // The access_token reply comes after the insert was handled on the server, so an empty
        // list here is meaningful.
        QVERIFY(client.framesOf(u"postgres_changes"_s).isEmpty());
        QVERIFY(client.framesOf(u"system"_s).isEmpty());
    }

    // Each row is a binding the server cannot serve. The join still replies ok, and the failure
    // comes in a system message with status error.
    void unservableBinding_data() {
        QTest::addColumn<QJsonObject>("binding");
        QTest::newRow("unknown table") << PhoenixTestClient::binding(u"school_secrets"_s);
        QTest::newRow("internal table") << PhoenixTestClient::binding(u"auth_users"_s);
        QTest::newRow("unknown filter column")
            << PhoenixTestClient::binding(u"school_fees"_s, u"colour=eq.red"_s);
        QTest::newRow("unsupported operator")
            << PhoenixTestClient::binding(u"school_fees"_s, u"school_id=like.S%"_s);
        // Built by hand to name the schema "private".
        QTest::newRow("other schema")
            << QJsonObject{{u"event"_s, u"*"_s}, {u"schema"_s, u"private"_s}, {u"table"_s, u"school_fees"_s}};
        QTest::newRow("unknown event") << PhoenixTestClient::binding(u"school_fees"_s, {}, u"TRUNCATE"_s);
    }
    void unservableBinding() {
        QFETCH(QJsonObject, binding);
        PhoenixTestClient client(*m_server);
        QVERIFY(client.waitConnected());
        const QString badTopic = u"realtime:public:bad:0"_s;
        const QString ref = client.join(badTopic, {binding}, m_adminToken);
        // Waits for the system message of this topic only, since a later join adds its own.
        QTRY_VERIFY(!client.framesOf(u"system"_s, badTopic).isEmpty());
        // The reply status stays ok even though the subscription failed.
        QCOMPARE(client.replyTo(ref).value(u"payload"_s).toObject().value(u"status"_s).toString(), u"ok"_s);
        const QJsonObject system =
            client.framesOf(u"system"_s, badTopic).first().value(u"payload"_s).toObject();
        QCOMPARE(system.value(u"status"_s).toString(), u"error"_s);
        QCOMPARE(system.value(u"extension"_s).toString(), u"postgres_changes"_s);
        QVERIFY(system.value(u"message"_s)
                    .toString()
                    .startsWith(u"Unable to subscribe to changes with given parameters"_s));

        // A well-formed channel on the same socket shows when the change has gone out.
        QVERIFY(client.joinAndWait(kFeesTopic, {PhoenixTestClient::binding(u"school_fees"_s)}, m_adminToken));
        const QString fee = insertFee(m_parentChild);
        QTRY_COMPARE(recordIds(client, kFeesTopic), QStringList{fee});
        QVERIFY(client.changes(badTopic).isEmpty());
    }

    // A channel joined with the parent's token switches to the administrator's token mid-life, and
    // delivery follows the new token's rules.
    void tokenUpdateChangesVisibility() {
        PhoenixTestClient client(*m_server);
        QVERIFY(client.waitConnected());
        QVERIFY(
            client.joinAndWait(kFeesTopic, {PhoenixTestClient::binding(u"school_fees"_s)}, m_parentToken));
        // After joinAndWait the first frame is the join reply, and its ref is the join_ref used
        // for later messages on the channel.
        const QString joinRef = client.frames().first().value(u"ref"_s).toString();

        // `hidden` is inserted before `own`, so a result of exactly {own} shows it was skipped
        // rather than still on its way.
        const QString hidden = insertFee(m_otherChild); // another family's fee: not for this parent
        const QString own = insertFee(m_parentChild);
        QTRY_COMPARE(recordIds(client, kFeesTopic), QStringList{own});

        // The channel now holds the administrator's token: no reply, and the rules follow it.
        const QString update =
            client.send(kFeesTopic, u"access_token"_s, {{u"access_token"_s, m_adminToken}}, joinRef);
        // Replies go out in request order, so once the heartbeat is answered the update has been
        // handled, and an empty reply to it is final.
        const QString beat = client.send(u"phoenix"_s, u"heartbeat"_s, {}); // answered after the update
        QTRY_VERIFY(!client.replyTo(beat).isEmpty());
        QVERIFY(client.replyTo(update).isEmpty());
        // The other family's fee is delivered now. `hidden`, written before the update, is not
        // replayed.
        const QString other = insertFee(m_otherChild);
        QTRY_COMPARE(recordIds(client, kFeesTopic), (QStringList{own, other}));
        QVERIFY(!recordIds(client, kFeesTopic).contains(hidden));
    }

    // `expired` picks a token that expired 12 seconds ago; otherwise the update sends "garbage".
    void badTokenUpdateClosesChannel_data() {
        QTest::addColumn<bool>("expired");
        QTest::addColumn<QString>("messageStart");
        QTest::newRow("expired") << true << u"Token has expired "_s;
        QTest::newRow("malformed") << false << u"MalformedJWT: "_s;
    }
    void badTokenUpdateClosesChannel() {
        QFETCH(bool, expired);
        QFETCH(QString, messageStart);
        PhoenixTestClient client(*m_server);
        QVERIFY(client.waitConnected());
        QVERIFY(client.joinAndWait(kFeesTopic, {PhoenixTestClient::binding(u"school_fees"_s)}, m_adminToken));
        const QString joinRef = client.frames().first().value(u"ref"_s).toString();
        // Clearing drops the join frames, so the count below holds only what the update caused.
        client.clear();

        client.send(kFeesTopic, u"access_token"_s,
                    {{u"access_token"_s, expired ? signedToken(-12) : u"garbage"_s}}, joinRef);
        QTRY_VERIFY(!client.framesOf(u"phx_close"_s).isEmpty());
        // Exactly two frames arrive: a system error first, then phx_close, with no reply to the
        // update.
        QCOMPARE(client.frames().size(), 2);
        const QJsonObject system = client.frames().first();
        QCOMPARE(system.value(u"event"_s).toString(), u"system"_s);
        const QJsonObject payload = system.value(u"payload"_s).toObject();
        QCOMPARE(payload.value(u"extension"_s).toString(), u"system"_s);
        QCOMPARE(payload.value(u"status"_s).toString(), u"error"_s);
        QVERIFY2(payload.value(u"message"_s).toString().startsWith(messageStart),
                 qPrintable(payload.value(u"message"_s).toString()));

        // Closed: later changes are not delivered (a fresh channel shows when one has gone out).
        client.clear();
        // A different topic suffix makes this a separate channel from the closed one.
        const QString probe = u"realtime:public:school_fees:1"_s;
        QVERIFY(client.joinAndWait(probe, {PhoenixTestClient::binding(u"school_fees"_s)}, m_adminToken));
        const QString fee = insertFee(m_parentChild);
        QTRY_COMPARE(recordIds(client, probe), QStringList{fee});
        // The probe has its change, so a change for the closed channel would have come by now.
        QVERIFY(client.changes(kFeesTopic).isEmpty());
    }

    void leaveRepliesThenCloses() {
        // Version 2.0.0 so that phx_close carries a join_ref the test can check.
        PhoenixTestClient client(*m_server, u"2.0.0"_s);
        QVERIFY(client.waitConnected());
        QVERIFY(client.joinAndWait(kFeesTopic, {PhoenixTestClient::binding(u"school_fees"_s)}, m_adminToken));
        const QString joinRef = client.frames().first().value(u"ref"_s).toString();
        client.clear();

        const QString ref = client.send(kFeesTopic, u"phx_leave"_s, {}, joinRef);
        // Leave answers with an ok reply first, then phx_close with the original join_ref and an
        // empty payload.
        QTRY_COMPARE(client.frames().size(), 2);
        QCOMPARE(client.frames().at(0).value(u"event"_s).toString(), u"phx_reply"_s);
        QCOMPARE(client.frames().at(0).value(u"ref"_s).toString(), ref);
        QCOMPARE(client.frames().at(0).value(u"payload"_s).toObject().value(u"status"_s).toString(), u"ok"_s);
        QCOMPARE(client.frames().at(1).value(u"event"_s).toString(), u"phx_close"_s);
        QCOMPARE(client.frames().at(1).value(u"join_ref"_s).toString(), joinRef);
        QCOMPARE(client.frames().at(1).value(u"payload"_s).toObject(), QJsonObject{});

        // The channel is already closed, so a second leave is answered with an error.
        const QString again = client.send(kFeesTopic, u"phx_leave"_s, {}, joinRef);
        QTRY_VERIFY(!client.replyTo(again).isEmpty());
        QCOMPARE(client.replyTo(again).value(u"payload"_s).toObject().value(u"status"_s).toString(),
                 u"error"_s);
    }

    void expiredTokenClosedByServer() {
        // Housekeeping runs every 100 ms, so token expiry is noticed soon after it passes.
        m_server->backend().realtime().setSettings({.housekeepingMs = 100});
        PhoenixTestClient client(*m_server);
        QVERIFY(client.waitConnected());
        // Expiry is in whole seconds: one second ahead may be a few milliseconds away, past before the join.
        QVERIFY(
            client.joinAndWait(kFeesTopic, {PhoenixTestClient::binding(u"school_fees"_s)}, signedToken(2)));
        // The token lapses in about two seconds, and the next housekeeping tick closes the
        // channel; five seconds leaves room for both.
        QTRY_VERIFY_WITH_TIMEOUT(!client.framesOf(u"phx_close"_s, kFeesTopic).isEmpty(), 5000);
        const auto systems = client.framesOf(u"system"_s, kFeesTopic);
        // Two system messages: "Subscribed" on join, then the expiry error.
        QCOMPARE(systems.size(), 2); // "Subscribed", then the expiry
        const QJsonObject payload = systems.last().value(u"payload"_s).toObject();
        QCOMPARE(payload.value(u"extension"_s).toString(), u"system"_s);
        QCOMPARE(payload.value(u"status"_s).toString(), u"error"_s);
        QVERIFY(payload.value(u"message"_s).toString().startsWith(u"Token has expired "_s));
        // Expiry closes the channel only, and the socket stays connected.
        QCOMPARE(client.socket().state(), QAbstractSocket::ConnectedState); // only the channel closes
    }

    void socketRefused_data() {
        // The "user" and "anon" keywords are mapped in socketRefused to the admin token and the
        // anon key.
        QTest::addColumn<QString>("apiKey"); // "", "garbage", "user"
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no key") << u""_s << u"/realtime/v1/websocket"_s << u"API key is missing"_s;
        QTest::newRow("not a key") << u"garbage"_s << u"/realtime/v1/websocket"_s << u"Invalid API key"_s;
        QTest::newRow("a user's token") << u"user"_s << u"/realtime/v1/websocket"_s << u"Invalid API key"_s;
        // A valid anon key on the wrong path, so only the route is refused.
        QTest::newRow("other path") << u"anon"_s << u"/socket"_s << u"no Route matched with those values"_s;
    }
    void socketRefused() {
        QFETCH(QString, apiKey);
        QFETCH(QString, path);
        QFETCH(QString, reason);
        if (apiKey == u"user") apiKey = m_adminToken;
        if (apiKey == u"anon") apiKey = m_server->anonKey();
        // The path is overwritten after endpoint() builds the URL, and the rest of that URL is
        // kept.
        QUrl url = PhoenixTestClient::endpoint(m_server->url(), apiKey);
        url.setPath(path);
        PhoenixTestClient client(url);
        // The server closes the socket by itself; the test waits for exactly one disconnect, then
        // checks the policy-violation code and reason.
        QSignalSpy closed(&client.socket(), &QWebSocket::disconnected);
        QTRY_COMPARE(closed.size(), 1);
        QCOMPARE(client.socket().closeCode(), QWebSocketProtocol::CloseCodePolicyViolated);
        QCOMPARE(client.socket().closeReason(), reason);
    }

    void silentSocketClosed() {
        // Idle sockets are closed after 400 ms, checked every 50 ms.
        m_server->backend().realtime().setSettings({.housekeepingMs = 50, .idleTimeoutMs = 400});
        PhoenixTestClient silent(*m_server);
        PhoenixTestClient talking(*m_server);
        QVERIFY(silent.waitConnected());
        QVERIFY(talking.waitConnected());
        QSignalSpy closed(&silent.socket(), &QWebSocket::disconnected);
        QElapsedTimer clock;
        clock.start();
        // `talking` sends a heartbeat every 100 ms, well inside the 400 ms limit, so only `silent`
        // can go idle. The loop gives up after three seconds.
        while (closed.isEmpty() && clock.elapsed() < 3000) {
            talking.send(u"phoenix"_s, u"heartbeat"_s, {});
            QTest::qWait(100);
        }
        QCOMPARE(closed.size(), 1);
        QCOMPARE(silent.socket().closeReason(), u"idle timeout"_s);
        // The socket that kept sending stays open.
        QCOMPARE(talking.socket().state(), QAbstractSocket::ConnectedState);
    }
};

PIMBROOK_TEST_CLASS(RealtimeChannelTest)

#include "test_realtime_channels.moc"
