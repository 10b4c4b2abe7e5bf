// Who the attendance register counts as in the building now, from a day's diary and clock records, and
// which movements it lists for a day.

#include "services/rules/attendance_register.h"
#include "services/rules/child_presence.h"
#include "test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Every helper below places its records on this day unless given a date, so rows shifted with
// addDays fall on yesterday or tomorrow.
const QDate presenceDay(2025, 3, 5);

// Rows write times as HH:mm strings, turned here into moments on the given date; the same helper
// builds each row's now, so events and now share one day.
QDateTime presenceTime(const QString& time, QDate date = presenceDay) {
    return QDateTime(date, QTime::fromString(time, u"HH:mm"_s));
}

DailyEvent presenceEntry(const QString& child, const QString& time, const QString& title,
                         EventType type = EventType::presence, QDate date = presenceDay) {
    DailyEvent event;
    // The id joins child, time and title, which differs for every event built in these rows.
    event.id = child + time + title;
    event.date = presenceTime(time, date);
    event.type = type;
    event.title = title;
    // An empty child leaves childId unset, which is how the rows model an event about no child.
    if (!child.isEmpty()) event.childId = child;
    return event;
}

AttendanceRecord clock(const QString& educator, const QString& time, AttendanceType type,
                       QDate date = presenceDay) {
    // The fields follow declaration order: an id made from educator and time, then the educator
    // id, which educatorsInBuilding returns and the clock-record checks read back.
    return {educator + time, educator, presenceTime(time, date), type};
}

// The rules return sets, whose order is unspecified, so ids are sorted before being compared with
// the expected lists, which are written in sorted order.
QStringList sortedIds(const QSet<QString>& set) {
    QStringList list(set.cbegin(), set.cend());
    list.sort();
    return list;
}

// These manual door records serve as the standard entry and exit throughout; other titles are
// spelled out where a row tests them.
const QString in = u"Ingresso registrato (Manuale)"_s;
const QString out = u"Uscita registrata (Manuale)"_s;

} // namespace

class RegisterPresenceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void childrenInBuilding_data() {
        QTest::addColumn<QList<DailyEvent>>("events");
        QTest::addColumn<QString>("now");
        QTest::addColumn<QStringList>("present");
        using T = EventType;

