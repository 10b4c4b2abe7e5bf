#include "auth/password_hasher.h"
#include "test_registry.h"
#include "test_server.h"

#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;
using server::PasswordCost;
using server::PasswordHasher;

Q_DECLARE_METATYPE(server::PasswordCost)

// The cost of the stored password hashes: the server's own (the other tests run at the least one), taken
// by new hashes made here and on the server's hashing threads alike, and read back from each hash, so
// accounts stored at one cost keep signing in at the other.
class PasswordCostTest : public QObject {
    Q_OBJECT

    PasswordCost m_processCost;

    QByteArray storedHash(testsupport::TestServer& server, const QString& email) {
        return server.backend().accounts().passwordHashOfEmail(email);
    }
    int signInStatus(testsupport::TestServer& server, const QString& email, const QString& password) {
        const QJsonObject body{{u"email"_s, email}, {u"password"_s, password}};
        return server
            .send("POST", u"/auth/v1/token?grant_type=password"_s, server.headersFor(),
                  QJsonDocument(body).toJson(QJsonDocument::Compact))
            .status;
    }

private Q_SLOTS:
    void init() { m_processCost = PasswordHasher::cost(); }
    void cleanup() { PasswordHasher::setCost(m_processCost); }

    void hashesKeepTheCostTheyWereMadeAt_data() {
        QTest::addColumn<PasswordCost>("cost");
        QTest::addColumn<PasswordCost>("laterCost");
        QTest::addColumn<QByteArray>("prefix");
        QTest::newRow("the server's") << PasswordCost{} << PasswordCost::least()
                                      << QByteArrayLiteral("$argon2id$v=19$m=32768,t=2,p=1$");
        QTest::newRow("the least") << PasswordCost::least() << PasswordCost{}
                                   << QByteArrayLiteral("$argon2id$v=19$m=8,t=1,p=1$");
    }
    void hashesKeepTheCostTheyWereMadeAt() {
        QFETCH(PasswordCost, cost);
        QFETCH(PasswordCost, laterCost);
        QFETCH(QByteArray, prefix);
        const QString email = u"mario.rossi@example.it"_s;

        testsupport::TestServer server;
        PasswordHasher::setCost(cost);
        server.backend().accounts().createAccount({email, u"password123"_s, true, {}, {}});
        QVERIFY2(storedHash(server, email).startsWith(prefix), storedHash(server, email).constData());

        // A new password over HTTP is hashed on another thread, at the same cost.
        const QString token =
            server.signInSession(email, u"password123"_s).value(u"access_token"_s).toString();
        const QByteArray change =
            QJsonDocument(QJsonObject{{u"password"_s, u"nuova-password"_s}}).toJson(QJsonDocument::Compact);
        QCOMPARE(server.send("PUT", u"/auth/v1/user"_s, server.headersFor(token), change).status, 200);
        QVERIFY2(storedHash(server, email).startsWith(prefix), storedHash(server, email).constData());

        PasswordHasher::setCost(laterCost);
        QCOMPARE(signInStatus(server, email, u"nuova-password"_s), 200);
        QCOMPARE(signInStatus(server, email, u"password123"_s), 400);
    }
};

PIMBROOK_TEST_CLASS(PasswordCostTest)
#include "test_password_cost.moc"
