/*
 * Exercises the authentication HTTP API end to end against a TestServer that init builds fresh
 * before every test function, so each test starts from one confirmed account with a nickname in
 * its metadata and shares no state with other tests. Requests go only through send, with headers
 * from headersFor or built by hand. The private helpers signIn and refresh wrap the password grant
 * and the refresh-token grant. Access tokens are inspected by decoding their claims with claimsOf.
 * Data-driven tests pair a _data function, which declares columns and rows, with a test of the
 * same base name that fetches those columns by name.
 */
#include "test_registry.h"
#include "test_server.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;
using testsupport::HttpHeaders;
using testsupport::HttpReply;
using testsupport::jsonBody;
using testsupport::TestServer;

namespace {

// Takes the second dot-separated segment of the token and decodes it as base64url JSON. The
// signature is never checked, so this also reads tampered or expired tokens. A token with fewer
// than two segments gives an empty segment and therefore an empty object.
QJsonObject claimsOf(const QString& token) {
    const QByteArray payload = token.toLatin1().split('.').value(1);
    return QJsonDocument::fromJson(QByteArray::fromBase64(payload, QByteArray::Base64UrlEncoding)).object();
}

} // namespace

// Sign-in, refresh, the current user, sign-out and the administrators' API, over HTTP.
class AuthApiTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs init before each test function. The address is stored in mixed case so that
    // later tests can show that sign-in and replies fold case.
    void init() {
        m_server = std::make_unique<TestServer>();
        m_account = m_server->backend().accounts().createAccount({u"Mario.Rossi@Example.it"_s,
                                                                  u"password123"_s,
                                                                  true,
                                                                  QJsonObject{{u"nickname"_s, u"mario"_s}},
                                                                  {}});
    }
    // Qt Test runs cleanup after each test function. Resetting the pointer destroys the server, so
    // no data carries over into the next test.
    void cleanup() { m_server.reset(); }

    void passwordSignInIssuesASession() {
        const HttpReply reply = signIn(u"mario.rossi@example.it"_s, u"password123"_s);
        QCOMPARE(reply.status, 200);
        const QJsonObject session = reply.object();
        QCOMPARE(session.value(u"token_type"_s).toString(), u"bearer"_s);
        QCOMPARE(session.value(u"expires_in"_s).toInt(), 3600);
        QVERIFY(session.value(u"refresh_token"_s).toString().size() >= 20);

        const QJsonObject user = session.value(u"user"_s).toObject();
        QCOMPARE(user.value(u"id"_s).toString(), m_account.id);
        QCOMPARE(user.value(u"email"_s).toString(), u"mario.rossi@example.it"_s);
        QCOMPARE(user.value(u"aud"_s).toString(), u"authenticated"_s);
        QVERIFY(!user.value(u"last_sign_in_at"_s).toString().isEmpty());
        QCOMPARE(user.value(u"user_metadata"_s).toObject().value(u"nickname"_s).toString(), u"mario"_s);

        const QJsonObject claims = claimsOf(session.value(u"access_token"_s).toString());
        QCOMPARE(claims.value(u"sub"_s).toString(), m_account.id);
        QCOMPARE(claims.value(u"role"_s).toString(), u"authenticated"_s);
        QCOMPARE(claims.value(u"aud"_s).toString(), u"authenticated"_s);
        QCOMPARE(claims.value(u"email"_s).toString(), u"mario.rossi@example.it"_s);
        QVERIFY(!claims.value(u"session_id"_s).toString().isEmpty());
        // The claim exp must equal expires_at in the reply body, and exp minus iat must equal the
        // 3600 seconds reported in expires_in.
        QCOMPARE(claims.value(u"exp"_s).toInteger(), session.value(u"expires_at"_s).toInteger());
        QCOMPARE(claims.value(u"exp"_s).toInteger() - claims.value(u"iat"_s).toInteger(), 3600);
        // The five-second tolerance allows for time passing between issuing the token and running
        // this check.
        QVERIFY(qAbs(claims.value(u"iat"_s).toInteger() - QDateTime::currentSecsSinceEpoch()) < 5);

        // The access token is accepted by the other services as an authenticated caller.
        const HttpReply me = m_server->send(
            "GET", u"/auth/v1/user"_s, m_server->headersFor(session.value(u"access_token"_s).toString()));
        QCOMPARE(me.status, 200);
        QCOMPARE(me.object().value(u"id"_s).toString(), m_account.id);
    }

    // The rows cover upper case, surrounding spaces and a tab, and the original mixed-case form;
    // all three must find the account.
    void emailsMatchTrimmedAndCaseFree_data() {
        QTest::addColumn<QString>("email");
        QTest::newRow("upper case") << u"MARIO.ROSSI@EXAMPLE.IT"_s;
        QTest::newRow("blanks around") << u"  mario.rossi@example.it \t"_s;
        QTest::newRow("as created") << u"Mario.Rossi@Example.it"_s;
    }
    void emailsMatchTrimmedAndCaseFree() {
        QFETCH(QString, email);
        QCOMPARE(signIn(email, u"password123"_s).status, 200);
    }

    // The versioned column decides whether signIn adds the API-version header, which changes the
    // shape of the error body but not the x-sb-error-code header.
    void wrongCredentialsAreRefused_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("versioned");

        QTest::newRow("wrong password") << u"mario.rossi@example.it"_s << u"password124"_s << false;
        QTest::newRow("wrong password, versioned") << u"mario.rossi@example.it"_s << u"password124"_s << true;
        QTest::newRow("unknown e-mail") << u"nobody@example.it"_s << u"password123"_s << false;
        // A null QString is sent as the password, and the versioned error shape is expected.
        QTest::newRow("empty password") << u"mario.rossi@example.it"_s << QString() << true;
        // Only the address is case-free; a password that differs only in case is refused.
        QTest::newRow("password case matters") << u"mario.rossi@example.it"_s << u"PASSWORD123"_s << false;
    }
    void wrongCredentialsAreRefused() {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(bool, versioned);

        const HttpReply reply = signIn(email, password, versioned);
        QCOMPARE(reply.status, 400);
        QCOMPARE(reply.header("x-sb-error-code"), QByteArray("invalid_credentials"));
        // With the version header the body is {code, message} and the version header is echoed
        // back. Without it the body is {code: 400, error_code, msg}, where code holds the numeric
        // HTTP status.
        if (versioned) {
            QCOMPARE(reply.object(), (QJsonObject{{u"code"_s, u"invalid_credentials"_s},
                                                  {u"message"_s, u"Invalid login credentials"_s}}));
            QCOMPARE(reply.header("x-supabase-api-version"), QByteArray("2024-01-01"));
        } else {
            QCOMPARE(reply.object(), (QJsonObject{{u"code"_s, 400},
                                                  {u"error_code"_s, u"invalid_credentials"_s},
                                                  {u"msg"_s, u"Invalid login credentials"_s}}));
        }
    }

    void unconfirmedAccountCannotSignIn() {
        // The false flag creates an account that this test then shows cannot sign in, because the
        // server returns email_not_confirmed.
        m_server->backend().accounts().createAccount({u"new@example.it"_s, u"password123"_s, false, {}, {}});
        const HttpReply reply = signIn(u"new@example.it"_s, u"password123"_s, true);
        QCOMPARE(reply.status, 400);
        QCOMPARE(reply.object().value(u"code"_s).toString(), u"email_not_confirmed"_s);
    }

    // Builds the chain token1 → token2 → token3. Each refresh must return a new refresh token
    // while keeping the session_id of the first access token.
    void refreshRotatesAndRefusesReuse() {
        const QJsonObject first = signIn(u"mario.rossi@example.it"_s, u"password123"_s).object();
        const QString token1 = first.value(u"refresh_token"_s).toString();

        const HttpReply second = refresh(token1);
        QCOMPARE(second.status, 200);
        const QString token2 = second.object().value(u"refresh_token"_s).toString();
        QVERIFY(!token2.isEmpty() && token2 != token1);
        QCOMPARE(claimsOf(second.object().value(u"access_token"_s).toString()).value(u"session_id"_s),
                 claimsOf(first.value(u"access_token"_s).toString()).value(u"session_id"_s));

        const HttpReply third = refresh(token2);
        QCOMPARE(third.status, 200);
        const QString token3 = third.object().value(u"refresh_token"_s).toString();

        // Presenting a used token again is refused, and ends the session: its live successor dies too.
        const HttpReply reused = refresh(token1);
        QCOMPARE(reused.status, 400);
        QCOMPARE(reused.object().value(u"code"_s).toString(), u"refresh_token_already_used"_s);
        QCOMPARE(reused.object().value(u"message"_s).toString(), u"Invalid Refresh Token: Already Used"_s);
        // token3 was live before token1 was reused; afterwards it is reported as not found, which
        // shows that the whole session was revoked.
        QCOMPARE(refresh(token3).object().value(u"code"_s).toString(), u"refresh_token_not_found"_s);

        const HttpReply unknown = refresh(u"never-issued-token"_s);
        QCOMPARE(unknown.status, 400);
        QCOMPARE(unknown.object().value(u"code"_s).toString(), u"refresh_token_not_found"_s);
    }

    // Searches the raw database bytes for secrets. The database connection is closed before the
    // file is read.
    void refreshTokensAreStoredHashed() {
        const QString token = signIn(u"mario.rossi@example.it"_s, u"password123"_s)
                                  .object()
                                  .value(u"refresh_token"_s)
                                  .toString();
        m_server->backend().database().connection().close();
        QFile file(m_server->dataDir() + u"/pimbrook.db"_s);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray everything = file.readAll();
        QFile wal(m_server->dataDir() + u"/pimbrook.db-wal"_s);
        // The "-wal" file is optional; when it exists its bytes are searched too, so recent writes
        // that may live there are covered.
        if (wal.open(QIODevice::ReadOnly)) everything += wal.readAll();
        QVERIFY(!everything.contains(token.toLatin1()));
        QVERIFY(!everything.contains("password123"));
        // The plaintext password must be absent while an argon2id hash marker is present.
        QVERIFY(everything.contains("$argon2id$"));
    }

    // Each row gives the logout scope and whether the signing-out session and a second session for
    // the same account survive. An empty scope omits the query parameter and must behave like
    // global.
    void logoutRevokesByScope_data() {
        QTest::addColumn<QString>("scope");
        QTest::addColumn<bool>("thisSessionLives");
        QTest::addColumn<bool>("otherSessionLives");

        QTest::newRow("local") << u"local"_s << false << true;
        QTest::newRow("global") << u"global"_s << false << false;
        QTest::newRow("default is global") << QString() << false << false;
        QTest::newRow("others") << u"others"_s << true << false;
    }
    void logoutRevokesByScope() {
        QFETCH(QString, scope);
        QFETCH(bool, thisSessionLives);
        QFETCH(bool, otherSessionLives);

        // Two sign-ins for one account create two separate sessions; only the first one's access
        // token calls logout.
        const QJsonObject mine = signIn(u"mario.rossi@example.it"_s, u"password123"_s).object();
        const QJsonObject other = signIn(u"mario.rossi@example.it"_s, u"password123"_s).object();
        const QString access = mine.value(u"access_token"_s).toString();

        const QString path = scope.isEmpty() ? u"/auth/v1/logout"_s : u"/auth/v1/logout?scope="_s + scope;
        const HttpReply out = m_server->send("POST", path, m_server->headersFor(access));
        QCOMPARE(out.status, 204);
        QVERIFY(out.body.isEmpty());

        // A refresh succeeding (status 200) is the test for whether a session survived.
        QCOMPARE(refresh(mine.value(u"refresh_token"_s).toString()).status == 200, thisSessionLives);
        QCOMPARE(refresh(other.value(u"refresh_token"_s).toString()).status == 200, otherSessionLives);

        // After revocation the access token is refused with 403 session_not_found even though it
        // has not expired.
        const HttpReply me = m_server->send("GET", u"/auth/v1/user"_s, m_server->headersFor(access));
        if (thisSessionLives) {
            QCOMPARE(me.status, 200);
        } else {
            QCOMPARE(me.status, 403);
            QCOMPARE(me.object().value(u"error_code"_s).toString(), u"session_not_found"_s);
        }
    }

    // The token column is only a label; the test body turns it into an actual bearer value.
    void userEndpointChecksTheToken_data() {
        QTest::addColumn<QString>("token");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");

        QTest::newRow("no bearer") << QString() << 401 << u"no_authorization"_s;
        QTest::newRow("anon key") << u"anon"_s << 403 << u"bad_jwt"_s;
        QTest::newRow("expired") << u"expired"_s << 403 << u"bad_jwt"_s;
        QTest::newRow("forged") << u"forged"_s << 403 << u"bad_jwt"_s;
    }
    void userEndpointChecksTheToken() {
        QFETCH(QString, token);
        QFETCH(int, status);
        QFETCH(QString, code);

        const QString access = signIn(u"mario.rossi@example.it"_s, u"password123"_s)
                                   .object()
                                   .value(u"access_token"_s)
                                   .toString();
        // Copies the real claims and sets exp one second in the past. The copy is then signed with
        // the server's own jwt() signer, so expiry is the only thing wrong with that token.
        QJsonObject claims = claimsOf(access);
        claims.insert(u"exp"_s, QDateTime::currentSecsSinceEpoch() - 1);
        // The anon apikey is sent in every row, so only the bearer changes. The row with no bearer
        // expects 401 no_authorization.
        HttpHeaders headers{{"apikey", m_server->anonKey().toLatin1()}};
        QString bearer;
        if (token == u"anon") bearer = m_server->anonKey();
        if (token == u"expired") bearer = m_server->backend().jwt().sign(claims);
        // Replacing the last four characters changes the end of the signature segment, so the
        // payload stays readable but verification fails.
        if (token == u"forged") bearer = access.left(access.size() - 4) + u"AAAA"_s;
        if (!bearer.isEmpty()) headers.append({"authorization", "Bearer " + bearer.toLatin1()});

        const HttpReply reply = m_server->send("GET", u"/auth/v1/user"_s, headers);
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.object().value(u"error_code"_s).toString(), code);
        // Only the expired and forged rows are checked for a message starting with "invalid JWT".
        if (token == u"expired" || token == u"forged")
            QVERIFY(reply.object().value(u"msg"_s).toString().startsWith(u"invalid JWT"_s));
    }

    // Checks in order: reusing the current password gives same_password; the five-character
    // "12345" gives weak_password with reasons ["length"]; then a valid change also sends data.
    void userUpdatesPasswordAndMetadata() {
        const QString access = signIn(u"mario.rossi@example.it"_s, u"password123"_s)
                                   .object()
                                   .value(u"access_token"_s)
                                   .toString();
        const auto put = [&](const QJsonObject& body) {
            return m_server->send("PUT", u"/auth/v1/user"_s, m_server->headersFor(access), jsonBody(body));
        };

        const HttpReply same = put({{u"password"_s, u"password123"_s}});
        QCOMPARE(same.status, 422);
        QCOMPARE(same.object().value(u"error_code"_s).toString(), u"same_password"_s);

        const HttpReply weak = put({{u"password"_s, u"12345"_s}});
        QCOMPARE(weak.status, 422);
        QCOMPARE(weak.object().value(u"error_code"_s).toString(), u"weak_password"_s);
        QCOMPARE(weak.object().value(u"weak_password"_s).toObject().value(u"reasons"_s).toArray(),
                 QJsonArray{u"length"_s});

        const HttpReply changed =
            put({{u"password"_s, u"nuova-password"_s}, {u"data"_s, QJsonObject{{u"x"_s, 1}}}});
        QCOMPARE(changed.status, 200);
        const QJsonObject metadata = changed.object().value(u"user_metadata"_s).toObject();
        QCOMPARE(metadata.value(u"x"_s).toInt(), 1);
        // The data object is merged into user_metadata: x is added and the nickname set by init is
        // kept.
        QCOMPARE(metadata.value(u"nickname"_s).toString(), u"mario"_s);

        // After the change, only the new password signs in.
        QCOMPARE(signIn(u"mario.rossi@example.it"_s, u"password123"_s).status, 400);
        QCOMPARE(signIn(u"mario.rossi@example.it"_s, u"nuova-password"_s).status, 200);
    }

    // Uses a user created through createSchool and createUser instead of the account from init, so
    // the test can check the linked profiles row.
    void userEmailChangeFollowsIntoTheProfile() {
        const QString schoolId = m_server->createSchool(u"Scuola"_s);
        const auto user = m_server->createUser(schoolId, u"PARENT"_s, u"anna@example.it"_s);
        m_server->backend().accounts().createAccount({u"taken@example.it"_s, u"password123"_s, true, {}, {}});
        const QString access = m_server->signIn(user);
        const auto put = [&](const QString& email) {
            return m_server->send("PUT", u"/auth/v1/user"_s, m_server->headersFor(access),
                                  jsonBody({{u"email"_s, email}}));
        };

        const HttpReply taken = put(u"Taken@Example.it"_s);
        QCOMPARE(taken.status, 422);
        QCOMPARE(taken.object().value(u"error_code"_s).toString(), u"email_exists"_s);

        // The new address is trimmed and lower-cased, both in the reply and in the copy written to
        // the profile row.
        const HttpReply changed = put(u"  Anna.Nuova@Example.IT "_s);
        QCOMPARE(changed.status, 200);
        QCOMPARE(changed.object().value(u"email"_s).toString(), u"anna.nuova@example.it"_s);
        // The query selects the email column of the profiles row whose id matches the user.
        const QJsonArray profile = m_server->rows(u"profiles"_s, u"select=email&id=eq."_s + user.id);
        QCOMPARE(profile.size(), 1);
        QCOMPARE(profile.at(0).toObject().value(u"email"_s).toString(), u"anna.nuova@example.it"_s);
        QCOMPARE(signIn(u"anna.nuova@example.it"_s, user.password).status, 200);
    }

    // Each row names the caller to use and the status and error_code that every admin call must
    // return. The anon key and an ordinary user token are both refused with not_admin.
    void adminApiIsForTheServiceRoleOnly_data() {
        QTest::addColumn<QString>("bearer");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");

        QTest::newRow("no bearer") << QString() << 401 << u"no_authorization"_s;
        QTest::newRow("anon key") << u"anon"_s << 403 << u"not_admin"_s;
        QTest::newRow("user token") << u"user"_s << 403 << u"not_admin"_s;
    }
    void adminApiIsForTheServiceRoleOnly() {
        QFETCH(QString, bearer);
        QFETCH(int, status);
        QFETCH(QString, code);

        QString token;
        if (bearer == u"anon") token = m_server->anonKey();
        if (bearer == u"user")
            token = signIn(u"mario.rossi@example.it"_s, u"password123"_s)
                        .object()
                        .value(u"access_token"_s)
                        .toString();
        HttpHeaders headers{{"apikey", m_server->anonKey().toLatin1()}};
        if (!token.isEmpty()) headers.append({"authorization", "Bearer " + token.toLatin1()});

        // All five admin operations are tried. The same create-style body is sent with each,
        // including GET and DELETE.
        const QList<QPair<QByteArray, QString>> calls{
            {"GET", u"/auth/v1/admin/users"_s},
            {"POST", u"/auth/v1/admin/users"_s},
            {"GET", u"/auth/v1/admin/users/"_s + m_account.id},
            {"PUT", u"/auth/v1/admin/users/"_s + m_account.id},
            {"DELETE", u"/auth/v1/admin/users/"_s + m_account.id},
        };
        for (const auto& [method, path] : calls) {
            const HttpReply reply = m_server->send(
                method, path, headers,
                jsonBody({{u"email"_s, u"x@example.it"_s}, {u"password"_s, u"password123"_s}}));
            QCOMPARE(reply.status, status);
            QCOMPARE(reply.object().value(u"error_code"_s).toString(), code);
        }
        QVERIFY(m_server->backend().accounts().findById(m_account.id));
        QVERIFY(!m_server->backend().accounts().findByEmail(u"x@example.it"_s));
    }

    void adminApiManagesUsers() {
        // The service key is sent both as apikey and as bearer, and the version header makes
        // errors use the code/message shape.
        const HttpHeaders service{{"apikey", m_server->serviceKey().toLatin1()},
                                  {"authorization", "Bearer " + m_server->serviceKey().toLatin1()},
                                  {"x-supabase-api-version", "2024-01-01"}};
        const HttpReply created =
            m_server->send("POST", u"/auth/v1/admin/users"_s, service,
                           jsonBody({{u"email"_s, u" Laura@Example.it"_s},
                                     {u"password"_s, u"password123"_s},
                                     {u"email_confirm"_s, true},
                                     {u"user_metadata"_s, QJsonObject{{u"first_name"_s, u"Laura"_s}}}}));
        QCOMPARE(created.status, 200);
        const QString id = created.object().value(u"id"_s).toString();
        // The leading space and capital letter are removed, and email_confirm true lets the new
        // user sign in straight away.
        QCOMPARE(created.object().value(u"email"_s).toString(), u"laura@example.it"_s);
        QVERIFY(!created.object().value(u"email_confirmed_at"_s).toString().isEmpty());
        QCOMPARE(signIn(u"laura@example.it"_s, u"password123"_s).status, 200);

        const HttpReply duplicate =
            m_server->send("POST", u"/auth/v1/admin/users"_s, service,
                           jsonBody({{u"email"_s, u"LAURA@example.it"_s}, {u"password"_s, u"x12345"_s}}));
        // An address that differs only in case is refused with email_exists.
        QCOMPARE(duplicate.status, 422);
        QCOMPARE(duplicate.object().value(u"code"_s).toString(), u"email_exists"_s);

        const HttpReply listed = m_server->send("GET", u"/auth/v1/admin/users?page=1&per_page=1"_s, service);
        QCOMPARE(listed.status, 200);
        // Total 2 is the account from init plus Laura, since the duplicate was not created. With
        // per_page=1 the first page holds one user and a next link.
        QCOMPARE(listed.header("x-total-count"), QByteArray("2"));
        QCOMPARE(listed.object().value(u"users"_s).toArray().size(), 1);
        QVERIFY(listed.header("link").contains("rel=\"next\""));

        const HttpReply updated = m_server->send("PUT", u"/auth/v1/admin/users/"_s + id, service,
                                                 jsonBody({{u"password"_s, u"altra-password"_s}}));
        QCOMPARE(updated.status, 200);
        QCOMPARE(signIn(u"laura@example.it"_s, u"altra-password"_s).status, 200);

        // After deletion, fetching the user gives 404 user_not_found and the deleted credentials
        // no longer sign in.
        QCOMPARE(m_server->send("DELETE", u"/auth/v1/admin/users/"_s + id, service).status, 200);
        const HttpReply gone = m_server->send("GET", u"/auth/v1/admin/users/"_s + id, service);
        QCOMPARE(gone.status, 404);
        QCOMPARE(gone.object().value(u"code"_s).toString(), u"user_not_found"_s);
        QCOMPARE(signIn(u"laura@example.it"_s, u"altra-password"_s).status, 400);
    }

