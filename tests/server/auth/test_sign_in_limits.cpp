/*
 * Drives sign-in, password change and the public family sign-up against an in-process test server
 * built with chosen allowances. It checks when requests are refused with 429, and that replies to
 * password work come back only after serve() has returned. Each test first calls start(), which
 * builds a new server with one school and three confirmed accounts that share one password.
 * cleanup() destroys that server, so no attempt counter carries over from one test to the next.
 * signIn() and checkLimited() are the shared request and assertion helpers. The last test skips
 * HTTP and calls the backend's serve() directly, so it can see when the callback fires.
 */
#include "test_registry.h"
#include "test_server.h"

#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;
using testsupport::HttpHeaders;
using testsupport::HttpReply;
using testsupport::jsonBody;
using testsupport::TestServer;

namespace {

// School id shared by start(), the family sign-up body and the administrator made in the sign-up
// test, so every sign-up names a school that exists.
const QString kSchool = u"school-limits"_s;

// Allowances handed to the server, each defaulting to zero. A test that exercises one counter sets
// the others to 100, so only the intended limit can trip.
struct Limits {
    int perAddress = 0;
    int perEmail = 0;
    int signUps = 0;
};

// Copies the three allowances into otherwise default settings and turns request logging off.
server::ServerSettings limited(const Limits& limits) {
    server::ServerSettings settings;
    settings.logRequests = false;
    settings.signInAttemptsPerAddress = limits.perAddress;
    settings.signInAttemptsPerEmail = limits.perEmail;
    settings.publicSignUpsPerAddress = limits.signUps;
    return settings;
}

// Body of an anonymous family sign-up through the account-admin function: an unapproved parent in
// kSchool, with the fixed password that passwordWorkLeavesTheEventLoop later checks with
// checkCredentials.
QJsonObject familySignUp(const QString& email) {
    return {{u"op"_s, u"sign_up_family"_s},     {u"email"_s, email},
            {u"password"_s, u"segreta123"_s},   {u"first_name"_s, u"Giulia"_s},
            {u"last_name"_s, u"Verdi"_s},       {u"phone_number"_s, u"3331234567"_s},
            {u"document_id"_s, u"CA1234567"_s}, {u"role"_s, u"PARENT"_s},
            {u"school_id"_s, kSchool},          {u"is_approved"_s, false}};
}

} // namespace

// Sign-in and the public family sign-up under attack: attempts are rate-limited the hosted
// auth server's way (429 over_request_rate_limit), and argon2 never runs on the event loop.
class SignInLimitsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestServer> m_server;

    // Replaces any earlier server, so every call starts with empty counters; the three accounts
    // created here are the ones the tests sign in with.
    void start(const Limits& limits) {
        m_server = std::make_unique<TestServer>(limited(limits));
        m_server->createSchool(u"Scuola Limiti"_s, kSchool);
        for (const QString& email : {u"anna@limiti.it"_s, u"bruno@limiti.it"_s, u"carla@limiti.it"_s})
            m_server->backend().accounts().createAccount({email, u"password123"_s, true, {}, {}});
    }

    // Posts a password grant with the anon headers; extra is appended to them rather than
    // replacing them, as the versioned-shape check needs.
    HttpReply signIn(const QString& email, const QString& password, const HttpHeaders& extra = {}) {
        HttpHeaders headers = m_server->headersFor();
        headers += extra;
        return m_server->send("POST", u"/auth/v1/token?grant_type=password"_s, headers,
                              jsonBody({{u"email"_s, email}, {u"password"_s, password}}));
    }

    // Asserts the full refusal shape: status and body code both 429, over_request_rate_limit both
    // in the body and in the x-sb-error-code header, a non-empty msg, and a Retry-After of at
    // least one second.
    static void checkLimited(const HttpReply& reply) {
        QCOMPARE(reply.status, 429);
        QCOMPARE(reply.object().value(u"code"_s).toInt(), 429);
        QCOMPARE(reply.object().value(u"error_code"_s).toString(), u"over_request_rate_limit"_s);
        QVERIFY(!reply.object().value(u"msg"_s).toString().isEmpty());
        QCOMPARE(reply.header("x-sb-error-code"), QByteArrayLiteral("over_request_rate_limit"));
        QVERIFY(reply.header("retry-after").toInt() >= 1);
    }

