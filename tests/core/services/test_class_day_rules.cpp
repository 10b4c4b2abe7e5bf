// The rules behind a class's day: who is present, the class's counts from a whole school's diary, the
// assign sheet's writes, and the birthday line of a roster row.

#include "optional_text_metatype.h"
#include "record_ids.h"
#include "services/rules/child_birthday.h"
#include "services/rules/child_presence.h"
#include "services/rules/class_assignment.h"
#include "services/rules/class_roster.h"
#include "test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;
using testsupport::idsOf;

Q_DECLARE_METATYPE(std::optional<QDateTime>)
Q_DECLARE_METATYPE(roster::DayCounts)

namespace roster {
// QTest looks this overload up in the roster namespace to print DayCounts when a comparison fails.
// The qstrdup buffer is handed to QTest, which frees it.
char* toString(const DayCounts& c) {
    return qstrdup(QByteArray("pupils ") + QByteArray::number(c.pupils) + " present " +
                   QByteArray::number(c.present) + " absent " + QByteArray::number(c.absent) + " lunches " +
                   QByteArray::number(c.lunches));
}
} // namespace roster

namespace {

// One fixed day, 5 March 2025, anchors every date test, so results never depend on the machine's
// clock.
const QDate day(2025, 3, 5);

// The time must be "HH:mm", e.g. "08:05". Any other form yields an invalid time and so an invalid
// moment.
QDateTime dayTime(QDate date, const QString& time) {
    return QDateTime(date, QTime::fromString(time, u"HH:mm"_s));
}

// The id joins child, ISO moment and title, so rows built from different values get different ids.
// newestEntryIsTheOneShown relies on that to tell the entry and the exit apart. The type defaults
// to presence because most rows are check-ins and check-outs.
DailyEvent entry(const QString& child, const QDateTime& moment, const QString& title,
                 EventType type = EventType::presence) {
    DailyEvent event;
    event.id = child + moment.toString(Qt::ISODate) + title;
    event.date = moment;
    event.type = type;
    event.title = title;
    event.childId = child;
    return event;
}

// The first name is set to the id only so that a profile is not left nameless. The roster rules
// read only id and class.
ChildProfile pupil(const QString& id, std::optional<QString> classId) {
    ChildProfile c;
    c.id = id;
    c.assignedClassId = std::move(classId);
    c.childInfo.firstName = id;
    return c;
}

// The booking sits at midnight of its date. Two bookings for the same child and day get the same
// id, as anna's two do in dayCountsOfAClass.
LunchBooking booking(const QString& child, QDate date) {
    LunchBooking b;
    b.id = child + date.toString(Qt::ISODate);
    b.childId = child;
    b.date = QDateTime(date, QTime(0, 0));
    return b;
}

// Each write becomes text like "p1→a", with "none" for a cleared class, so rows can state the
// expected writes as plain strings.
QStringList describeWrites(const QList<assignment::ClassWrite>& writes) {
    QStringList texts;
    for (const auto& w : writes)
        texts.append(w.childId + u"→"_s + w.classId.value_or(u"none"_s));
    return texts;
}

} // namespace

class ClassDayRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Anna counts as present when her newest presence entry on the given day is a check-in. The
    // list order does not matter: "in, out" and "out, in" both give absent. A later "Ingresso
    // (rientro)" makes her present again. Entries from yesterday never carry over, even at 23:59.
    // The lower-case title "ingresso" is not a check-in. A lateEntry event is not one either,
    // whatever its title says.
    void presenceOfADay_data() {
        QTest::addColumn<QList<DailyEvent>>("events");
        QTest::addColumn<std::optional<QDateTime>>("asOf");
        QTest::addColumn<bool>("present");
        const QDate yesterday = day.addDays(-1);
        const auto in = entry(u"anna"_s, dayTime(day, u"08:00"_s), u"Ingresso registrato (Manuale)"_s);
        const auto out = entry(u"anna"_s, dayTime(day, u"12:00"_s), u"Uscita registrata (Manuale)"_s);
        // An empty asOf means the whole day's entries count. With a moment, entries up to and
        // including it count: the 12:00 exit counts as of 12:00, while the 08:00 entry does not
        // count as of 07:59.
        const std::optional<QDateTime> now;

        QTest::newRow("no entry") << QList<DailyEvent>{} << now << false;
        QTest::newRow("entry today") << QList<DailyEvent>{in} << now << true;
        QTest::newRow("entry then exit") << QList<DailyEvent>{out, in} << now << false;
        QTest::newRow("entry then exit, listed oldest first") << QList<DailyEvent>{in, out} << now << false;
        QTest::newRow("exit then a new entry")
            << QList<DailyEvent>{in, out, entry(u"anna"_s, dayTime(day, u"14:00"_s), u"Ingresso (rientro)"_s)}
            << now << true;
        QTest::newRow("only yesterday's entry")
            << QList<DailyEvent>{entry(u"anna"_s, dayTime(yesterday, u"08:00"_s), u"Ingresso"_s)} << now
            << false;
        QTest::newRow("yesterday late evening")
            << QList<DailyEvent>{entry(u"anna"_s, dayTime(yesterday, u"23:59"_s), u"Ingresso"_s)} << now
            << false;
        QTest::newRow("case matters")
            << QList<DailyEvent>{entry(u"anna"_s, dayTime(day, u"08:00"_s), u"ingresso"_s)} << now << false;
        QTest::newRow("another kind of entry is no presence")
            << QList<DailyEvent>{entry(u"anna"_s, dayTime(day, u"09:00"_s), u"Ingresso posticipato"_s,
                                       EventType::lateEntry)}
            << now << false;
        QTest::newRow("another child's entry")
            << QList<DailyEvent>{entry(u"bruno"_s, dayTime(day, u"08:00"_s), u"Ingresso"_s)} << now << false;
        QTest::newRow("as of mid-morning, before the exit")
            << QList<DailyEvent>{out, in} << std::optional(dayTime(day, u"10:00"_s)) << true;
        QTest::newRow("as of the exit's own moment")
            << QList<DailyEvent>{out, in} << std::optional(dayTime(day, u"12:00"_s)) << false;
        QTest::newRow("as of before the entry")
            << QList<DailyEvent>{in} << std::optional(dayTime(day, u"07:59"_s)) << false;
    }
    void presenceOfADay() {
        QFETCH(QList<DailyEvent>, events);
        QFETCH(std::optional<QDateTime>, asOf);
        QFETCH(bool, present);
        // presentChildren must give the same answer as isPresent for every row, so the two are not
        // allowed to drift apart.
        QCOMPARE(presence::isPresent(events, u"anna"_s, day, asOf), present);
        // The one-pass form used over a whole school's diary agrees with the per-child one.
        QCOMPARE(presence::presentChildren(events, day, asOf).contains(u"anna"_s), present);
    }

    // Without a moment, the 12:00 exit is the newest. As of 11:00 the 08:00 entry is, and on the
    // next day there is nothing, so the result tests false.
    void newestEntryIsTheOneShown() {
        const auto in = entry(u"anna"_s, dayTime(day, u"08:00"_s), u"Ingresso"_s);
        const auto out = entry(u"anna"_s, dayTime(day, u"12:00"_s), u"Uscita"_s);
        QCOMPARE(presence::newestPresenceEntry({in, out}, u"anna"_s, day)->id, out.id);
        QCOMPARE(presence::newestPresenceEntry({in, out}, u"anna"_s, day, dayTime(day, u"11:00"_s))->id,
                 in.id);
        QVERIFY(!presence::newestPresenceEntry({in, out}, u"anna"_s, day.addDays(1)));
    }

    // This traces class_a (anna, bruno, carla, dario) on the fixed day. Only anna is present.
    // Bruno left at 12:00, carla came only yesterday, and dario's meal is not a presence event, so
    // present is 1 and absent is 3. Anna's two identical bookings count once, so with carla's the
    // lunches come to 2. Yesterday only carla is present and nobody is booked. Tomorrow dario is
    // present and bruno is booked. Pupils equals present plus absent in every row.
    void dayCountsOfAClass_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("classId");
        QTest::addColumn<roster::DayCounts>("counts");
        using C = roster::DayCounts;
        QTest::newRow("today: one in, one gone home, one only yesterday, one only tomorrow")
            << day << u"class_a"_s << C{.pupils = 4, .present = 1, .absent = 3, .lunches = 2};
        QTest::newRow("yesterday") << day.addDays(-1) << u"class_a"_s
                                   << C{.pupils = 4, .present = 1, .absent = 3, .lunches = 0};
        QTest::newRow("tomorrow") << day.addDays(1) << u"class_a"_s
                                  << C{.pupils = 4, .present = 1, .absent = 3, .lunches = 1};
        QTest::newRow("the other class")
            << day << u"class_b"_s << C{.pupils = 1, .present = 1, .absent = 0, .lunches = 1};
        QTest::newRow("a class without pupils") << day << u"class_empty"_s << C{};
    }
    void dayCountsOfAClass() {
        QFETCH(QDate, date);
        QFETCH(QString, classId);
        QFETCH(roster::DayCounts, counts);
        // Fabio has no class. He is present and booked, yet he must appear in no class's counts.
        const QList<ChildProfile> school{pupil(u"anna"_s, u"class_a"_s),   pupil(u"bruno"_s, u"class_a"_s),
                                         pupil(u"ettore"_s, u"class_b"_s), pupil(u"carla"_s, u"class_a"_s),
                                         pupil(u"dario"_s, u"class_a"_s),  pupil(u"fabio"_s, std::nullopt)};
        const QDate yesterday = day.addDays(-1), tomorrow = day.addDays(1);
        // The school-wide diary, newest first as the provider gives it.
        const QList<DailyEvent> diary{
            entry(u"dario"_s, dayTime(tomorrow, u"08:10"_s), u"Ingresso"_s),
            entry(u"bruno"_s, dayTime(day, u"12:00"_s), u"Uscita registrata (Manuale)"_s),
            entry(u"dario"_s, dayTime(day, u"11:30"_s), u"Pranzo"_s, EventType::meal),
            entry(u"ettore"_s, dayTime(day, u"08:20"_s), u"Ingresso registrato (Manuale)"_s),
            entry(u"anna"_s, dayTime(day, u"08:05"_s), u"Ingresso registrato (Manuale)"_s),
            entry(u"bruno"_s, dayTime(day, u"08:00"_s), u"Ingresso registrato (Manuale)"_s),
            entry(u"fabio"_s, dayTime(day, u"08:00"_s), u"Ingresso"_s),
            entry(u"carla"_s, dayTime(yesterday, u"08:00"_s), u"Ingresso"_s),
        };
        const QList<LunchBooking> bookings{booking(u"anna"_s, day),   booking(u"anna"_s, day),
                                           booking(u"carla"_s, day),  booking(u"bruno"_s, tomorrow),
                                           booking(u"ettore"_s, day), booking(u"fabio"_s, day)};
        // The school is filtered to the class first, and only those children are counted against
        // the whole diary and every booking.
        QCOMPARE(roster::dayCounts(roster::childrenOfClass(school, classId), diary, bookings, date), counts);
    }

    // Pupils come back in the school list's order, zoe before ada, and are not sorted. A class
    // with no pupils gives an empty list.
    void childrenOfAClassKeepTheListOrder() {
        const QList<ChildProfile> school{pupil(u"zoe"_s, u"a"_s), pupil(u"bea"_s, u"b"_s),
                                         pupil(u"ada"_s, u"a"_s), pupil(u"ugo"_s, std::nullopt)};
        QCOMPARE(idsOf(roster::childrenOfClass(school, u"a"_s)), (QStringList{u"zoe"_s, u"ada"_s}));
        QCOMPARE(idsOf(roster::childrenOfClass(school, u"c"_s)), QStringList{});
    }

    // The sheet lists class a's pupils and the children with no class. A pupil is always written:
    // to "a" if ticked, otherwise to none. A classless child is written only when ticked. o1
    // belongs to class b and is not on the sheet, so ticking it writes nothing. Writes follow the
    // sheet's order, so n2 comes before p2.
    void assignSheetWrites_data() {
        QTest::addColumn<QStringList>("ticked");
        QTest::addColumn<QStringList>("writes");
        QTest::newRow("no change writes the pupils again")
            << QStringList{u"p1"_s, u"p2"_s} << QStringList{u"p1→a"_s, u"p2→a"_s};
        QTest::newRow("unticked pupil leaves the class")
            << QStringList{u"p2"_s} << QStringList{u"p1→none"_s, u"p2→a"_s};
        QTest::newRow("ticked newcomer joins")
            << QStringList{u"p1"_s, u"p2"_s, u"n2"_s} << QStringList{u"p1→a"_s, u"n2→a"_s, u"p2→a"_s};
        QTest::newRow("a child of another class is never written")
            << QStringList{u"p1"_s, u"p2"_s, u"o1"_s} << QStringList{u"p1→a"_s, u"p2→a"_s};
        QTest::newRow("all unticked") << QStringList{} << QStringList{u"p1→none"_s, u"p2→none"_s};
    }
    void assignSheetWrites() {
        QFETCH(QStringList, ticked);
        QFETCH(QStringList, writes);
        const QList<ChildProfile> school{pupil(u"p1"_s, u"a"_s), pupil(u"n1"_s, std::nullopt),
                                         pupil(u"o1"_s, u"b"_s), pupil(u"n2"_s, std::nullopt),
                                         pupil(u"p2"_s, u"a"_s)};
        const auto listed = assignment::assignableChildren(school, u"a"_s);
        // The sheet keeps the school's order and drops o1 because it is in class b.
        QCOMPARE(idsOf(listed), (QStringList{u"p1"_s, u"n1"_s, u"n2"_s, u"p2"_s}));
        QCOMPARE(assignment::pupilIds(school, u"a"_s), (QSet<QString>{u"p1"_s, u"p2"_s}));
        // The ticks are passed as a set, so their order and any repeats do not matter.
        const QSet<QString> tickedSet(ticked.cbegin(), ticked.cend());
        QCOMPARE(describeWrites(assignment::classWrites(listed, tickedSet, u"a"_s)), writes);
    }

    // The mark is "today" only on the exact month and day, and "tomorrow" when the next day is the
    // birthday, even across the new year. In a year without 29 February, neither 28 February nor 1
    // March is marked. In a leap year, 28 February is "tomorrow". Age counts whole years: born
    // 2021-03-06 and seen on 2025-03-05 gives 3. A 29 February child turns 5 on 1 March 2025, not
    // on 28 February.
    void birthdayMarks_data() {
        QTest::addColumn<QDate>("birth");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("mark");
        QTest::addColumn<int>("age");
        using M = birthday::Mark;
        QTest::newRow("birthday today") << QDate(2021, 3, 5) << QDate(2025, 3, 5) << int(M::today) << 4;
        QTest::newRow("birthday tomorrow") << QDate(2021, 3, 6) << QDate(2025, 3, 5) << int(M::tomorrow) << 3;
        QTest::newRow("birthday yesterday") << QDate(2021, 3, 4) << QDate(2025, 3, 5) << int(M::none) << 4;
        QTest::newRow("tomorrow across the new year")
            << QDate(2020, 1, 1) << QDate(2024, 12, 31) << int(M::tomorrow) << 4;
        QTest::newRow("29 February, no such day this year")
            << QDate(2020, 2, 29) << QDate(2025, 2, 28) << int(M::none) << 4;
        QTest::newRow("29 February, the day after in a year without it")
            << QDate(2020, 2, 29) << QDate(2025, 3, 1) << int(M::none) << 5;
        QTest::newRow("29 February, tomorrow in a leap year")
            << QDate(2020, 2, 29) << QDate(2024, 2, 28) << int(M::tomorrow) << 3;
        QTest::newRow("later month of the year")
            << QDate(2021, 11, 1) << QDate(2025, 3, 5) << int(M::none) << 3;
    }
    void birthdayMarks() {
        QFETCH(QDate, birth);
        QFETCH(QDate, today);
        QFETCH(int, mark);
        QFETCH(int, age);
        // The mark is compared as an int because the column holds an int, not the enum.
        QCOMPARE(int(birthday::markFor(birth, today)), mark);
        QCOMPARE(birthday::ageInYears(birth, today), age);
    }

    // "Nata" appears only for exactly "F". Lower-case "f", "M" and no gender all read "Nato". The
    // age follows today, so the day before the birthday still shows 3.
    void bornOnText_data() {
        QTest::addColumn<std::optional<QString>>("gender");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("text");
        QTest::newRow("girl on her fourth birthday")
            << std::optional<QString>(u"F"_s) << QDate(2025, 3, 5) << u"Nata il: 05/03/2021 (4 anni)"_s;
        QTest::newRow("girl the day before")
            << std::optional<QString>(u"F"_s) << QDate(2025, 3, 4) << u"Nata il: 05/03/2021 (3 anni)"_s;
        QTest::newRow("boy") << std::optional<QString>(u"M"_s) << QDate(2025, 3, 5)
                             << u"Nato il: 05/03/2021 (4 anni)"_s;
        QTest::newRow("lower-case f")
            << std::optional<QString>(u"f"_s) << QDate(2025, 3, 5) << u"Nato il: 05/03/2021 (4 anni)"_s;
        QTest::newRow("no gender") << std::optional<QString>() << QDate(2025, 3, 5)
                                   << u"Nato il: 05/03/2021 (4 anni)"_s;
    }
    void bornOnText() {
        QFETCH(std::optional<QString>, gender);
        QFETCH(QDate, today);
        QFETCH(QString, text);
        ChildInfo info;
        info.dateOfBirth = QDateTime(QDate(2021, 3, 5), QTime(0, 0));
        info.gender = gender;
        QCOMPARE(birthday::bornOnText(info, today), text);
    }
};

PIMBROOK_TEST_CLASS(ClassDayRulesTest)
#include "test_class_day_rules.moc"
