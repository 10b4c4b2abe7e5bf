/*
 * Feeds canned HTTP error bodies to the four parsers and checks the resulting supabase::Error: its
 * kind, status, code, message and details, and that what() returns the message. The rows show the
 * fallbacks: the status in a storage body overrides the HTTP status, a missing code becomes the
 * status as text, text bodies are trimmed, an empty body gives "HTTP <status>", and function
 * errors keep the raw body as details. A second test checks how Session::fromJson derives
 * expiresAt, and that toBlob and fromBlob keep it.
 */
#include "supabase/error_parsing.h"
#include "supabase/session.h"
#include "test_registry.h"

#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;

class ErrorParsingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parsesBodies_data() {
        QTest::addColumn<QString>("service");
        QTest::addColumn<int>("httpStatus");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("details");

        QTest::newRow("data: duplicate key")
            << u"data"_s << 409
            << QByteArray("{\"code\":\"23505\",\"message\":\"duplicate key value violates unique constraint "
                          "\\\"t_pkey\\\"\",\"details\":\"Key (id)=(x) already exists.\",\"hint\":null}")
            << 409 << u"23505"_s << u"duplicate key value violates unique constraint \"t_pkey\""_s
            << u"Key (id)=(x) already exists."_s;
        QTest::newRow("data: gateway body without code")
            << u"data"_s << 401 << QByteArray(R"({"message":"Invalid API key","hint":"Double check"})") << 401
            << u"401"_s << u"Invalid API key"_s << QString();
        QTest::newRow("data: text body") << u"data"_s << 502 << QByteArray("Bad Gateway\n") << 502 << u"502"_s
                                         << u"Bad Gateway"_s << QString();
        QTest::newRow("data: empty body")
            << u"data"_s << 500 << QByteArray() << 500 << u"500"_s << u"HTTP 500"_s << QString();
        QTest::newRow("auth: with version header")
            << u"auth"_s << 400
            << QByteArray(R"({"code":"invalid_credentials","message":"Invalid login credentials"})") << 400
            << u"invalid_credentials"_s << u"Invalid login credentials"_s << QString();
        // The numeric "code" is not used as the code; error_code supplies it and msg supplies the
        // message.
        QTest::newRow("auth: without version header")
            << u"auth"_s << 422
            << QByteArray(
                   R"({"code":422,"error_code":"weak_password","msg":"Password should be at least 6 characters.",)"
                   R"("weak_password":{"reasons":["length"]}})")
            << 422 << u"weak_password"_s << u"Password should be at least 6 characters."_s << QString();
        QTest::newRow("auth: oauth form")
            << u"auth"_s << 400
            << QByteArray(
                   R"({"error":"invalid_grant","error_description":"Invalid Refresh Token: Already Used"})")
            << 400 << u"invalid_grant"_s << u"Invalid Refresh Token: Already Used"_s << QString();
        QTest::newRow("auth: text body") << u"auth"_s << 503 << QByteArray("upstream down") << 503 << u"503"_s
                                         << u"upstream down"_s << QString();
        QTest::newRow("storage: status in body")
            << u"storage"_s << 400
            << QByteArray(R"({"statusCode":"409","code":"ResourceAlreadyExists","error":"Duplicate",)"
                          R"("message":"The resource already exists"})")
            << 409 << u"ResourceAlreadyExists"_s << u"The resource already exists"_s << QString();
        QTest::newRow("storage: no status in body")
            << u"storage"_s << 500 << QByteArray(R"({"error":"internal","message":"boom"})") << 500
            << u"internal"_s << u"boom"_s << QString();
        // For functions, details holds the whole raw body, while message is taken from its "error"
        // field.
        QTest::newRow("functions: error text")
            << u"functions"_s << 409 << QByteArray(R"({"error":"email già registrata"})") << 409 << u"409"_s
            << u"email già registrata"_s << u"{\"error\":\"email già registrata\"}"_s;
        QTest::newRow("functions: plain body")
            << u"functions"_s << 500 << QByteArray("crash") << 500 << u"500"_s << u"crash"_s << u"crash"_s;
    }
    void parsesBodies() {
        QFETCH(QString, service);
        QFETCH(int, httpStatus);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, code);
        QFETCH(QString, message);
        QFETCH(QString, details);

        // On a failed comparison, QCOMPARE returns from this lambda only, but QTest has already
        // recorded the failure for the row.
        const auto check = [&](const supabase::Error& error, supabase::Error::Kind kind) {
            QCOMPARE(error.kind(), kind);
            QCOMPARE(error.status(), status);
            QCOMPARE(error.code(), code);
            QCOMPARE(error.message(), message);
            QCOMPARE(error.details(), details);
            QCOMPARE(QString::fromUtf8(error.what()), message);
        };
        // Each row names exactly one service, so exactly one parser runs per row.
        if (service == u"data"_s)
            check(supabase::postgrestErrorFrom(httpStatus, body), supabase::Error::Kind::Data);
        if (service == u"auth"_s)
            check(supabase::authErrorFrom(httpStatus, body), supabase::Error::Kind::Auth);
        if (service == u"storage"_s)
            check(supabase::storageErrorFrom(httpStatus, body), supabase::Error::Kind::Storage);
        if (service == u"functions"_s)
            check(supabase::functionsErrorFrom(httpStatus, body), supabase::Error::Kind::Functions);
    }

    void readsSessionExpiry_data() {
        QTest::addColumn<QJsonObject>("json");
        QTest::addColumn<qint64>("expiresAt");

        // Payload {"exp":1767229200} in an unsigned token: only the claim matters here.
        const QString token = u"eyJhbGciOiJIUzI1NiJ9."_s +
                              QString::fromLatin1(QByteArray(R"({"exp":1767229200})")
                                                      .toBase64(QByteArray::Base64UrlEncoding |
                                                                QByteArray::OmitTrailingEquals)) +
                              u".sig"_s;
        const QJsonObject base{{u"access_token"_s, token}, {u"refresh_token"_s, u"r1"_s}};
        QJsonObject withAt = base;
        withAt[u"expires_at"_s] = 1700000000;
        withAt[u"expires_in"_s] = 3600;
        QJsonObject withIn = base;
        withIn[u"expires_in"_s] = 3600;
        // expires_at wins even when expires_in is also present.
        QTest::newRow("expires_at given") << withAt << qint64(1700000000);
        // expires_in is added to the 1000 passed to fromJson as the current time: 1000 + 3600 =
        // 4600.
        QTest::newRow("from expires_in") << withIn << qint64(1000 + 3600);
        QTest::newRow("from the token's exp") << base << qint64(1767229200);
    }
    void readsSessionExpiry() {
        QFETCH(QJsonObject, json);
        QFETCH(qint64, expiresAt);
        const auto session = supabase::Session::fromJson(json, 1000);
        QVERIFY(session);
        QCOMPARE(session->expiresAt, expiresAt);
        const auto restored = supabase::Session::fromBlob(session->toBlob());
        QVERIFY(restored);
        QCOMPARE(restored->expiresAt, expiresAt);
        QCOMPARE(restored->refreshToken, u"r1"_s);
        // An object with only an access token, and no refresh token or expiry field, yields no
        // session.
        QVERIFY(!supabase::Session::fromJson(QJsonObject{{u"access_token"_s, u"a"_s}}));
    }
};

PIMBROOK_TEST_CLASS(ErrorParsingTest)

#include "test_error_parsing.moc"
