// What ends a session, and that it stays ended: a password reset or an e-mail change by the office or by
// the person, a sign-out, a restart in between, a refresh token left unused too long. Each time the old
// access token, its refresh token and its realtime channel are tried (here beside the realtime tests,
// for their Phoenix client).

#include "phoenix_test_client.h"
#include "test_registry.h"
#include "test_server.h"

#include <QDateTime>
#include <QJsonArray>
#include <QSqlQuery>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;
using testsupport::HttpReply;
using testsupport::jsonBody;
using testsupport::SeededUser;
using testsupport::TestServer;

namespace {

// Checks, against a fresh TestServer for each test row, that sessions are ended by their
// triggering events and by nothing else. The school, its admin and the servers are made in init;
// each helper then works through m_server, so none may run before init. A session counts as ended
// only if four things hold: REST reads get 401, its refresh gets 400, its realtime channel gets an
// error frame and hears no more changes, and a new join with its token is refused. kTopic is the
// one channel every subscriber and join uses.
const QString kTopic = u"realtime:public:profiles:0"_s;

// The two tokens from one sign-in: access authorizes REST reads and channel joins, refresh is
// spent on the refresh_token grant.
struct Session {
    QString access;
    QString refresh;
};

} // namespace

class SessionEndingsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestServer> m_server;
    // The school S1 admin seeded by init; officeCall and the witness subscriber sign it in afresh
    // each time, so its session is never the one under test.
    SeededUser m_admin;
    int m_counter = 0;

    SeededUser newParent() {
        return m_server->createUser(u"S1"_s, u"PARENT"_s, u"genitore%1@example.it"_s.arg(++m_counter));
    }

    // An empty password means the seeded one; after an office reset callers must pass the new one.
    // A missing key in the reply yields an empty token.
    Session signIn(const SeededUser& user, const QString& password = {}) {
        const QJsonObject session =
            m_server->signInSession(user.email, password.isEmpty() ? user.password : password);
        return {session.value(u"access_token"_s).toString(), session.value(u"refresh_token"_s).toString()};
    }

    // A plain read used as a probe: 200 while the access token is honoured, 401 once its session
    // is over.
    int readStatus(const QString& access) {
        return m_server->send("GET", u"/rest/v1/children?select=id"_s, m_server->headersFor(access)).status;
    }

    // Sent with no bearer token, so only the refresh token in the body can authorize it.
    HttpReply refresh(const QString& token) {
        return m_server->send("POST", u"/auth/v1/token?grant_type=refresh_token"_s, m_server->headersFor(),
                              jsonBody({{u"refresh_token"_s, token}}));
    }

    HttpReply officeCall(const QJsonObject& body) {
        return m_server->send("POST", u"/functions/v1/account-admin"_s,
                              m_server->headersFor(m_server->signIn(m_admin)), jsonBody(body));
    }

    // A subscriber to the person's own profile row.
    std::unique_ptr<PhoenixTestClient> subscribe(const SeededUser& user, const QString& access) {
        // Returns null if the socket never connects or the join is not acknowledged; callers check
        // with QVERIFY.
        auto client = std::make_unique<PhoenixTestClient>(*m_server);
        if (!client->waitConnected() ||
            !client->joinAndWait(
                kTopic, QJsonArray{PhoenixTestClient::binding(u"profiles"_s, u"id=eq."_s + user.id)}, access))
            return {};
        return client;
    }

    // True if any system frame seen on kTopic so far has status error; it does not tell which
    // event caused it.
    static bool channelClosed(const PhoenixTestClient& client) {
        for (const QJsonObject& frame : client.framesOf(u"system"_s, kTopic))
            if (frame.value(u"payload"_s).toObject().value(u"status"_s).toString() == u"error"_s) return true;
        return false;
    }

    // A new join with `access`: whether the server took it.
    bool joinTaken(const QString& access) {
        // A separate client each time, joined without a row filter; no connection, no reply within
        // 5 seconds, or any status but ok all count as refused.
        PhoenixTestClient client(*m_server);
        if (!client.waitConnected()) return false;
        const QString ref =
            client.join(kTopic, QJsonArray{PhoenixTestClient::binding(u"profiles"_s)}, access);
        if (!QTest::qWaitFor([&] { return !client.replyTo(ref).isEmpty(); }, 5000)) return false;
        return client.replyTo(ref).value(u"payload"_s).toObject().value(u"status"_s).toString() == u"ok"_s;
    }

    // Changes the person's row and waits until `witness` hears of it: `client` would have by then too.
    int changesHeardAfterAWrite(const SeededUser& user, const PhoenixTestClient& client,
                                const PhoenixTestClient& witness) {
        // A phone number new to this call, such as "+39 333 3", so changes from earlier writes are
        // not counted.
        const QString phone = u"+39 333 %1"_s.arg(++m_counter);
        const HttpReply written = m_server->send("PATCH", u"/rest/v1/profiles?id=eq."_s + user.id,
                                                 m_server->headersFor(m_server->serviceKey()),
                                                 jsonBody({{u"phone_number"_s, phone}}));
        // The service-key PATCH answers 204; -1 marks a failed write or a witness that heard
        // nothing, distinct from 0 changes heard.
        if (written.status != 204) return -1;
        const auto heard = [phone](const PhoenixTestClient& c) {
            int n = 0;
            for (const QJsonObject& data : c.changes(kTopic))
                n += data.value(u"record"_s).toObject().value(u"phone_number"_s).toString() == phone;
            return n;
        };
        // The witness's admin session is never ended, so once it has the change, a
        // still-subscribed client would have it too; the client's count is then final.
        if (!QTest::qWaitFor([&] { return heard(witness) > 0; }, 5000)) return -1;
        return heard(client);
    }

