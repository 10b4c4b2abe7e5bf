/*
 * Exercises the gateway in front of each backend service through a TestServer that init builds
 * fresh for every test and cleanup drops. Requests go through m_server->send with headers chosen
 * per case. A whoami function registered in init echoes the caller the gateway derived, so key and
 * token checks show up in its reply. makeToken builds honest, expired, foreign-signed, unsigned
 * and malformed tokens against the backend's codec. Each _data table adds columns in the order its
 * test QFETCHes them, and tests that need their own limits build a separate TestServer from custom
 * settings.
 */
#include "auth/jwt_codec.h"
#include "test_registry.h"
#include "test_server.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QTest>
#include <QWebSocket>

using namespace Qt::StringLiterals;
using testsupport::HttpHeaders;
using testsupport::TestServer;

namespace {

// The exact body expected when a request carries no key at all; it is compared whole with
// QCOMPARE, so any changed character in message or hint fails the test.
const QJsonObject kNoKeyBody{{u"message"_s, u"No API key found in request"_s},
                             {u"hint"_s, u"No `apikey` request header or url param was found."_s}};
// Expected whenever a key is present but rejected, whether it is garbage, signed by another
// secret, or a user token.
const QJsonObject kBadKeyBody{{u"message"_s, u"Invalid API key"_s},
                              {u"hint"_s, u"Double check your Supabase `anon` or `service_role` API key."_s}};

// JWT segments use unpadded base64url, so the flags drop trailing '=' and use '-' and '_' in place
// of '+' and '/'.
QByteArray base64Url(const QByteArray& data) {
    return data.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// A token of the requested kind; `backend` signs the honest ones.
QString makeToken(const server::JwtCodec& backend, const QString& kind) {
    // Expiry follows the wall clock: honest tokens stay valid for 600 seconds, while the expired
    // kind ran out 5 seconds before now.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    QJsonObject user{{u"sub"_s, u"11111111-2222-3333-4444-555555555555"_s},
                     {u"role"_s, u"authenticated"_s},
                     {u"email"_s, u"anna@example.it"_s},
                     {u"session_id"_s, u"s-1"_s},
                     {u"exp"_s, now + 600}};
    if (kind == u"user") return backend.sign(user);
    if (kind == u"expired") {
        user.insert(u"exp"_s, now - 5);
        return backend.sign(user);
    }
    // Signed with a different secret, so the token is well formed and only the signature check can
    // reject it.
    if (kind == u"forged")
        return server::JwtCodec("another-secret-of-sufficient-length-0123456789").sign(user);
    // Correctly signed but carrying a role outside the three that whoami maps, so rejection must
    // come from the role check and not the signature.
    if (kind == u"unknown role") {
        user.insert(u"role"_s, u"postgres"_s);
        return backend.sign(user);
    }
    // Built by hand with no signature: the third segment after the final dot is empty, so a codec
    // that trusted the header's alg would accept it.
    if (kind == u"alg none") {
        const QByteArray header = base64Url(R"({"alg":"none","typ":"JWT"})");
        const QByteArray claims = base64Url(QJsonDocument(user).toJson(QJsonDocument::Compact));
        return QString::fromLatin1(header + '.' + claims + '.');
    }
    if (kind == u"garbage") return u"not-a-token"_s;
    // Any other kind, the empty string included, yields an empty token, which callers treat as
    // sending none.
    return {};
}

} // namespace

