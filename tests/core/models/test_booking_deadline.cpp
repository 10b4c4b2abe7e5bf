// The canteen booking deadline: how a stored value reads, and which days it closes.

#include "models/booking_deadline.h"
#include "models/school_tenant.h"
#include "test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Registering std::optional<QString> as a metatype lets it serve as a QTest data column and be
// read back with QFETCH.
Q_DECLARE_METATYPE(std::optional<QString>)

class BookingDeadlineTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row gives the stored value, the HH:MM text shown to users and the HH:MM:SS text written
    // back. Unreadable input falls back to 09:30, but each part falls back on its own: "xx:45"
    // keeps minute 45 with hour 9, and "11:yy" keeps hour 11 with minute 30.
    void parsesStoredText_data() {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("written");
        // Wraps a literal in an engaged optional, so the "empty" row passes an empty string while
        // the "none" row passes no value; both end at the default.
        const auto text = [](const char* s) { return std::optional<QString>(QString::fromUtf8(s)); };
        QTest::newRow("stored form") << text("08:45:00") << u"08:45"_s << u"08:45:00"_s;
        QTest::newRow("single digits are padded") << text("7:5:00") << u"07:05"_s << u"07:05:00"_s;
        QTest::newRow("without seconds") << text("10:15") << u"10:15"_s << u"10:15:00"_s;
        // Without a colon the value is not split into hour and minute, so "1330" and "9" both give
        // the full default.
        QTest::newRow("one part") << text("1330") << u"09:30"_s << u"09:30:00"_s;
        QTest::newRow("hour only") << text("9") << u"09:30"_s << u"09:30:00"_s;
        QTest::newRow("empty") << text("") << u"09:30"_s << u"09:30:00"_s;
        QTest::newRow("none") << std::optional<QString>() << u"09:30"_s << u"09:30:00"_s;
        QTest::newRow("letters") << text("ab:cd:00") << u"09:30"_s << u"09:30:00"_s;
        QTest::newRow("hour not a number") << text("xx:45") << u"09:45"_s << u"09:45:00"_s;
        QTest::newRow("minute not a number") << text("11:yy") << u"11:30"_s << u"11:30:00"_s;
        // Parsing does no range check, so hour 25 survives into both texts.
        QTest::newRow("out of range kept") << text("25:00") << u"25:00"_s << u"25:00:00"_s;
    }
    void parsesStoredText() {
        QFETCH(std::optional<QString>, stored);
        QFETCH(QString, shown);
        QFETCH(QString, written);
        const BookingDeadline deadline = BookingDeadline::parse(stored);
        QCOMPARE(deadline.displayText(), shown);
        QCOMPARE(deadline.storedText(), written);
    }

    // An absent school and a default school both give a default-constructed deadline.
    void readsTheSchool() {
        QCOMPARE(BookingDeadline::fromTenant(std::nullopt), BookingDeadline{});
        QCOMPARE(BookingDeadline::fromTenant(SchoolTenant{}), BookingDeadline{});
        SchoolTenant school;
        school.canteenBookingDeadline = u"12:05:00"_s;
        // The extra parentheses keep the braced initializer's comma from splitting the QCOMPARE
        // macro arguments.
        QCOMPARE(BookingDeadline::fromTenant(school), (BookingDeadline{12, 5}));
        // The picker gets a real time even when the stored hour is out of range.
        QCOMPARE((BookingDeadline{25, 0}).time(), QTime(9, 30));
        // Both writers must produce the same stored text for the same time, here 07:05.
        QCOMPARE(BookingDeadline::fromTime(QTime(7, 5)).storedText(),
                 SchoolTenant::bookingDeadlineText(QTime(7, 5)));
    }

    // Rows are judged at a moment on 2025-03-31, with the target day given as an offset. Earlier
    // days are closed and later ones open; on the day itself the deadline closes once the clock
    // reaches its hour and minute taken together, so 11:00 is past 10:15, while hour 25 is never
    // reached.
    void locksDays_data() {
        QTest::addColumn<int>("daysFromToday");
        QTest::addColumn<QTime>("now");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("locked");
        QTest::newRow("yesterday, early morning") << -1 << QTime(7, 0) << u"09:30:00"_s << true;
        QTest::newRow("today, a second before") << 0 << QTime(9, 29, 59) << u"09:30:00"_s << false;
        QTest::newRow("today, at the deadline minute") << 0 << QTime(9, 30, 0) << u"09:30:00"_s << true;
        QTest::newRow("today, later hour, smaller minute") << 0 << QTime(11, 0) << u"10:15:00"_s << true;
        QTest::newRow("today, same hour, earlier minute") << 0 << QTime(10, 14) << u"10:15:00"_s << false;
        QTest::newRow("tomorrow, late evening") << 1 << QTime(23, 59) << u"09:30:00"_s << false;
        QTest::newRow("a month ahead") << 30 << QTime(23, 59) << u"09:30:00"_s << false;
        QTest::newRow("never reached") << 0 << QTime(23, 59, 59) << u"25:00:00"_s << false;
    }
    void locksDays() {
        QFETCH(int, daysFromToday);
        QFETCH(QTime, now);
        QFETCH(QString, stored);
        QFETCH(bool, locked);
        // A fixed date keeps the rows independent of the day the tests run.
        const QDateTime moment(QDate(2025, 3, 31), now);
        const BookingDeadline deadline = BookingDeadline::parse(stored);
        QCOMPARE(deadline.locksDay(moment.date().addDays(daysFromToday), moment), locked);
    }
};

PIMBROOK_TEST_CLASS(BookingDeadlineTest)
#include "test_booking_deadline.moc"
