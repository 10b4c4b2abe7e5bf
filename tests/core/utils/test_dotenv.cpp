/*
 * Checks dotenv::parse on well-formed text. It checks that malformed text is rejected through
 * ParseError with the offending line. It also checks that dotenv::load fails on a missing file.
 */
#include "test_registry.h"
#include "utils/dotenv.h"

#include <QTest>

using namespace Qt::StringLiterals;

class DotenvTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // count is the number of distinct keys in the result, so a repeated key counts once.
    void parsesGoodFiles_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("count");

        QTest::newRow("plain") << u"SUPABASE_URL=http://127.0.0.1:54321\n"_s << u"SUPABASE_URL"_s
                               << u"http://127.0.0.1:54321"_s << 1;
        QTest::newRow("blanks around") << u"  KEY =  value  "_s << u"KEY"_s << u"value"_s << 1;
        // Quotes keep # and blanks as part of the value and are themselves removed.
        QTest::newRow("double quotes") << u"KEY=\"a b # c\""_s << u"KEY"_s << u"a b # c"_s << 1;
        QTest::newRow("single quotes") << u"KEY='x=y'"_s << u"KEY"_s << u"x=y"_s << 1;
        QTest::newRow("comments and blank lines")
            << u"# settings\n\nA=1\n   # indented comment\nB=2\n"_s << u"B"_s << u"2"_s << 2;
        // A # after a blank starts a trailing comment; glued to the value, as in the next row, it
        // stays.
        QTest::newRow("trailing comment") << u"KEY=value # note"_s << u"KEY"_s << u"value"_s << 1;
        QTest::newRow("hash inside value") << u"KEY=abc#def"_s << u"KEY"_s << u"abc#def"_s << 1;
        // A bare equals sign gives an empty value, compared here against a null QString.
        QTest::newRow("empty value") << u"KEY="_s << u"KEY"_s << QString() << 1;
        QTest::newRow("export prefix") << u"export KEY=v"_s << u"KEY"_s << u"v"_s << 1;
        QTest::newRow("windows line ends") << u"A=1\r\nKEY=v\r\n"_s << u"KEY"_s << u"v"_s << 2;
        QTest::newRow("jwt with dots and equals")
            << u"SUPABASE_ANON_KEY=eyJ.a-b_c.d=="_s << u"SUPABASE_ANON_KEY"_s << u"eyJ.a-b_c.d=="_s << 1;
        QTest::newRow("last one wins") << u"K=1\nK=2"_s << u"K"_s << u"2"_s << 1;
    }
    void parsesGoodFiles() {
        QFETCH(QString, text);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        QFETCH(int, count);
        const auto values = dotenv::parse(text);
        QCOMPARE(values.value(key), expected);
        QCOMPARE(values.size(), count);
    }

    // line is 1-based and counts comment and blank lines too, which is why the unclosed-quote row
    // expects 3.
    void rejectsMalformedLines_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("line");

        QTest::newRow("no equals sign") << u"A=1\nJUSTAKEY\n"_s << 2;
        QTest::newRow("blank key") << u"=value"_s << 1;
        // Keys may not contain a blank or begin with a digit.
        QTest::newRow("key with blank") << u"MY KEY=1"_s << 1;
        QTest::newRow("key starting with digit") << u"1KEY=1"_s << 1;
        QTest::newRow("unclosed quote") << u"# c\n\nKEY=\"abc"_s << 3;
        QTest::newRow("text after closing quote") << u"KEY=\"a\"b"_s << 1;
    }
    void rejectsMalformedLines() {
        QFETCH(QString, text);
        QFETCH(int, line);
        try {
            dotenv::parse(text);
            QFAIL("a malformed line was accepted");
        } catch (const dotenv::ParseError& e) {
            QCOMPARE(e.line(), line);
            // Every rejection carries a reason text besides the line.
            QVERIFY(!e.reason().isEmpty());
        }
    }

    void missingFileIsAnError() {
        // Loading a path that does not exist throws std::runtime_error rather than giving back an
        // empty result.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, dotenv::load(u"/nonexistent/.env"_s));
    }
};

PIMBROOK_TEST_CLASS(DotenvTest)
#include "test_dotenv.moc"