private Q_SLOTS:
    // Dropping the server between tests discards its counters and its hashing work.
    void cleanup() { m_server.reset(); }

    void wrongPasswordsPerEmailAreLimited() {
        // Per-e-mail allowance of 3 with a generous per-address one: the three wrong passwords use
        // it up, so only the e-mail counter can refuse the fourth request, even though that one
        // carries the right password.
        start({100, 3, 0});
        for (int i = 0; i < 3; ++i)
            QCOMPARE(signIn(u"anna@limiti.it"_s, u"sbagliata"_s).status, 400);
        // Not even the right password gets through now, and the e-mail's case does not help.
        checkLimited(signIn(u"Anna@Limiti.it "_s, u"password123"_s));
        // Other accounts are untouched.
        QCOMPARE(signIn(u"bruno@limiti.it"_s, u"password123"_s).status, 200);
    }

    void attemptsPerAddressAreLimited() {
        // Per-address allowance of 3, spent on three different e-mails, one of which has no
        // account. All failures count against the one client address, so the fourth request, with
        // valid credentials, is refused.
        start({3, 100, 0});
        QCOMPARE(signIn(u"anna@limiti.it"_s, u"sbagliata"_s).status, 400);
        QCOMPARE(signIn(u"bruno@limiti.it"_s, u"sbagliata"_s).status, 400);
        QCOMPARE(signIn(u"nessuno@limiti.it"_s, u"sbagliata"_s).status, 400);
        checkLimited(signIn(u"carla@limiti.it"_s, u"password123"_s));
        // In the versioned shape when the client asks for it.
        const HttpReply versioned =
            signIn(u"carla@limiti.it"_s, u"password123"_s, {{"x-supabase-api-version", "2024-01-01"}});
        // With the version header the body carries code as a string and message instead of msg, so
        // checkLimited does not fit and the fields are checked here.
        QCOMPARE(versioned.status, 429);
        QCOMPARE(versioned.object().value(u"code"_s).toString(), u"over_request_rate_limit"_s);
        QVERIFY(!versioned.object().value(u"message"_s).toString().isEmpty());
    }

    // Signing in successfully, however often, costs no allowance.
    void successfulSignInsAreNotCounted() {
        // Allowances of 2 each: six successes leave both untouched, and after one failure there is
        // still room, so the next right password gets 200.
        start({2, 2, 0});
        for (int i = 0; i < 6; ++i)
            QCOMPARE(signIn(u"anna@limiti.it"_s, u"password123"_s).status, 200);
        QCOMPARE(signIn(u"anna@limiti.it"_s, u"sbagliata"_s).status, 400);
        QCOMPARE(signIn(u"anna@limiti.it"_s, u"password123"_s).status, 200);
    }

    void publicSignUpsPerAddressAreLimited() {
        // Only the sign-up allowance is set: two anonymous sign-ups from the one address pass, and
        // the third is refused.
        start({0, 0, 2});
        const auto anon = m_server->headersFor();
        const auto signUp = [&](const HttpHeaders& headers, const QString& email) {
            return m_server->send("POST", u"/functions/v1/account-admin"_s, headers,
                                  jsonBody(familySignUp(email)));
        };
        // anon is reused for all three calls, so they share one address and one anonymous
        // identity.
        QCOMPARE(signUp(anon, u"uno@famiglia.it"_s).status, 200);
        QCOMPARE(signUp(anon, u"due@famiglia.it"_s).status, 200);
        const HttpReply refused = signUp(anon, u"tre@famiglia.it"_s);
        checkLimited(refused);
        // The functions client shows this text to the family.
        QVERIFY(!refused.object().value(u"error"_s).toString().isEmpty());
        // The refused request made no account, which also leaves the e-mail free for the
        // administrator's request below.
        QVERIFY(!m_server->backend().accounts().findByEmail(u"tre@famiglia.it"_s));

        // A school's administrator registering families is no stranger.
        const auto admin = m_server->createUser(kSchool, u"ADMIN"_s, u"admin@limiti.it"_s);
        // The e-mail refused to the anonymous caller is accepted when sent with an administrator's
        // token, so the public limit is not applied to that request.
        QCOMPARE(signUp(m_server->headersFor(m_server->signIn(admin)), u"tre@famiglia.it"_s).status, 200);
    }

    // Every request that hashes or checks a password is answered later, once the work done on
    // another thread is over; the event loop goes on meanwhile.
    void passwordWorkLeavesTheEventLoop_data() {
        // Each row is one kind of request that hashes or checks a password, with the status it
        // must end with; an unknown e-mail gets the same 400 as a wrong password.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("status");
        QTest::newRow("sign-in") << u"sign-in"_s << 200;
        QTest::newRow("sign-in with a wrong password") << u"wrong password"_s << 400;
        QTest::newRow("sign-in of an unknown e-mail") << u"unknown e-mail"_s << 400;
        QTest::newRow("password change") << u"password change"_s << 200;
        QTest::newRow("family sign-up") << u"family sign-up"_s << 200;
    }
    void passwordWorkLeavesTheEventLoop() {
        QFETCH(QString, kind);
        QFETCH(int, status);
        // Allowances of 100 keep rate limiting out of the way.
        start({100, 100, 100});

        // Built by hand instead of going through TestServer::send, so the test can see whether
        // serve() answers before it returns.
        server::HttpExchange exchange;
        exchange.method = "POST";
        exchange.peer = QHostAddress::LocalHost;
        exchange.headers = {{"apikey", m_server->anonKey().toLatin1()}, {"content-type", "application/json"}};
        QString newPassword;
        if (kind == u"password change") {
            // The password change needs a bearer token, taken from a real sign-in before the
            // exchange is served.
            const QString token = m_server->signInSession(u"anna@limiti.it"_s, u"password123"_s)
                                      .value(u"access_token"_s)
                                      .toString();
            exchange.method = "PUT";
            exchange.path = u"/auth/v1/user"_s;
            exchange.headers.append({"authorization", "Bearer " + token.toLatin1()});
            newPassword = u"nuova-password"_s;
            exchange.body = jsonBody({{u"password"_s, newPassword}});
        } else if (kind == u"family sign-up") {
            exchange.path = u"/functions/v1/account-admin"_s;
            exchange.body = jsonBody(familySignUp(u"nuova@famiglia.it"_s));
        } else {
            // Sign-in rows keep the path and the raw query apart, as the exchange stores them; the
            // kind picks either the unknown e-mail or the wrong password.
            exchange.path = u"/auth/v1/token"_s;
            exchange.rawQuery = "grant_type=password";
            const QString email = kind == u"unknown e-mail" ? u"ignoto@limiti.it"_s : u"anna@limiti.it"_s;
            const QString password = kind == u"wrong password" ? u"sbagliata"_s : u"password123"_s;
            exchange.body = jsonBody({{u"email"_s, email}, {u"password"_s, password}});
        }

        std::optional<server::ApiResponse> answer;
        m_server->backend().serve(exchange, [&answer](server::ApiResponse response) { answer = response; });
        // If answer is already set here, serve() replied before returning, meaning the password
        // work ran on the calling thread.
        QVERIFY2(!answer, "answered on the event loop");
        // QTRY spins the event loop while it polls, letting the delivered reply set answer; up to
        // 20 seconds are allowed for the hashing.
        QTRY_VERIFY_WITH_TIMEOUT(answer.has_value(), 20000);
        QCOMPARE(answer->status, status);

        // The work done elsewhere is the work that counts.
        auto& accounts = m_server->backend().accounts();
        // The stored state is checked as well, so the work done elsewhere must really have
        // replaced the hash or created the account, not merely answered.
        if (kind == u"password change") {
            const auto account = accounts.findByEmail(u"anna@limiti.it"_s);
            QVERIFY(accounts.passwordMatches(account->id, newPassword));
            QVERIFY(!accounts.passwordMatches(account->id, u"password123"_s));
        } else if (kind == u"family sign-up") {
            QVERIFY(accounts.checkCredentials(u"nuova@famiglia.it"_s, u"segreta123"_s));
        }
    }
};

PIMBROOK_TEST_CLASS(SignInLimitsTest)
#include "test_sign_in_limits.moc"
