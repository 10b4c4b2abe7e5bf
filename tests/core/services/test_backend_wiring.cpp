/*
 * Tests two pieces of plumbing that need no server. The first builds a client from environment
 * values: it trims them, and throws std::runtime_error when a value is missing or the address has
 * no scheme. The second is readRows, which turns a JSON array into models; a single unreadable
 * element makes the whole call throw ReadError, so a caller never receives a partial list.
 */
#include "models/read_error.h"
#include "models/school_class.h"
#include "services/data/row_reading.h"
#include "services/platform/backend_client.h"
#include "supabase/supabase_client.h"
#include "test_registry.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;

class BackendWiringTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A null string in a row stands for an environment variable that is not set.
    void clientComesFromEnvValues_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("valid");
        QTest::newRow("both given") << u"http://127.0.0.1:54321"_s << u"anon.key.value"_s << true;
        QTest::newRow("blanks around") << u" http://127.0.0.1:54321 "_s << u" anon.key.value "_s << true;
        QTest::newRow("no address") << QString() << u"anon.key.value"_s << false;
        QTest::newRow("no key") << u"http://127.0.0.1:54321"_s << QString() << false;
        QTest::newRow("address without scheme") << u"127.0.0.1"_s << u"anon.key.value"_s << false;
    }
    void clientComesFromEnvValues() {
        QFETCH(QString, url);
        QFETCH(QString, key);
        QFETCH(bool, valid);
        QHash<QString, QString> env;
        // isNull, not isEmpty, decides: a null string leaves the variable out of the map entirely.
        if (!url.isNull()) env.insert(u"SUPABASE_URL"_s, url);
        if (!key.isNull()) env.insert(u"SUPABASE_ANON_KEY"_s, key);
        if (!valid) {
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, createSupabaseClientFromEnv(env));
            return;
        }
        const auto client = createSupabaseClientFromEnv(env);
        // The blanks around both values are trimmed off.
        QCOMPARE(client->url(), QUrl(u"http://127.0.0.1:54321"_s));
        QCOMPARE(client->anonKey(), u"anon.key.value"_s);
        // A freshly built client has no session.
        QVERIFY(!client->auth().currentSession());
    }

    void oneUnreadableRowFailsTheWholeList_data() {
        QTest::addColumn<QJsonValue>("badRow");
        // name is required, so this row cannot be read.
        QTest::newRow("required name missing")
            << QJsonValue(QJsonObject{{u"id"_s, u"c3"_s}, {u"color"_s, 1}});
        // color is read as a number, so a string fails.
        QTest::newRow("colour of the wrong kind")
            << QJsonValue(QJsonObject{{u"id"_s, u"c3"_s}, {u"name"_s, u"C"_s}, {u"color"_s, u"red"_s}});
        // Not an object at all.
        QTest::newRow("not an object") << QJsonValue(u"c3"_s);
    }
    void oneUnreadableRowFailsTheWholeList() {
        QFETCH(QJsonValue, badRow);
        // The same readable row is used on both sides of the bad one.
        const QJsonObject good{{u"id"_s, u"c1"_s}, {u"name"_s, u"A"_s}, {u"color"_s, -11751600}};
        // Good rows alone read fine, so the throw below can only come from the bad row.
        QCOMPARE(services::readRows(QJsonArray{good, good}, &SchoolClass::fromJson).size(), 2);
        QVERIFY_THROWS_EXCEPTION(models::ReadError,
                                 services::readRows(QJsonArray{good, badRow, good}, &SchoolClass::fromJson));
    }
};

PIMBROOK_TEST_CLASS(BackendWiringTest)
#include "test_backend_wiring.moc"