        // A single entry at 08:10, seen at 10:00, is the latest movement, so anna is in.
        QTest::newRow("entered this morning")
            << QList{presenceEntry(u"anna"_s, u"08:10"_s, in)} << u"10:00"_s << QStringList{u"anna"_s};
        QTest::newRow("entered then left")
            << QList{presenceEntry(u"anna"_s, u"08:10"_s, in), presenceEntry(u"anna"_s, u"12:30"_s, out)}
            << u"13:00"_s << QStringList{};
        // The events are listed out of time order; sorted, they run in 08:10, out 12:30, in 14:00,
        // so the last one before 14:30 is an entry, and the rule has to order by time, not by list
        // position.
        QTest::newRow("left then came back")
            << QList{presenceEntry(u"anna"_s, u"14:00"_s, in), presenceEntry(u"anna"_s, u"08:10"_s, in),
                     presenceEntry(u"anna"_s, u"12:30"_s, out)}
            << u"14:30"_s << QStringList{u"anna"_s};
        // What was recorded at the door outranks what was announced for the day, until an exit is recorded.
        QTest::newRow("early exit at 15:00, seen at 10:00")
            << QList{presenceEntry(u"anna"_s, u"15:00"_s, u"Uscita anticipata"_s, T::earlyExit),
                     presenceEntry(u"anna"_s, u"08:10"_s, in)}
            << u"10:00"_s << QStringList{u"anna"_s};
        // She is past the announced 15:00 with no exit recorded and still counts, so the
        // announcement alone does not remove her.
        QTest::newRow("early exit at 15:00 announced, no exit recorded, seen at 15:30")
            << QList{presenceEntry(u"anna"_s, u"15:00"_s, u"Uscita anticipata"_s, T::earlyExit),
                     presenceEntry(u"anna"_s, u"08:10"_s, in)}
            << u"15:30"_s << QStringList{u"anna"_s};
        // The recorded exit at 15:05 is the latest movement before 15:30, so she is out.
        QTest::newRow("early exit announced, exit recorded")
            << QList{presenceEntry(u"anna"_s, u"15:00"_s, u"Uscita anticipata"_s, T::earlyExit),
                     presenceEntry(u"anna"_s, u"08:10"_s, in), presenceEntry(u"anna"_s, u"15:05"_s, out)}
            << u"15:30"_s << QStringList{};
        // At 10:00 the 11:00 entry lies in the future and is ignored.
        QTest::newRow("entry later today is not yet an entry")
            << QList{presenceEntry(u"anna"_s, u"11:00"_s, in)} << u"10:00"_s << QStringList{};
        // The 09:00 absence comes after the 08:10 entry, yet she stays in: an announced absence
        // does not undo a recorded entry.
        QTest::newRow("absence announced after an entry")
            << QList{presenceEntry(u"anna"_s, u"08:10"_s, in),
                     presenceEntry(u"anna"_s, u"09:00"_s, u"Assente"_s, T::absence)}
            << u"10:00"_s << QStringList{u"anna"_s};
        // In the same way, a late entry announced for 10:30 does not hide that she came in at
        // 08:30.
        QTest::newRow("late entry announced for 10:30, entered at 08:30, seen at 11:00")
            << QList{presenceEntry(u"anna"_s, u"08:30"_s, in),
                     presenceEntry(u"anna"_s, u"10:30"_s, u"Entrata in Ritardo Programmata"_s, T::lateEntry)}
            << u"11:00"_s << QStringList{u"anna"_s};
        // The whole-day absence is dated 00:00, before any door record, so the 08:30 entry still
        // puts her in.
        QTest::newRow("whole-day absence at the start of the day, entered at 08:30, seen at 14:00")
            << QList{presenceEntry(u"anna"_s, u"00:00"_s, u"Assenza Programmata"_s, T::absence),
                     presenceEntry(u"anna"_s, u"08:30"_s, in)}
            << u"14:00"_s << QStringList{u"anna"_s};
        QTest::newRow("whole-day absence alone")
            << QList{presenceEntry(u"anna"_s, u"00:00"_s, u"Assenza Programmata"_s, T::absence)} << u"10:00"_s
            << QStringList{};
        // She was already out at 11:00, so the later absence changes nothing.
        QTest::newRow("entered, left, absence announced")
            << QList{presenceEntry(u"anna"_s, u"08:30"_s, in), presenceEntry(u"anna"_s, u"11:00"_s, out),
                     presenceEntry(u"anna"_s, u"12:00"_s, u"Assente"_s, T::absence)}
            << u"13:00"_s << QStringList{};
        // The title contains Ingresso, but the lateEntry type keeps it from counting, while
        // presence events match on their title.
        QTest::newRow("late entry is not an entry")
            << QList{presenceEntry(u"anna"_s, u"09:30"_s, u"Ingresso posticipato"_s, T::lateEntry)}
            << u"10:00"_s << QStringList{};
        // Title matching ignores case and position: INGRESSO and Nuovo ingresso count, Arrivo does
        // not, so carlo stays out.
        QTest::newRow("ingresso in any case, anywhere")
            << QList{presenceEntry(u"anna"_s, u"08:00"_s, u"INGRESSO"_s),
                     presenceEntry(u"bruno"_s, u"08:00"_s, u"Nuovo ingresso"_s),
                     presenceEntry(u"carlo"_s, u"08:00"_s, u"Arrivo"_s)}
            << u"10:00"_s << QStringList{u"anna"_s, u"bruno"_s};
        // A later meal event is not a movement and leaves the 08:10 entry as the latest one.
        QTest::newRow("other kinds are not movements")
            << QList{presenceEntry(u"anna"_s, u"08:10"_s, in),
                     presenceEntry(u"anna"_s, u"09:00"_s, u"Pappa"_s, T::meal)}
            << u"10:00"_s << QStringList{u"anna"_s};
        // The entry is dated the day before now, so it does not carry over.
        QTest::newRow("yesterday's entry does not count")
            << QList{presenceEntry(u"anna"_s, u"08:10"_s, in, T::presence, presenceDay.addDays(-1))}
            << u"10:00"_s << QStringList{};
        QTest::newRow("an event about no child is left out")
            << QList{presenceEntry(QString(), u"08:10"_s, in)} << u"10:00"_s << QStringList{};
        // childrenInBuilding takes no roster, so any child id found in the events can come back.
        QTest::newRow("a child the school does not list still counts")
            << QList{presenceEntry(u"unknown"_s, u"08:10"_s, in)} << u"10:00"_s << QStringList{u"unknown"_s};
        // Two at the same minute: the one listed first decides.
        QTest::newRow("same moment, first listed wins")
            << QList{presenceEntry(u"anna"_s, u"08:10"_s, out), presenceEntry(u"anna"_s, u"08:10"_s, in)}
            << u"10:00"_s << QStringList{};
    }
    void childrenInBuilding() {
        QFETCH(QList<DailyEvent>, events);
        QFETCH(QString, now);
        QFETCH(QStringList, present);
        QCOMPARE(sortedIds(presence::childrenInBuilding(events, presenceTime(now))), present);
    }

    // The class page keeps its own reading: presence entries only, "Ingresso" as written. The register
    // reads "ingresso" in any case, and Bruno's recorded entry outranks the absence announced after it.
    void classPageReadingUnchanged() {
        const QList<DailyEvent> events{
            presenceEntry(u"anna"_s, u"08:00"_s, u"INGRESSO"_s), presenceEntry(u"bruno"_s, u"08:00"_s, in),
            presenceEntry(u"bruno"_s, u"09:00"_s, u"Assente"_s, EventType::absence)};
        // presentChildren takes a day rather than a moment; here it also keeps bruno despite the
        // later absence, while dropping anna.
        QCOMPARE(sortedIds(presence::presentChildren(events, presenceDay)), QStringList{u"bruno"_s});
        QCOMPARE(sortedIds(presence::childrenInBuilding(events, presenceTime(u"10:00"_s))),
                 (QStringList{u"anna"_s, u"bruno"_s}));
    }

    void educatorsInBuilding_data() {
        QTest::addColumn<QList<AttendanceRecord>>("records");
        QTest::addColumn<QString>("now");
        QTest::addColumn<QStringList>("present");
        using A = AttendanceType;
        QTest::newRow("clocked in") << QList{clock(u"e1"_s, u"07:55"_s, A::entry)} << u"10:00"_s
                                    << QStringList{u"e1"_s};
        // The records are not in time order; the 13:00 exit is the latest one before 14:00, so e1
        // is out.
        QTest::newRow("clocked out") << QList{clock(u"e1"_s, u"13:00"_s, A::exit),
                                              clock(u"e1"_s, u"07:55"_s, A::entry)}
                                     << u"14:00"_s << QStringList{};
        // e1 went out at 12:00 and back at 13:00, so the latest record puts e1 in; e2's entry is
        // tracked on its own.
        QTest::newRow("in again after lunch")
            << QList{clock(u"e1"_s, u"07:55"_s, A::entry), clock(u"e1"_s, u"12:00"_s, A::exit),
                     clock(u"e1"_s, u"13:00"_s, A::entry), clock(u"e2"_s, u"08:00"_s, A::entry)}
            << u"14:00"_s << QStringList{u"e1"_s, u"e2"_s};
        // A clock-in dated the previous day is not an entry for today.
        QTest::newRow("yesterday's entry")
            << QList{clock(u"e1"_s, u"07:55"_s, A::entry, presenceDay.addDays(-1))} << u"10:00"_s
            << QStringList{};
    }
    void educatorsInBuilding() {
        QFETCH(QList<AttendanceRecord>, records);
        QFETCH(QString, now);
        QFETCH(QStringList, present);
        QCOMPARE(sortedIds(attendanceRegister::educatorsInBuilding(records, presenceTime(now))), present);
    }

    // The day's movements: attendance kinds of that day only, newest first; the filter keeps the listed
    // children and drops events about no child.
    void movementsOfADay() {
        // The mix feeds the filters: an entry, an absence, a meal, an entry about no child, and an
        // entry on the next day.
        const QList<DailyEvent> events{
            presenceEntry(u"anna"_s, u"08:10"_s, in),
            presenceEntry(u"bruno"_s, u"09:00"_s, u"Assente"_s, EventType::absence),
            presenceEntry(u"anna"_s, u"12:00"_s, u"Pappa"_s, EventType::meal),
            presenceEntry(QString(), u"11:00"_s, in),
            presenceEntry(u"anna"_s, u"08:00"_s, in, EventType::presence, presenceDay.addDays(1))};
        // Each listed movement is formatted as child@HH:mm, with a dash for an event about no
        // child, so order and contents are compared in one step.
        const auto ids = [](const QList<DailyEvent>& list) {
            QStringList out;
            for (const auto& e : list)
                out << e.childId.value_or(u"-"_s) + u'@' + e.date.toString(u"HH:mm"_s);
            return out;
        };
        // With no filter, the meal and the next-day entry drop out, the childless 11:00 entry
        // stays, and the rest run newest first: 11:00, 09:00, 08:10.
        QCOMPARE(ids(attendanceRegister::movementsOn(events, presenceDay)),
                 (QStringList{u"-@11:00"_s, u"bruno@09:00"_s, u"anna@08:10"_s}));
        // Filtering on anna drops bruno and the childless entry, leaving only her 08:10 entry.
        QCOMPARE(ids(attendanceRegister::movementsOn(events, presenceDay, QSet<QString>{u"anna"_s})),
                 QStringList{u"anna@08:10"_s});
        // The next day yields only the entry dated on it.
        QCOMPARE(ids(attendanceRegister::movementsOn(events, presenceDay.addDays(1))),
                 QStringList{u"anna@08:00"_s});

        const QList<AttendanceRecord> records{
            clock(u"e1"_s, u"07:55"_s, AttendanceType::entry),
            clock(u"e2"_s, u"12:00"_s, AttendanceType::exit),
            clock(u"e1"_s, u"08:00"_s, AttendanceType::entry, presenceDay.addDays(-1))};
        // The previous day's record, e1 at 08:00, is left out of the day's list.
        QCOMPARE(attendanceRegister::clockRecordsOn(records, presenceDay).size(), 2);
        // Newest first: e2's 12:00 exit comes before e1's 07:55 entry.
        QCOMPARE(attendanceRegister::clockRecordsOn(records, presenceDay).first().educatorId, u"e2"_s);
        // Filtering on e1 keeps only its 07:55 entry for the day.
        QCOMPARE(attendanceRegister::clockRecordsOn(records, presenceDay, QSet<QString>{u"e1"_s}).size(), 1);
    }
};

PIMBROOK_TEST_CLASS(RegisterPresenceTest)
#include "test_register_presence.moc"