private Q_SLOTS:
    // Runs before every test row, so each row starts on a new server with only the school and
    // admin in it.
    void init() {
        server::ServerSettings settings;
        settings.logRequests = false;
        m_server = std::make_unique<TestServer>(settings);
        m_server->createSchool(u"Scuola Girasole"_s, u"S1"_s);
        m_admin = m_server->createUser(u"S1"_s, u"ADMIN"_s, u"segreteria@example.it"_s);
    }
    void cleanup() { m_server.reset(); }

    // The phone is an old session; the desk is the session the person makes the change from, when it
    // is the person who makes it (that one goes on).
    void aNewPasswordOrEmailEndsTheOldSessions_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("deskGoesOn");

        QTest::newRow("the office resets the password") << u"office password"_s << false;
        QTest::newRow("the office changes the e-mail") << u"office email"_s << false;
        QTest::newRow("the server's key holder sets the password") << u"service password"_s << false;
        QTest::newRow("the person changes the password") << u"own password"_s << true;
        QTest::newRow("the person changes the e-mail") << u"own email"_s << true;
    }
    void aNewPasswordOrEmailEndsTheOldSessions() {
        QFETCH(QString, change);
        QFETCH(bool, deskGoesOn);

        const SeededUser parent = newParent();
        const Session phone = signIn(parent);
        const Session desk = signIn(parent);
        const auto phoneSocket = subscribe(parent, phone.access);
        const auto witness = subscribe(parent, m_server->signIn(m_admin));
        QVERIFY(phoneSocket && witness);
        // The phone channel must first hear exactly one change, so a later 0 can only come from
        // the ending.
        QCOMPARE(changesHeardAfterAWrite(parent, *phoneSocket, *witness), 1);

        // Built for every row but used only by the e-mail rows and by the final sign-in.
        const QString newEmail = u"nuovo%1@example.it"_s.arg(++m_counter);
        HttpReply done;
        if (change == u"office password")
            done = officeCall({{u"op"_s, u"reset_password"_s},
                               {u"user_id"_s, parent.id},
                               {u"password"_s, u"nuova-password"_s}});
        else if (change == u"office email")
            done =
                officeCall({{u"op"_s, u"update_email"_s}, {u"user_id"_s, parent.id}, {u"email"_s, newEmail}});
        else if (change == u"service password")
            done = m_server->send("PUT", u"/auth/v1/admin/users/"_s + parent.id,
                                  m_server->headersFor(m_server->serviceKey()),
                                  jsonBody({{u"password"_s, u"nuova-password"_s}}));
        else
            done = m_server->send("PUT", u"/auth/v1/user"_s, m_server->headersFor(desk.access),
                                  jsonBody(change == u"own password"
                                               ? QJsonObject{{u"password"_s, u"nuova-password"_s}}
                                               : QJsonObject{{u"email"_s, newEmail}}));
        QVERIFY2(done.status == 200, done.body.constData());

        // Each way the old phone session could still be used is tried in turn.
        QCOMPARE(readStatus(phone.access), 401);
        QCOMPARE(refresh(phone.refresh).status, 400);
        QTRY_VERIFY(channelClosed(*phoneSocket));
        QCOMPARE(changesHeardAfterAWrite(parent, *phoneSocket, *witness), 0);
        QVERIFY(!joinTaken(phone.access));

        QCOMPARE(readStatus(desk.access), deskGoesOn ? 200 : 401);
        QCOMPARE(refresh(desk.refresh).status, deskGoesOn ? 200 : 400);
        // The person signs in again with what is now theirs.
        const bool newPassword = change.endsWith(u"password"_s);
        const QJsonObject again = m_server->signInSession(
            newPassword ? parent.email : newEmail, newPassword ? u"nuova-password"_s : parent.password);
        QCOMPARE(readStatus(again.value(u"access_token"_s).toString()), 200);
    }

    // An e-mail "changed" to the one the account has changes nothing, and ends nothing.
    void theSameEmailEndsNothing() {
        const SeededUser parent = newParent();
        const Session phone = signIn(parent);
        // The same address in upper case; the test expects it to be taken as unchanged, with
        // status 200 and both tokens still working.
        QCOMPARE(officeCall({{u"op"_s, u"update_email"_s},
                             {u"user_id"_s, parent.id},
                             {u"email"_s, parent.email.toUpper()}})
                     .status,
                 200);
        QCOMPARE(readStatus(phone.access), 200);
        QCOMPARE(refresh(phone.refresh).status, 200);
    }

    void anEndedSessionStaysEndedAfterARestart_data() {
        QTest::addColumn<QString>("ending");
        QTest::newRow("signed out") << u"sign-out"_s;
        QTest::newRow("password reset by the office") << u"reset"_s;
    }
    void anEndedSessionStaysEndedAfterARestart() {
        QFETCH(QString, ending);

        const SeededUser parent = newParent();
        const Session ended = signIn(parent);
        // Tracks the current password so the live sign-in below succeeds in both rows.
        QString password = parent.password;
        if (ending == u"sign-out") {
            QCOMPARE(
                m_server->send("POST", u"/auth/v1/logout?scope=local"_s, m_server->headersFor(ended.access))
                    .status,
                204);
        } else {
            password = u"nuova-password"_s;
            QCOMPARE(
                officeCall(
                    {{u"op"_s, u"reset_password"_s}, {u"user_id"_s, parent.id}, {u"password"_s, password}})
                    .status,
                200);
        }
        // Begun after the ending and before the restart, as a control for the restart.
        const Session live = signIn(parent, password);
        QCOMPARE(readStatus(ended.access), 401);

        // After this, the ended tokens must still be refused, so whatever marks them ended has to
        // outlive the restart.
        m_server->restart();
        QCOMPARE(readStatus(ended.access), 401);
        QVERIFY(!joinTaken(ended.access));
        QCOMPARE(refresh(ended.refresh).status, 400);
        // A restart ends nothing by itself.
        QCOMPARE(readStatus(live.access), 200);
        QVERIFY(joinTaken(live.access));
    }

    void refreshTokensHaveALifetime_data() {
        QTest::addColumn<int>("ageDays");
        QTest::addColumn<int>("status");
        // Ages either side of a month: 29 days still refreshes, 31 days does not.
        QTest::newRow("used within the month") << 29 << 200;
        QTest::newRow("left unused past the month") << 31 << 400;
    }
    void refreshTokensHaveALifetime() {
        QFETCH(int, ageDays);
        QFETCH(int, status);

        const Session session = signIn(newParent());
        QSqlQuery q(m_server->backend().database().connection());
        // No WHERE clause: every stored refresh token is backdated, this session's among them.
        q.prepare(u"UPDATE auth_refresh_tokens SET created_at = ?"_s);
        // A UTC ISO timestamp with milliseconds; for ageDays 31 that is the current moment minus
        // 31 days.
        q.addBindValue(QDateTime::currentDateTimeUtc().addDays(-ageDays).toString(Qt::ISODateWithMs));
        QVERIFY(q.exec());

        const HttpReply refreshed = refresh(session.refresh);
        QCOMPARE(refreshed.status, status);
        // An expired token must report session_expired and stay refused when tried again.
        if (status == 400) {
            QCOMPARE(refreshed.object().value(u"error_code"_s).toString(), u"session_expired"_s);
            QCOMPARE(refresh(session.refresh).status, 400); // a second try alike
        } else {
            // Its successor starts a lifetime of its own.
            QCOMPARE(refresh(refreshed.object().value(u"refresh_token"_s).toString()).status, 200);
        }
    }
};

PIMBROOK_TEST_CLASS(SessionEndingsTest)
#include "test_session_endings.moc"
