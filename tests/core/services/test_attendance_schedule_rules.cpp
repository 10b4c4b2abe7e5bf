// The parents' attendance log and scheduling without a window: whose children a parent sees, which entries
// a day's log lists, and the diary event each kind writes, its moment included.

#include "services/rules/attendance_schedule.h"
#include "test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Builds a child carrying only what the parent-matching rules read here: its id, the parent who
// heads it and the guardian list, which is empty unless given.
ChildProfile guardedChild(const QString& id, const QString& parent, const QStringList& guardians = {}) {
    ChildProfile c;
    c.id = id;
    c.parentId = parent;
    c.guardianIds = guardians;
    return c;
}

// A diary entry cut down to the fields the day's log filters and sorts on: id, child, kind and
// moment. Title, author and media stay at their defaults.
DailyEvent diaryEvent(const QString& id, const QString& childId, EventType type, const QDateTime& at) {
    DailyEvent e;
    e.id = id;
    e.childId = childId;
    e.type = type;
    e.date = at;
    return e;
}

} // namespace

// The slots share no members, so none of them depends on another having run first.
class AttendanceScheduleRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The main parent and a second parent listed among the guardians alike; nobody without an id.
    void childrenOfTheParent() {
        // anna is headed by mum and also lists dad as a guardian, carlo is headed by dad, and
        // bruno belongs to someone else. dad therefore reaches two children by two different
        // routes, and mum reaches one.
        const QList<ChildProfile> school{guardedChild(u"anna"_s, u"mum"_s, {u"mum"_s, u"dad"_s}),
                                         guardedChild(u"bruno"_s, u"other"_s),
                                         guardedChild(u"carlo"_s, u"dad"_s)};
        QStringList ids;
        // The expected anna-then-carlo matches the school list's own order, so the result is
        // checked to keep that order and not to sort it.
        for (const ChildProfile& c : attendanceSchedule::childrenOf(school, u"dad"_s))
            ids.append(c.id);
        QCOMPARE(ids, (QStringList{u"anna"_s, u"carlo"_s}));
        // mum is anna's head and is also among anna's guardians, yet anna is counted only once.
        QCOMPARE(attendanceSchedule::childrenOf(school, u"mum"_s).size(), 1);
        // An empty parent id matches nobody, including bruno and carlo, whose guardian lists are
        // empty.
        QVERIFY(attendanceSchedule::childrenOf(school, QString()).isEmpty());
    }

    // The four attendance kinds of the family's children on that local day, newest first.
    void logOfADay() {
        // A fixed day keeps the day's bounds the same whenever the test runs.
        const QDate day(2025, 3, 10);
        // Left out by design: meal (not an attendance kind), other (bruno is not among the
        // children passed in) and yesterday (one minute before the day starts). midnight falls on
        // 00:00, the day's first instant, so it is kept.
        const QList<DailyEvent> events{
            diaryEvent(u"in"_s, u"anna"_s, EventType::presence, QDateTime(day, QTime(8, 30))),
            diaryEvent(u"meal"_s, u"anna"_s, EventType::meal, QDateTime(day, QTime(12, 0))),
            diaryEvent(u"exit"_s, u"anna"_s, EventType::earlyExit, QDateTime(day, QTime(11, 30))),
            diaryEvent(u"late"_s, u"carlo"_s, EventType::lateEntry, QDateTime(day, QTime(10, 0))),
            diaryEvent(u"other"_s, u"bruno"_s, EventType::absence, QDateTime(day, QTime(9, 0))),
            diaryEvent(u"yesterday"_s, u"anna"_s, EventType::absence,
                       QDateTime(day.addDays(-1), QTime(23, 59))),
            diaryEvent(u"midnight"_s, u"carlo"_s, EventType::absence, QDateTime(day, QTime(0, 0)))};
        QStringList ids;
        for (const DailyEvent& e : attendanceSchedule::logOfDay(
                 events, {guardedChild(u"anna"_s, u"p"_s), guardedChild(u"carlo"_s, u"p"_s)}, day))
            ids.append(e.id);
        // The survivors run latest first: exit 11:30, late 10:00, in 08:30, midnight 00:00. The
        // 12:00 meal would have led the list if it had passed the kind filter.
        QCOMPARE(ids, (QStringList{u"exit"_s, u"late"_s, u"in"_s, u"midnight"_s}));
    }

    // Per row: the kind, the moment the sheet holds, the moment the stored event must carry, and
    // the expected title and description.
    void scheduledEvent_data() {
        QTest::addColumn<EventType>("type");
        QTest::addColumn<QDateTime>("held");
        QTest::addColumn<QDateTime>("stored");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("description");
        // Held as the sheet opened it: tomorrow at the time of day it opened.
        const QDateTime tomorrowNow(QDate(2025, 3, 11), QTime(16, 42, 7));
        // A picked day already sits at midnight.
        const QDateTime picked(QDate(2025, 3, 20), QTime(0, 0));
        // An absence keeps only the held date, so 16:42:07 on the 11th is stored as 00:00 on the
        // 11th.
        QTest::newRow("absence left at tomorrow starts the day")
            << EventType::absence << tomorrowNow << QDateTime(QDate(2025, 3, 11), QTime(0, 0))
            << u"Assenza Programmata"_s << u"Il genitore ha programmato un assenza per intera giornata."_s;
        // Already at midnight, so the moment is stored unchanged.
        QTest::newRow("absence on a picked day")
            << EventType::absence << picked << picked << u"Assenza Programmata"_s
            << u"Il genitore ha programmato un assenza per intera giornata."_s;
        // An early exit takes its time of day from the chosen time argument (11:30), not from the
        // held 16:42:07, and keeps the held date.
        QTest::newRow("early exit at the chosen time")
            << EventType::earlyExit << tomorrowNow << QDateTime(QDate(2025, 3, 11), QTime(11, 30))
            << u"Uscita Anticipata Programmata"_s << u"Il genitore preleverà il bambino in anticipo."_s;
        // Stored as midnight of the 10th, hours before the 16:42 clock in scheduledEvent; a moment
        // already past is still turned into an event.
        QTest::newRow("absence on today opened at 13:00")
            << EventType::absence << QDateTime(QDate(2025, 3, 10), QTime(13, 0))
            << QDateTime(QDate(2025, 3, 10), QTime(0, 0)) << u"Assenza Programmata"_s
            << u"Il genitore ha programmato un assenza per intera giornata."_s;
        // A late entry, like an early exit, is the picked date at the chosen 11:30.
        QTest::newRow("late entry on a picked day")
            << EventType::lateEntry << picked << QDateTime(QDate(2025, 3, 20), QTime(11, 30))
            << u"Entrata in Ritardo Programmata"_s << u"Il bambino entrerà in ritardo."_s;
    }
    void scheduledEvent() {
        QFETCH(EventType, type);
        QFETCH(QDateTime, held);
        QFETCH(QDateTime, stored);
        QFETCH(QString, title);
        QFETCH(QString, description);
        // The 123 ms in the clock makes the id check below prove that whole milliseconds since the
        // epoch are used, not seconds.
        const QDateTime now(QDate(2025, 3, 10), QTime(16, 42, 7, 123));
        // Arguments: kind, child, author, held moment, chosen time of day and the clock. Passing
        // the clock in keeps the generated id predictable.
        const DailyEvent e =
            attendanceSchedule::scheduledEvent(type, u"anna"_s, u"mum"_s, held, QTime(11, 30), now);
        // The id is "ev_", then the clock in milliseconds since the epoch, then "_" and the child
        // id.
        QCOMPARE(e.id, u"ev_"_s + QString::number(now.toMSecsSinceEpoch()) + u"_anna"_s);
        QCOMPARE(e.type, type);
        QCOMPARE(e.date, stored);
        QCOMPARE(e.title, title);
        QCOMPARE(e.description, description);
        QCOMPARE(e.childId, std::optional<QString>(u"anna"_s));
        QCOMPARE(e.authorId, u"mum"_s);
        // A scheduled entry carries no rating, image, media type or media assets.
        QVERIFY(!e.rating && !e.imageUrl && !e.mediaType && e.mediaAssets.isEmpty());
    }
};

PIMBROOK_TEST_CLASS(AttendanceScheduleRulesTest)
#include "test_attendance_schedule_rules.moc"
