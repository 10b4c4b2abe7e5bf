// The school's calendar on a host set to another zone: the lunch deadline, the invoice's year and its date
// go by the school's clock (Europe/Rome unless its row names another), never the host's. The host's zone is
// the process's TZ; the server's moment is a local time of that host, as its own clock gives it.

#include "core/wall_clock.h"
#include "school_world.h"
#include "test_registry.h"
#include "time_zone_scope.h"

#include <QDateTime>
#include <QTest>
#include <QTimeZone>
#include <optional>

using namespace Qt::StringLiterals;
using namespace datatest;

class SchoolClockTest : public QObject {
    Q_OBJECT

    std::unique_ptr<DataFixture> f;
    std::optional<testsupport::TimeZoneScope> m_host;

    // The host's clock reads the moment the school sees as `day` `time` in `zone`.
    static void setNow(const QDate& day, const QTime& time, const QByteArray& zone = "Europe/Rome") {
        const qint64 instant = QDateTime(day, time, QTimeZone(zone)).toMSecsSinceEpoch();
        server::setWallClock([instant] { return QDateTime::fromMSecsSinceEpoch(instant); });
    }

    Reply book(const QString& id, const QString& day) {
        const QJsonObject row{{u"id"_s, id},
                              {u"school_id"_s, u"S1"_s},
                              {u"child_id"_s, u"c1"_s},
                              {u"date"_s, day},
                              {u"booked_at"_s, day + u"T08:00:00"_s}};
        return f->post(user(u"p1"_s), u"lunch_bookings"_s, row);
    }

    QJsonObject number(const QString& admin, const QString& fee) {
        const Reply r = f->request(user(admin), "POST", u"rpc/number_school_fee"_s, {},
                                   DataFixture::toJson(QJsonObject{{u"p_fee_id"_s, fee}}));
        [&] { QCOMPARE(r.status, 200); }();
        return r.json().toObject();
    }

private Q_SLOTS:
    void init() {
        QFETCH_GLOBAL(QByteArray, host);
        m_host.emplace(host);
        f = std::make_unique<DataFixture>();
        seedSchoolWorld(*f);
    }
    void cleanup() {
        f.reset();
        server::setWallClock({});
        m_host.reset();
    }
    void initTestCase_data() {
        QTest::addColumn<QByteArray>("host");
        QTest::newRow("host in UTC") << "UTC"_ba;
        QTest::newRow("host at UTC+14") << "Pacific/Kiritimati"_ba;
        QTest::newRow("host in Rome") << "Europe/Rome"_ba;
    }

    // The default deadline, 09:30 of the school's day: a minute before and after, in winter and in summer
    // time; and just after the school's midnight, the new day is bookable, the old one closed.
    void lunchDeadlineByTheSchoolsClock_data() {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QTime>("now");
        QTest::addColumn<int>("status");
        const QDate winter(2025, 3, 11), summer(2025, 6, 10);
        QTest::newRow("winter 09:29") << winter << QTime(9, 29) << 201;
        QTest::newRow("winter 09:31") << winter << QTime(9, 31) << 400;
        QTest::newRow("summer 09:29") << summer << QTime(9, 29) << 201;
        QTest::newRow("summer 09:31") << summer << QTime(9, 31) << 400;
    }
    void lunchDeadlineByTheSchoolsClock() {
        QFETCH(QDate, day);
        QFETCH(QTime, now);
        QFETCH(int, status);
        setNow(day, now);
        const Reply r = book(u"l_today"_s, day.toString(Qt::ISODate));
        QCOMPARE(r.status, status);
        QCOMPARE(f->rows(u"lunch_bookings"_s, "id=eq.l_today").size(), status == 201 ? 1 : 0);
    }

    void schoolsMidnightTurnsTheDay() {
        setNow(QDate(2025, 3, 5), QTime(0, 10));
        QCOMPARE(book(u"l_new"_s, u"2025-03-05"_s).status, 201);
        QCOMPARE(book(u"l_old"_s, u"2025-03-04"_s).status, 400);
    }

    // Two fees numbered a minute apart across the school's midnight of 31 December: the old year's
    // number, then the new year's first; each answer's date is the school's day, of the number's year.
    void invoiceYearAcrossTheSchoolsNewYear() {
        setNow(QDate(2026, 12, 31), QTime(23, 59, 30));
        const QJsonObject old = number(u"a1"_s, u"f1"_s);
        setNow(QDate(2027, 1, 1), QTime(0, 0, 30));
        const QJsonObject fresh = number(u"a1"_s, u"f2"_s);
        QCOMPARE(old, (QJsonObject{{u"invoice_number"_s, 1},
                                   {u"invoice_year"_s, 2026},
                                   {u"invoice_date"_s, u"2026-12-31"_s}}));
        QCOMPARE(fresh, (QJsonObject{{u"invoice_number"_s, 1},
                                     {u"invoice_year"_s, 2027},
                                     {u"invoice_date"_s, u"2027-01-01"_s}}));
        QCOMPARE(f->rows(u"school_fees"_s, "id=eq.f2").first()[u"invoice_year"_s].toInt(), 2027);
        // The fee numbered in the old year, asked again in the new one, takes the new year's next number.
        const QJsonObject renumbered = number(u"a1"_s, u"f1"_s);
        QCOMPARE(renumbered.value(u"invoice_year"_s).toInt(), 2027);
        QCOMPARE(renumbered.value(u"invoice_number"_s).toInt(), 2);
        QCOMPARE(renumbered.value(u"invoice_date"_s).toString(), u"2027-01-01"_s);
    }

    // A school in another zone goes by its own: at Rome's 00:30 of 1 January it is still 31 December in
    // New York. A zone the server does not know is Rome's.
    void aSchoolsOwnZone_data() {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<int>("year");
        QTest::newRow("New York") << u"America/New_York"_s << 2026;
        QTest::newRow("unknown name") << u"Europe/Atlantide"_s << 2027;
    }
    void aSchoolsOwnZone() {
        QFETCH(QString, zone);
        QFETCH(int, year);
        QCOMPARE(f->patch(service(), u"school_tenants"_s, "id=eq.S1", {{u"time_zone"_s, zone}}).status, 204);
        setNow(QDate(2027, 1, 1), QTime(0, 30));
        const QJsonObject answer = number(u"a1"_s, u"f1"_s);
        QCOMPARE(answer.value(u"invoice_year"_s).toInt(), year);
        QCOMPARE(QDate::fromString(answer.value(u"invoice_date"_s).toString(), Qt::ISODate).year(), year);
    }
};

PIMBROOK_TEST_CLASS(SchoolClockTest)
#include "test_school_clock.moc"
