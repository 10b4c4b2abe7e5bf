/*
 * Checks the Italian date formatter, the three euro amount texts and the amount parser. It also
 * checks the Clock that tests can freeze and move. Dates are formatted from pattern letters with
 * Italian day and month names. Each amount row feeds all three formatters at once.
 */
#include "test_registry.h"
#include "utils/clock.h"
#include "utils/euro_format.h"
#include "utils/italian_date.h"

#include <QTest>

using namespace Qt::StringLiterals;

class FormattingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Restores the real time after each test so a moment fixed by clockCanBeFixedAndMoved cannot
    // leak into others.
    void cleanup() { Clock::reset(); }

    void italianDates_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("expected");
        // 4 March 2024 falls on a Monday, hence lunedì.
        const QDate monday(2024, 3, 4);
        QTest::newRow("full weekday") << monday << u"EEEE d MMMM yyyy"_s << u"lunedì 4 marzo 2024"_s;
        QTest::newRow("short weekday") << monday << u"EEE d MMM"_s << u"lun 4 mar"_s;
        QTest::newRow("numeric") << monday << u"dd/MM/yyyy"_s << u"04/03/2024"_s;
        QTest::newRow("month and year") << QDate(2024, 12, 1) << u"MMMM yyyy"_s << u"dicembre 2024"_s;
        // Text in single quotes is copied as is, not read as pattern letters.
        QTest::newRow("quoted literal kept") << monday << u"'Giorno' d"_s << u"Giorno 4"_s;
        QTest::newRow("single y is the full year") << monday << u"d/M/y"_s << u"4/3/2024"_s;
        QTest::newRow("stand-alone month") << monday << u"LLLL"_s << u"marzo"_s;
        QTest::newRow("accented weekday") << QDate(2024, 3, 8) << u"EEEE"_s << u"venerdì"_s;
    }
    void italianDates() {
        QFETCH(QDate, date);
        QFETCH(QString, pattern);
        QFETCH(QString, expected);
        QCOMPARE(ItalianDate::format(date, pattern), expected);
    }

    void italianTimesAndNames() {
        QCOMPARE(ItalianDate::format(QDateTime(QDate(2024, 3, 4), QTime(9, 5)), u"dd/MM HH:mm"_s),
                 u"04/03 09:05"_s);
        QCOMPARE(ItalianDate::monthName(1), u"gennaio"_s);
        // Days are numbered from 1 for Monday, so 7 is Sunday; months from 1 for January.
        QCOMPARE(ItalianDate::dayName(7), u"domenica"_s);
        QCOMPARE(ItalianDate::capitalized(u"lunedì"_s), u"Lunedì"_s);
    }

    void euroAmounts_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("prefixed");
        QTest::addColumn<QString>("compact");
        QTest::addColumn<QString>("italian");
        // prefixed shows two decimals with a point in every row, and compactSuffix drops them for
        // whole euros. italian groups thousands with a dot, uses a decimal comma and puts the sign
        // after a space.
        QTest::newRow("whole") << 270.0 << u"€270.00"_s << u"270€"_s << u"270,00 €"_s;
        QTest::newRow("half") << 85.5 << u"€85.50"_s << u"85.50€"_s << u"85,50 €"_s;
        QTest::newRow("thousands") << 1234.5 << u"€1234.50"_s << u"1234.50€"_s << u"1.234,50 €"_s;
        QTest::newRow("zero") << 0.0 << u"€0.00"_s << u"0€"_s << u"0,00 €"_s;
        // 19.999 rounds to 20.00, which compactSuffix then shows as a whole 20€.
        QTest::newRow("rounding") << 19.999 << u"€20.00"_s << u"20€"_s << u"20,00 €"_s;
        // Amounts whose half cent is stored a hair below: every text rounds them up alike.
        QTest::newRow("half cent stored below") << 2.675 << u"€2.68"_s << u"2.68€"_s << u"2,68 €"_s;
        QTest::newRow("half cent of a euro") << 1.005 << u"€1.01"_s << u"1.01€"_s << u"1,01 €"_s;
        QTest::newRow("large half cent") << 1234.565 << u"€1234.57"_s << u"1234.57€"_s << u"1.234,57 €"_s;
        // Negative halves round away from zero, to -2.68, with the minus after the euro sign in
        // prefixed form.
        QTest::newRow("negative half cent") << -2.675 << u"€-2.68"_s << u"-2.68€"_s << u"-2,68 €"_s;
        // Just under the half cent still rounds down, so the handling of 2.675 does not push every
        // amount up.
        QTest::newRow("below half a cent") << 2.6749 << u"€2.67"_s << u"2.67€"_s << u"2,67 €"_s;
    }
    void euroAmounts() {
        QFETCH(double, amount);
        QFETCH(QString, prefixed);
        QFETCH(QString, compact);
        QFETCH(QString, italian);
        QCOMPARE(EuroFormat::prefixed(amount), prefixed);
        QCOMPARE(EuroFormat::compactSuffix(amount), compact);
        // Narrow and ordinary no-break spaces are turned into plain spaces, so the check does not
        // depend on which one the locale puts before €.
        QCOMPARE(EuroFormat::italian(amount).replace(QChar(0x202F), u' ').replace(QChar(0xA0), u' '),
                 italian);
    }

    void euroParsing_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("ok");
        QTest::newRow("plain") << u"270"_s << 270.0 << true;
        QTest::newRow("comma decimal") << u"85,5"_s << 85.5 << true;
        QTest::newRow("point decimal") << u"85.50"_s << 85.5 << true;
        // Both grouping styles parse to the same amount, whichever of point and comma marks the
        // decimals.
        QTest::newRow("italian grouping") << u"€ 1.234,50"_s << 1234.5 << true;
        QTest::newRow("english grouping") << u"1,234.50"_s << 1234.5 << true;
        // Text that is no amount gives 0 and sets the flag to false.
        QTest::newRow("empty") << QString() << 0.0 << false;
        QTest::newRow("words") << u"dieci"_s << 0.0 << false;
    }
    void euroParsing() {
        QFETCH(QString, text);
        QFETCH(double, value);
        QFETCH(bool, ok);
        bool good = false;
        QCOMPARE(EuroFormat::parse(text, &good), value);
        QCOMPARE(good, ok);
    }

    void clockCanBeFixedAndMoved() {
        const QDateTime moment(QDate(2024, 5, 31), QTime(23, 59, 30));
        Clock::setNow(moment);
        QCOMPARE(Clock::now(), moment);
        // advance takes milliseconds: 23:59:30 on 31 May plus 60000 ms is 00:00:30 on 1 June, so
        // today rolls over the month.
        Clock::advance(60 * 1000);
        QCOMPARE(Clock::today(), QDate(2024, 6, 1));
        Clock::reset();
        // After reset, now follows the real clock again, within five seconds.
        QVERIFY(qAbs(Clock::now().secsTo(QDateTime::currentDateTime())) < 5);
    }
};

PIMBROOK_TEST_CLASS(FormattingTest)
#include "test_formatting.moc"