private:
    // headersFor() is called with no token. The version header is added only on request, which
    // lets tests check both error-body shapes.
    HttpReply signIn(const QString& email, const QString& password, bool versioned = false) {
        HttpHeaders headers = m_server->headersFor();
        if (versioned)
            headers.append({QByteArrayLiteral("x-supabase-api-version"), QByteArrayLiteral("2024-01-01")});
        return m_server->send("POST", u"/auth/v1/token?grant_type=password"_s, headers,
                              jsonBody({{u"email"_s, email}, {u"password"_s, password}}));
    }
    // Always sends the version header, so refresh errors come back as {code, message}; this is why
    // callers read "code" and not "error_code".
    HttpReply refresh(const QString& token) {
        HttpHeaders headers = m_server->headersFor();
        headers.append({QByteArrayLiteral("x-supabase-api-version"), QByteArrayLiteral("2024-01-01")});
        return m_server->send("POST", u"/auth/v1/token?grant_type=refresh_token"_s, headers,
                              jsonBody({{u"refresh_token"_s, token}}));
    }

    std::unique_ptr<TestServer> m_server;
    // The account created by init. Its id is compared with user ids and token subjects and used in
    // admin paths.
    server::Account m_account;
};

PIMBROOK_TEST_CLASS(AuthApiTest)
#include "test_auth_api.moc"