// The checks in front of every service: keys, tokens, limits and the request log.
class GatewayTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A fresh server per test keeps registered functions, log sinks and upgrade handlers from
    // carrying over between tests.
    void init() {
        m_server = std::make_unique<TestServer>();
        // Echoes the caller the gateway proved, so the mapping is checked without any data.
        m_server->backend().registerFunction(u"whoami"_s, [](const server::ApiRequest& request) {
            // Indexed by the integer value of caller.role, so this array must keep the role
            // enumeration's order.
            const char* roles[] = {"anon", "authenticated", "service_role"};
            return server::ApiResponse::json(
                200,
                QJsonObject{{u"role"_s, QString::fromLatin1(roles[static_cast<int>(request.caller.role)])},
                            {u"user"_s, request.caller.userId},
                            {u"session"_s, request.caller.sessionId}});
        });
    }
    void cleanup() { m_server.reset(); }

    void apiKeyIsRequired_data() {
        QTest::addColumn<QString>("keyKind");
        QTest::addColumn<bool>("inUrl");
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonObject>("body");

        // The empty kind makes makeToken return an empty string, so neither a header nor a url
        // param is sent.
        QTest::newRow("no key") << QString() << false << 401 << kNoKeyBody;
        QTest::newRow("garbage key") << u"garbage"_s << false << 401 << kBadKeyBody;
        QTest::newRow("key of another server") << u"forged"_s << false << 401 << kBadKeyBody;
        // A properly signed user token is still refused as a key, so the key check does more than
        // verify the signature.
        QTest::newRow("user token is no key") << u"user"_s << false << 401 << kBadKeyBody;
        QTest::newRow("anon key in header") << u"anon"_s << false << 200 << QJsonObject{};
        QTest::newRow("anon key in url") << u"anon"_s << true << 200 << QJsonObject{};
        QTest::newRow("garbage key in url") << u"garbage"_s << true << 401 << kBadKeyBody;
    }
    void apiKeyIsRequired() {
        QFETCH(QString, keyKind);
        QFETCH(bool, inUrl);
        QFETCH(int, status);
        QFETCH(QJsonObject, body);

        // anon is special-cased because makeToken has no such kind; every other kind is built
        // against the backend's own codec.
        const QString key =
            keyKind == u"anon" ? m_server->anonKey() : makeToken(m_server->backend().jwt(), keyKind);
        HttpHeaders headers;
        QString path = u"/functions/v1/whoami"_s;
        // The key is percent-encoded so its characters survive query parsing when sent as a url
        // param.
        if (!key.isEmpty() && inUrl)
            path += u"?apikey="_s + QString::fromLatin1(QUrl::toPercentEncoding(key));
        else if (!key.isEmpty())
            headers.append({"apikey", key.toLatin1()});

        // Every row is replayed against four services, so the key check has to hold for each of
        // them.
        for (const QString& service : {u"/functions/v1/whoami"_s, u"/rest/v1/app_config"_s,
                                       u"/auth/v1/user"_s, u"/storage/v1/object/school_logos/a.png"_s}) {
            QString target = path;
            // Only the path prefix is swapped, so any ?apikey query carries over to every target.
            target.replace(u"/functions/v1/whoami"_s, service);
            const auto reply = m_server->send("GET", target, headers);
            if (status == 401) {
                QCOMPARE(reply.status, 401);
                QCOMPARE(reply.object(), body);
            } else {
                // An accepted key may still meet another refusal further in, such as the auth
                // route without a user token, so success here only means the reply is not the
                // bad-key 401.
                QVERIFY2(reply.status != 401 ||
                             reply.object().value(u"message"_s) != kBadKeyBody.value(u"message"_s),
                         qPrintable(service + u": "_s + QString::fromUtf8(reply.body)));
            }
        }
    }

    void bearerTokenIsVerified_data() {
        QTest::addColumn<QString>("tokenKind");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("role");

        // With no bearer token the caller takes the role of the apikey, which is anon in every
        // row.
        QTest::newRow("no token: the key's role") << QString() << 200 << QString() << u"anon"_s;
        QTest::newRow("anon key as token") << u"anon"_s << 200 << QString() << u"anon"_s;
        QTest::newRow("service key as token") << u"service"_s << 200 << QString() << u"service_role"_s;
        QTest::newRow("user token") << u"user"_s << 200 << QString() << u"authenticated"_s;
        // Expiry has a code of its own, checked below together with the exact message JWT expired;
        // every other failure shares one code.
        QTest::newRow("expired") << u"expired"_s << 401 << u"PGRST303"_s << QString();
        QTest::newRow("forged signature") << u"forged"_s << 401 << u"PGRST301"_s << QString();
        QTest::newRow("alg none") << u"alg none"_s << 401 << u"PGRST301"_s << QString();
        QTest::newRow("not a jwt") << u"garbage"_s << 401 << u"PGRST301"_s << QString();
        QTest::newRow("unknown role") << u"unknown role"_s << 401 << u"PGRST301"_s << QString();
    }
    void bearerTokenIsVerified() {
        QFETCH(QString, tokenKind);
        QFETCH(int, status);
        QFETCH(QString, code);
        QFETCH(QString, role);

        // makeToken returns empty for anon and service, and the next two lines replace those with
        // the server's real keys.
        QString token = makeToken(m_server->backend().jwt(), tokenKind);
        if (tokenKind == u"anon") token = m_server->anonKey();
        if (tokenKind == u"service") token = m_server->serviceKey();
        HttpHeaders headers{{"apikey", m_server->anonKey().toLatin1()}};
        // The apikey stays the anon key in every row, so a service_role reply shows that the
        // bearer token, not the key, decides the role.
        if (!token.isEmpty()) headers.append({"authorization", "Bearer " + token.toLatin1()});

        const auto function = m_server->send("POST", u"/functions/v1/whoami"_s, headers, "{}");
        QCOMPARE(function.status, status);
        // For accepted tokens only the function reply is checked; the rest of the method covers
        // how each service words the refusal.
        if (status == 200) {
            QCOMPARE(function.object().value(u"role"_s).toString(), role);
            if (tokenKind == u"user") {
                QCOMPARE(function.object().value(u"user"_s).toString(),
                         u"11111111-2222-3333-4444-555555555555"_s);
                QCOMPARE(function.object().value(u"session"_s).toString(), u"s-1"_s);
            }
            return;
        }
        // The function route refuses with a bare error object; the data API and storage below each
        // use their own shape for the same failure.
        QCOMPARE(function.object(), (QJsonObject{{u"error"_s, u"Invalid JWT"_s}}));

        // The data API answers 401 with code, details, hint and a message mentioning JWT, plus a
        // Bearer invalid_token challenge header.
        const auto rest = m_server->send("GET", u"/rest/v1/app_config?select=*"_s, headers);
        QCOMPARE(rest.status, 401);
        const QJsonObject body = rest.object();
        QCOMPARE(body.value(u"code"_s).toString(), code);
        QVERIFY(body.contains(u"details"_s) && body.contains(u"hint"_s));
        QVERIFY(body.value(u"message"_s).toString().contains(u"JWT"_s));
        if (code == u"PGRST303") QCOMPARE(body.value(u"message"_s).toString(), u"JWT expired"_s);
        QVERIFY(rest.header("www-authenticate").startsWith(R"(Bearer error="invalid_token")"));

        // Storage reports a bad token as 400 rather than 401, and gives statusCode as a string.
        const auto storage = m_server->send("GET", u"/storage/v1/object/school_logos/a.png"_s, headers);
        QCOMPARE(storage.status, 400);
        QCOMPARE(storage.object().value(u"statusCode"_s).toString(), u"400"_s);
        QCOMPARE(storage.object().value(u"code"_s).toString(), u"InvalidJWT"_s);
    }

    // Checked tokens are remembered: what must still be decided on every use still is.
    void rememberedTokenIsStillChecked() {
        // A standalone codec with no server around it, so its memory of checked tokens is
        // exercised directly.
        server::JwtCodec codec("a-secret-of-sufficient-length-for-the-test-0123456789");
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        const QByteArray token =
            codec.sign(QJsonObject{{u"sub"_s, u"u-1"_s}, {u"exp"_s, now + 60}}).toLatin1();
        // The second verify of the same token at the same time must agree with the first.
        QVERIFY(codec.verify(token, now).ok());
        QVERIFY(codec.verify(token, now).ok());
        // At now + 61 the token is one second past its exp of now + 60, so the result is Expired,
        // yet the claims are still returned.
        QCOMPARE(codec.verify(token, now + 61).status, server::JwtCheck::Status::Expired);
        QCOMPARE(codec.verify(token, now + 61).claims.value(u"sub"_s).toString(), u"u-1"_s);

        QByteArray tampered = token;
        // The second-last character is changed rather than the last, since decoding may drop low
        // bits of the final base64url character and leave the signature bytes unchanged.
        tampered[tampered.size() - 2] = tampered.at(tampered.size() - 2) == 'A' ? 'B' : 'A';
        QCOMPARE(codec.verify(tampered, now).status, server::JwtCheck::Status::BadSignature);

        // Changing the secret must invalidate a token already verified, so a remembered result
        // cannot outlive the secret it was checked with.
        codec.setSecret("another-secret-of-sufficient-length-0123456789");
        QCOMPARE(codec.verify(token, now).status, server::JwtCheck::Status::BadSignature);
    }

    void publicStorageReadNeedsNoKey() {
        // Reading a missing public object may end in 404, but never in the key refusal.
        for (const QByteArray method : {"GET", "HEAD"}) {
            const auto reply =
                m_server->send(method, u"/storage/v1/object/public/school_logos/missing.png"_s);
            QVERIFY2(reply.status != 401, reply.body.constData());
        }
        // Only reads are public: an upload to the public path still needs a key.
        const auto upload =
            m_server->send("POST", u"/storage/v1/object/public/school_logos/x.png"_s, {}, "x");
        QCOMPARE(upload.status, 401);
        QCOMPARE(upload.object(), kNoKeyBody);
    }

    void requestReachesTheServiceUnchanged_data() {
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("rawQuery");

        // %2B is an encoded plus while a bare + may be read as a space; passing the raw query
        // through keeps the two distinct.
        QTest::newRow("plus and encoded plus stay apart")
            << u"/functions/v1/echo?date=gte.2025-03-01T10:00:00%2B01:00&name=eq.a+b"_s << u"echo"_s
            << u"date=gte.2025-03-01T10:00:00%2B01:00&name=eq.a+b"_s;
        // The percent-encoded quotes must arrive still encoded, since rawQuery is compared byte
        // for byte.
        QTest::newRow("quotes and brackets") << u"/functions/v1/echo?role=in.(%22PARENT%22,%22DELEGATE%22)"_s
                                             << u"echo"_s << u"role=in.(%22PARENT%22,%22DELEGATE%22)"_s;
        // With no query at all, the raw query must come through empty.
        QTest::newRow("no query") << u"/functions/v1/echo"_s << u"echo"_s << QString();
    }
    void requestReachesTheServiceUnchanged() {
        QFETCH(QString, sent);
        QFETCH(QString, path);
        QFETCH(QString, rawQuery);

        // Registered inside the test, so each row's fresh server from init gets it before the
        // request is sent.
        m_server->backend().registerFunction(u"echo"_s, [](const server::ApiRequest& request) {
            return server::ApiResponse::json(
                200, QJsonObject{{u"path"_s, request.path},
                                 {u"query"_s, QString::fromLatin1(request.rawQuery)},
                                 {u"method"_s, QString::fromLatin1(request.method)},
                                 {u"prefer"_s, QString::fromLatin1(request.header("prefer"))},
                                 {u"body"_s, QString::fromUtf8(request.body)}});
        });
        HttpHeaders headers = m_server->headersFor();
        // Sent as Prefer in mixed case, it must still be found by the function's lookup under the
        // lower-case name.
        headers.append({QByteArrayLiteral("Prefer"), QByteArrayLiteral("return=representation")});
        // PATCH with a non-ASCII body checks that the method and the UTF-8 bytes pass through
        // untouched.
        const auto reply = m_server->send("PATCH", sent, headers, R"({"a":"è"})");
        QCOMPARE(reply.status, 200);
        // The function sees only its own name as path, without the /functions/v1/ prefix.
        QCOMPARE(reply.object().value(u"path"_s).toString(), path);
        QCOMPARE(reply.object().value(u"query"_s).toString(), rawQuery);
        QCOMPARE(reply.object().value(u"method"_s).toString(), u"PATCH"_s);
        QCOMPARE(reply.object().value(u"prefer"_s).toString(), u"return=representation"_s);
        QCOMPARE(reply.object().value(u"body"_s).toString(), uR"({"a":"è"})"_s);
    }

    void restartKeepsPortAndData() {
        const QString schoolId = m_server->createSchool(u"Scuola Arcobaleno"_s);
        const auto user = m_server->createUser(schoolId, u"ADMIN"_s, u"Admin@Example.it"_s);
        const QUrl before = m_server->url();
        const QString anon = m_server->anonKey();

        // The token is signed only after the restart, so sign-in and the read run against the
        // restarted state.
        m_server->restart();
        QCOMPARE(m_server->url(), before);
        QCOMPARE(m_server->anonKey(), anon); // same secret, same keys
        const QString token = m_server->signIn(user);
        QVERIFY(!token.isEmpty());
        const auto reply =
            m_server->send("GET", u"/rest/v1/school_tenants?select=name"_s, m_server->headersFor(token));
        QCOMPARE(reply.status, 200);
        // Exactly the one school created before the restart must be visible.
        QCOMPARE(reply.array(), (QJsonArray{QJsonObject{{u"name"_s, u"Scuola Arcobaleno"_s}}}));
    }

    void websocketUpgradeReachesItsHandler() {
        QStringList seen;
        std::vector<std::unique_ptr<QWebSocket>> accepted;
        // The handler takes ownership of each upgraded socket; moving it into accepted keeps the
        // connection open until the test returns.
        m_server->backend().setUpgradeHandler([&](std::unique_ptr<QWebSocket> socket, QTcpSocket*) {
            seen.append(socket->requestUrl().path());
            accepted.push_back(std::move(socket));
        });
        QWebSocket client;
        QUrl url = m_server->url();
        url.setScheme(u"ws"_s);
        url.setPath(u"/realtime/v1/websocket"_s);
        url.setQuery(u"vsn=1.0.0"_s);
        client.open(url);
        // The handshake completes only if the frame left the upgrade request unanswered.
        QTRY_COMPARE(client.state(), QAbstractSocket::ConnectedState);
        // requestUrl().path() leaves out the vsn query, so only the path is compared.
        QCOMPARE(seen, QStringList{u"/realtime/v1/websocket"_s});
        client.close();
    }

    void routesOutsideTheServicesAreNotFound() {
        // /health answers without any key, while unknown prefixes and an unknown API version give
        // 404 even with valid headers.
        QCOMPARE(m_server->send("GET", u"/health"_s).status, 200);
        QCOMPARE(m_server->send("GET", u"/nothing/here"_s, m_server->headersFor()).status, 404);
        QCOMPARE(m_server->send("GET", u"/rest/v2/children"_s, m_server->headersFor()).status, 404);
    }

    void oversizedBodyIsRefused_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("refused");

        // 4096 equals maxBodyBytes set below, so a body exactly at the limit passes and one byte
        // more is refused.
        QTest::newRow("body at the limit passes") << u"/functions/v1/whoami"_s << 4096 << false;
        QTest::newRow("data api over the limit") << u"/rest/v1/app_config"_s << 4097 << true;
        // The auth route is refused at a size far over the limit; its exact threshold is not
        // probed here.
        QTest::newRow("auth over the limit") << u"/auth/v1/token?grant_type=password"_s << 100000 << true;
        QTest::newRow("functions over the limit") << u"/functions/v1/whoami"_s << 4097 << true;
        // Uploads get a larger bound: 8192 + 1048576 + 1 = 1056769 bytes, one byte past
        // maxObjectBytes plus a 1 MiB slack.
        QTest::newRow("upload over object limit and slack")
            << u"/storage/v1/object/school_logos/big.png"_s << 8192 + 1024 * 1024 + 1 << true;
    }
    void oversizedBodyIsRefused() {
        QFETCH(QString, path);
        QFETCH(int, size);
        QFETCH(bool, refused);

        // A separate small server with its own limits, independent of m_server, with request
        // logging switched off.
        server::ServerSettings settings;
        settings.logRequests = false;
        settings.maxBodyBytes = 4096;
        settings.maxObjectBytes = 8192;
        TestServer small(settings);
        small.backend().registerFunction(u"whoami"_s, [](const server::ApiRequest&) {
            return server::ApiResponse::json(200, QJsonObject{});
        });
        const auto reply = small.send("POST", path, small.headersFor(), QByteArray(size, 'x'));
        if (!refused) {
            QCOMPARE(reply.status, 200);
            return;
        }
        QCOMPARE(reply.status, 413);
        QVERIFY(!reply.object().value(u"message"_s).toString().isEmpty());
        // The refusal gives statusCode as a string, the same shape as the storage errors above.
        QCOMPARE(reply.object().value(u"statusCode"_s).toString(), u"413"_s);
    }

    void requestLogHoldsNoSecrets() {
        QStringList lines;
        // Every log line is captured instead of printed; lines lives for the whole test, which the
        // reference capture needs.
        m_server->backend().setLogSink([&lines](const QString& line) { lines.append(line); });
        const QString anon = m_server->anonKey();
        const QString user = makeToken(m_server->backend().jwt(), u"user"_s);
        const QString password = u"s3cret-Password!"_s;

        // The anon key goes in the url and a password in the body; the log must show neither.
        m_server->send(
            "POST", u"/auth/v1/token?grant_type=password&apikey="_s + anon, {},
            QJsonDocument(QJsonObject{{u"email"_s, u"a@b.it"_s}, {u"password"_s, password}}).toJson());
        m_server->send("GET", u"/rest/v1/app_config?select=*&key=eq.min_required_version"_s,
                       m_server->headersFor(user));
        // An access_token in the url with no apikey is refused with 401, and the token must still
        // stay out of the log.
        m_server->send("GET", u"/functions/v1/whoami?access_token="_s + user);

        // One line per request, in the order they were sent.
        QCOMPARE(lines.size(), 3);
        QVERIFY2(lines.at(0).startsWith(u"POST /auth/v1/token?grant_type="_s), qPrintable(lines.at(0)));
        QVERIFY2(lines.at(0).contains(u" 400 "_s), qPrintable(lines.at(0)));
        QVERIFY2(lines.at(1).startsWith(u"GET /rest/v1/app_config?select="_s), qPrintable(lines.at(1)));
        QVERIFY2(lines.at(2).contains(u" 401 "_s), qPrintable(lines.at(2)));
        const QString all = lines.join(u'\n');
        // Both the whole secret and its first 20 characters are searched for, so a truncated copy
        // also fails; the filter value min_required_version counts as a secret too.
        for (const QString& secret : {anon, user, password, u"min_required_version"_s}) {
            QVERIFY2(!all.contains(secret), qPrintable(all));
            QVERIFY2(!all.contains(secret.left(20)), qPrintable(all));
        }
    }

private:
    // Created by init and reset by cleanup, so each test owns its own server.
    std::unique_ptr<TestServer> m_server;
};

PIMBROOK_TEST_CLASS(GatewayTest)
#include "test_gateway.moc"
