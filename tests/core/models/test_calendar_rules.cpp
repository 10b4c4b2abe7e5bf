// The calendar rules written once for every calendar page: runs of exceptions, which are still to come
// and how they are worded, and what a child's diary says about a month.

#include "calendar_rows.h"
#include "services/rules/calendar_exception_texts.h"
#include "services/rules/child_month_summary.h"
#include "services/rules/group_consecutive_events.h"
#include "test_registry.h"

#include <QTest>

using namespace calendarrows;

class CalendarRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // isNextDay works on calendar dates, not elapsed time: midnights 23 or 25 hours apart still
    // count, and 23:30 to 00:10 counts though only 40 minutes pass; the same day, two days on or
    // the day before do not.
    void isNextDay_data() {
        QTest::addColumn<QDateTime>("a");
        QTest::addColumn<QDateTime>("b");
        QTest::addColumn<bool>("next");
        // Builds a time in a chosen zone, so rows can sit on the nights the clocks change.
        const auto at = [](int y, int m, int d, int h, int min, const QTimeZone& zone) {
            return QDateTime(QDate(y, m, d), QTime(h, min), zone);
        };
        QTest::newRow("next day") << day(u"2024-04-03"_s) << day(u"2024-04-04"_s) << true;
        QTest::newRow("same day") << day(u"2024-04-03"_s) << day(u"2024-04-03"_s) << false;
        QTest::newRow("two days on") << day(u"2024-04-03"_s) << day(u"2024-04-05"_s) << false;
        QTest::newRow("the day before") << day(u"2024-04-03"_s) << day(u"2024-04-02"_s) << false;
        QTest::newRow("over the year's end") << day(u"2024-12-31"_s) << day(u"2025-01-01"_s) << true;
        // A plain 24-hour step, set just before the short night that follows.
        QTest::newRow("eve of the spring change")
            << at(2024, 3, 30, 0, 0, rome) << at(2024, 3, 31, 0, 0, rome) << true;
        // Midnight to midnight is 23 hours here: counting hours would see no whole day.
        QTest::newRow("night of the spring change")
            << at(2024, 3, 31, 0, 0, rome) << at(2024, 4, 1, 0, 0, rome) << true;
        // 25 hours from midnight to midnight.
        QTest::newRow("autumn clock change")
            << at(2024, 10, 27, 0, 0, rome) << at(2024, 10, 28, 0, 0, rome) << true;
        QTest::newRow("late evening to early morning")
            << at(2024, 5, 6, 23, 30, rome) << at(2024, 5, 7, 0, 10, rome) << true;
    }
    void isNextDay() {
        QFETCH(QDateTime, a);
        QFETCH(QDateTime, b);
        QFETCH(bool, next);
        QCOMPARE(calendarView::isNextDay(a, b), next);
    }

    // Each entry is described as id|start|description, or id|start|end|description for a span.
    // Descriptions match ignoring case and surrounding blanks and the entry keeps its first row's
    // wording; a span joins a row starting the day after its end; rows that overlap or share a day
    // stay apart, as do rows of another type or description.
    void grouping_data() {
        QTest::addColumn<QList<SchoolCalendarEvent>>("input");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("members"); // per entry, its rows' ids joined by "+"
        using T = CalendarEventType;

        // Empty input gives no entries and no runs.
        QTest::newRow("nothing") << QList<SchoolCalendarEvent>{} << QStringList{} << QStringList{};
        QTest::newRow("one day") << QList{closure(u"a"_s, u"2024-11-01"_s, u"Ognissanti"_s)}
                                 << QStringList{u"a|2024-11-01|Ognissanti"_s} << QStringList{u"a"_s};
        QTest::newRow("three days, case and blanks differ")
            << QList{closure(u"a"_s, u"2024-12-23"_s, u"Vacanze di Natale"_s),
                     closure(u"b"_s, u"2024-12-24"_s, u"  vacanze di natale "_s),
                     closure(u"c"_s, u"2024-12-25"_s, u"VACANZE DI NATALE"_s)}
            << QStringList{u"a|2024-12-23|2024-12-25|Vacanze di Natale"_s} << QStringList{u"a+b+c"_s};
        // Rows are ordered by date before grouping, so c, listed first, still ends up last.
        QTest::newRow("given out of order")
            << QList{closure(u"c"_s, u"2024-12-25"_s, u"Natale"_s),
                     closure(u"a"_s, u"2024-12-23"_s, u"Natale"_s),
                     closure(u"b"_s, u"2024-12-24"_s, u"Natale"_s)}
            << QStringList{u"a|2024-12-23|2024-12-25|Natale"_s} << QStringList{u"a+b+c"_s};
        // a's end date, 3 April, makes b on 4 April its next day, while c on 6 April leaves a gap.
        QTest::newRow("a run then its next day, then a gap")
            << QList{closure(u"a"_s, u"2025-04-01"_s, u"Ponte"_s, u"2025-04-03"_s),
                     closure(u"b"_s, u"2025-04-04"_s, u"Ponte"_s),
                     closure(u"c"_s, u"2025-04-06"_s, u"Ponte"_s)}
            << QStringList{u"a|2025-04-01|2025-04-04|Ponte"_s, u"c|2025-04-06|Ponte"_s}
            << QStringList{u"a+b"_s, u"c"_s};
        QTest::newRow("two runs back to back")
            << QList{closure(u"a"_s, u"2025-04-01"_s, u"Ponte"_s, u"2025-04-03"_s),
                     closure(u"b"_s, u"2025-04-04"_s, u"Ponte"_s, u"2025-04-06"_s)}
            << QStringList{u"a|2025-04-01|2025-04-06|Ponte"_s} << QStringList{u"a+b"_s};
        // b starts inside a's span rather than the day after it, so it is not merged.
        QTest::newRow("overlapping run stays apart")
            << QList{closure(u"a"_s, u"2025-04-01"_s, u"Ponte"_s, u"2025-04-03"_s),
                     closure(u"b"_s, u"2025-04-02"_s, u"Ponte"_s)}
            << QStringList{u"a|2025-04-01|2025-04-03|Ponte"_s, u"b|2025-04-02|Ponte"_s}
            << QStringList{u"a"_s, u"b"_s};
        QTest::newRow("same day twice stays two")
            << QList{closure(u"a"_s, u"2025-05-02"_s, u"Ponte"_s),
                     closure(u"b"_s, u"2025-05-02"_s, u"Ponte"_s)}
            << QStringList{u"a|2025-05-02|Ponte"_s, u"b|2025-05-02|Ponte"_s} << QStringList{u"a"_s, u"b"_s};
        QTest::newRow("types differ")
            << QList{closure(u"a"_s, u"2025-06-05"_s, u"Festa"_s),
                     exception(u"b"_s, u"2025-06-06"_s, T::earlyDismissal, u"Festa"_s)}
            << QStringList{u"a|2025-06-05|Festa"_s, u"b|2025-06-06|Festa"_s} << QStringList{u"a"_s, u"b"_s};
        QTest::newRow("descriptions differ")
            << QList{closure(u"a"_s, u"2025-06-05"_s, u"Festa"_s),
                     closure(u"b"_s, u"2025-06-06"_s, u"Gita"_s)}
            << QStringList{u"a|2025-06-05|Festa"_s, u"b|2025-06-06|Gita"_s} << QStringList{u"a"_s, u"b"_s};
        // a and c match but are kept apart; b, of another kind, lies between them.
        QTest::newRow("another kind in between breaks the run")
            << QList{closure(u"a"_s, u"2025-06-09"_s, u"Festa"_s),
                     exception(u"b"_s, u"2025-06-10"_s, T::opening, u"Festa"_s),
                     closure(u"c"_s, u"2025-06-11"_s, u"Festa"_s)}
            << QStringList{u"a|2025-06-09|Festa"_s, u"b|2025-06-10|Festa"_s, u"c|2025-06-11|Festa"_s}
            << QStringList{u"a"_s, u"b"_s, u"c"_s};
        // Each kind forms its own run, and "open day" joins "Open day" by the case rule.
        QTest::newRow("interleaved runs of two kinds")
            << QList{exception(u"s1"_s, u"2025-02-03"_s, T::specialEvent, u"Carnevale"_s),
                     exception(u"s2"_s, u"2025-02-04"_s, T::specialEvent, u"Carnevale"_s),
                     exception(u"o1"_s, u"2025-02-10"_s, T::opening, u"Open day"_s),
                     exception(u"o2"_s, u"2025-02-11"_s, T::opening, u"open day"_s)}
            << QStringList{u"s1|2025-02-03|2025-02-04|Carnevale"_s, u"o1|2025-02-10|2025-02-11|Open day"_s}
            << QStringList{u"s1+s2"_s, u"o1+o2"_s};

        // The weekends on which the clocks change: each night is 23 or 25 hours long.
        QList<SchoolCalendarEvent> spring;
        QList<SchoolCalendarEvent> autumn;
        // Each row's date from the helper is replaced by midnight in the calendar zone, so one gap
        // in each list is 23 or 25 hours long instead of 24.
        for (int d = 29; d <= 31; ++d) {
            auto e = closure(u"m%1"_s.arg(d), u"2024-03-01"_s, u"Pasqua"_s);
            e.date = QDateTime(QDate(2024, 3, d), QTime(0, 0), rome);
            spring << e;
        }
        // The Monday joins the spring run across the 23-hour night.
        auto monday = closure(u"m1"_s, u"2024-04-01"_s, u"Pasqua"_s);
        monday.date = QDateTime(QDate(2024, 4, 1), QTime(0, 0), rome);
        spring << monday;
        for (int d = 26; d <= 28; ++d) {
            auto e = closure(u"o%1"_s.arg(d), u"2024-10-01"_s, u"Ponte"_s);
            e.date = QDateTime(QDate(2024, 10, d), QTime(0, 0), rome);
            autumn << e;
        }
        // Every day of each weekend joins one run, with its members listed in date order.
        QTest::newRow("spring clock change weekend")
            << spring << QStringList{u"m29|2024-03-29|2024-04-01|Pasqua"_s}
            << QStringList{u"m29+m30+m31+m1"_s};
        QTest::newRow("autumn clock change weekend")
            << autumn << QStringList{u"o26|2024-10-26|2024-10-28|Ponte"_s} << QStringList{u"o26+o27+o28"_s};
    }
    void grouping() {
        QFETCH(QList<SchoolCalendarEvent>, input);
        QFETCH(QStringList, entries);
        QFETCH(QStringList, members);
        QCOMPARE(describe(calendarView::groupConsecutiveEvents(input)), entries);
        // The runs show the same entries and keep every row they stand for, earliest first.
        const QList<calendarView::CalendarRun> runs = calendarView::groupConsecutiveRuns(input);
        QList<SchoolCalendarEvent> runEntries;
        QStringList runMembers;
        // Members are joined with '+' to match the data column.
        for (const auto& run : runs) {
            runEntries << run.entry;
            runMembers << idsOf(run.members).join(u'+');
        }
        QCOMPARE(describe(runEntries), entries);
        QCOMPARE(runMembers, members);
    }

    // An edit of a run lands on its first row, whatever id the edited record came with; the other rows go.
    void runEditPlan() {
        // The rows are given out of date order and the last differs in case, yet they form one run
        // from 3 to 5 May whose first row is a.
        const auto runs = calendarView::groupConsecutiveRuns({closure(u"b"_s, u"2025-05-04"_s, u"Ponte"_s),
                                                              closure(u"a"_s, u"2025-05-03"_s, u"Ponte"_s),
                                                              closure(u"c"_s, u"2025-05-05"_s, u"ponte"_s)});
        QCOMPARE(runs.size(), 1);
        auto edited = runs.first().entry;
        // A foreign id on the edited copy must not decide which row is updated.
        edited.id = u"other"_s;
        edited.description = u"Ponte di maggio"_s;
        // planRunEdit turns the edit of a whole run into one update and a list of ids to remove.
        const calendarView::RunEdit plan = calendarView::planRunEdit(runs.first(), edited);
        QCOMPARE(plan.update.id, u"a"_s);
        QCOMPARE(plan.update.description, u"Ponte di maggio"_s);
        QCOMPARE(plan.update.date.date(), QDate(2025, 5, 3));
        QCOMPARE(plan.update.endDate->date(), QDate(2025, 5, 5));
        // The other rows of the run are listed for removal in date order, b then c.
        QCOMPARE(plan.removedIds, (QStringList{u"b"_s, u"c"_s}));

        const auto single =
            calendarView::groupConsecutiveRuns({closure(u"x"_s, u"2025-05-10"_s, u"Festa"_s)});
        // A run of one row has nothing to remove.
        QVERIFY(calendarView::planRunEdit(single.first(), single.first().entry).removedIds.isEmpty());
    }

    // The merged entry is the first exception with a later end, not a mix of both.
    void mergedEntryKeepsItsOwnFields() {
        // The first row has a start time and the off-site flag; the second has other times and a
        // lower-case description.
        auto first =
            exception(u"a"_s, u"2025-03-03"_s, CalendarEventType::earlyDismissal, u"Uscita alle 12"_s);
        first.startTime = QTime(12, 0);
        first.isOffsite = true;
        auto second =
            exception(u"b"_s, u"2025-03-04"_s, CalendarEventType::earlyDismissal, u"uscita alle 12"_s);
        second.startTime = QTime(13, 0);
        second.endTime = QTime(14, 0);
        // Given in reverse order, the rows still merge with first as the entry: only its end date
        // moves to the second row's date, and the second row's times are dropped.
        const auto entries = calendarView::groupConsecutiveEvents({second, first});
        QCOMPARE(entries.size(), 1);
        auto expected = first;
        expected.endDate = second.date;
        QCOMPARE(entries.first(), expected);
    }

    // An entry is still to come while its end, or its date when it has none, is today or later.
    // Upcoming entries come earliest first; past ones come most recent first, and of two that end
    // the same day the one that began later leads.
    void splitByToday_data() {
        QTest::addColumn<QList<SchoolCalendarEvent>>("entries");
        QTest::addColumn<QStringList>("upcoming");
        QTest::addColumn<QStringList>("past");
        // Today is 2025-03-10.
        QTest::newRow("ends today is still to come")
            << QList{closure(u"run"_s, u"2025-03-07"_s, u"x"_s, u"2025-03-10"_s),
                     closure(u"today"_s, u"2025-03-10"_s, u"x"_s)}
            << QStringList{u"run"_s, u"today"_s} << QStringList{};
        QTest::newRow("ended yesterday is past")
            << QList{closure(u"run"_s, u"2025-03-05"_s, u"x"_s, u"2025-03-09"_s),
                     closure(u"yesterday"_s, u"2025-03-09"_s, u"x"_s)}
            << QStringList{} << QStringList{u"yesterday"_s, u"run"_s};
        QTest::newRow("soonest first, most recent past first")
            << QList{closure(u"p1"_s, u"2025-01-06"_s, u"x"_s), closure(u"u2"_s, u"2025-04-25"_s, u"x"_s),
                     closure(u"p2"_s, u"2025-02-14"_s, u"x"_s), closure(u"u1"_s, u"2025-03-19"_s, u"x"_s)}
            << QStringList{u"u1"_s, u"u2"_s} << QStringList{u"p2"_s, u"p1"_s};
    }
    void splitByToday() {
        QFETCH(QList<SchoolCalendarEvent>, entries);
        QFETCH(QStringList, upcoming);
        QFETCH(QStringList, past);
        // Today is passed in, so the split does not depend on the clock.
        const auto timeline = calendarView::splitByToday(entries, QDate(2025, 3, 10));
        QCOMPARE(idsOf(timeline.upcoming), upcoming);
        QCOMPARE(idsOf(timeline.past), past);
    }

    // A single day is worded in full with the weekday and a two-digit day; a span uses "Dal … al
    // …" with short month names. The hours line shows "?" for a missing start or end, and an entry
    // with neither time has no hours line.
    void texts_data() {
        QTest::addColumn<SchoolCalendarEvent>("entry");
        QTest::addColumn<QString>("dateLine");
        QTest::addColumn<QString>("hoursLine"); // empty: no hours line

        QTest::newRow("single day in words")
            << closure(u"a"_s, u"2024-12-24"_s, u"Vigilia"_s) << u"martedì 24 dicembre 2024"_s << QString();
        QTest::newRow("single day, day padded")
            << closure(u"a"_s, u"2025-01-06"_s, u"Epifania"_s) << u"lunedì 06 gennaio 2025"_s << QString();
        QTest::newRow("run in the short form")
            << closure(u"a"_s, u"2024-12-23"_s, u"Natale"_s, u"2025-01-06"_s)
            << u"Dal 23 dic 2024 al 06 gen 2025"_s << QString();
        // The start alone already gives an hours line; the copies below change only the times.
        auto startOnly = exception(u"a"_s, u"2025-03-14"_s, CalendarEventType::earlyDismissal, u"Uscita"_s);
        startOnly.startTime = QTime(9, 5);
        QTest::newRow("start without end")
            << startOnly << u"venerdì 14 marzo 2025"_s << u"Orario: 09:05 - ?"_s;
        auto endOnly = startOnly;
        endOnly.startTime.reset();
        endOnly.endTime = QTime(12, 30);
        QTest::newRow("end without start") << endOnly << u"venerdì 14 marzo 2025"_s << u"Orario: ? - 12:30"_s;
        auto both = startOnly;
        both.endTime = QTime(16, 0);
        QTest::newRow("both times") << both << u"venerdì 14 marzo 2025"_s << u"Orario: 09:05 - 16:00"_s;
    }
    void texts() {
        QFETCH(SchoolCalendarEvent, entry);
        QFETCH(QString, dateLine);
        QFETCH(QString, hoursLine);
        QCOMPARE(calendarView::exceptionDateLine(entry), dateLine);
        // An absent hours line becomes an empty string to match the data column.
        QCOMPARE(calendarView::exceptionHoursLine(entry).value_or(QString()), hoursLine);
    }

    // The editor's card words the hours by kind and ignores the times a kind does not use.
    void hoursByKind_data() {
        // Closures never get an hours line. A late opening shows only its start and an early
        // dismissal only its end, with no line when that one time is missing; special events use
        // the general form. In these rows the off-site note appears only for an off-site special
        // event that also has a time.
        QTest::addColumn<SchoolCalendarEvent>("entry");
        QTest::addColumn<QString>("hoursLine"); // empty: none
        QTest::addColumn<bool>("offsiteNote");
        using T = CalendarEventType;
        // Builds an exception of the given kind on one fixed day with the chosen times; off-site
        // defaults to false.
        const auto with = [](T type, std::optional<QTime> start, std::optional<QTime> end,
                             bool offsite = false) {
            auto e = exception(u"a"_s, u"2025-03-14"_s, type, u"x"_s);
            e.startTime = start;
            e.endTime = end;
            e.isOffsite = offsite;
            return e;
        };
        const QTime nine(9, 0);
        const QTime half12(12, 30);
        QTest::newRow("closure with times") << with(T::closure, nine, half12) << QString() << false;
        QTest::newRow("late opening") << with(T::opening, nine, half12) << u"Apertura ore: 09:00"_s << false;
        QTest::newRow("late opening without start") << with(T::opening, {}, half12) << QString() << false;
        QTest::newRow("early dismissal")
            << with(T::earlyDismissal, nine, half12) << u"Chiusura ore: 12:30"_s << false;
        QTest::newRow("early dismissal without end")
            << with(T::earlyDismissal, nine, {}) << QString() << false;
        QTest::newRow("trip with a start")
            << with(T::specialEvent, nine, {}, true) << u"Orario: 09:00 - ?"_s << true;
        QTest::newRow("trip without times") << with(T::specialEvent, {}, {}, true) << QString() << false;
        QTest::newRow("event on site")
            << with(T::specialEvent, {}, half12) << u"Orario: ? - 12:30"_s << false;
        // The off-site flag on a kind other than a special event gives no note.
        QTest::newRow("off-site flag on a closure") << with(T::closure, nine, {}, true) << QString() << false;
    }
    void hoursByKind() {
        QFETCH(SchoolCalendarEvent, entry);
        QFETCH(QString, hoursLine);
        QFETCH(bool, offsiteNote);
        QCOMPARE(calendarView::hoursLineByKind(entry).value_or(QString()), hoursLine);
        QCOMPARE(calendarView::showsOffsiteNote(entry), offsiteNote);
    }

    // In each row the result is the first of the target month, so moving on from 31 January lands
    // on 1 February rather than overflowing; the year changes in both directions.
    void shiftMonth_data() {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<int>("delta");
        QTest::addColumn<QDate>("to");
        QTest::newRow("back from January") << QDate(2024, 1, 1) << -1 << QDate(2023, 12, 1);
        QTest::newRow("on from December") << QDate(2024, 12, 1) << 1 << QDate(2025, 1, 1);
        QTest::newRow("from the 31st to a short month") << QDate(2024, 1, 31) << 1 << QDate(2024, 2, 1);
    }
    void shiftMonth() {
        QFETCH(QDate, from);
        QFETCH(int, delta);
        QFETCH(QDate, to);
        QCOMPARE(calendarView::shiftMonth(from, delta), to);
    }

    // Presence counts distinct days, so entry and exit on 5 February make one day and 6 February a
    // second, while each absence counts on its own.
    void counters_data() {
        QTest::addColumn<QList<DailyEvent>>("events");
        QTest::addColumn<int>("presenceDays");
        QTest::addColumn<int>("absences");
        QTest::addColumn<int>("meals");
        QTest::addColumn<int>("media");

        QTest::newRow("entry and exit count one day")
            << QList{diaryEvent(EventType::presence, at(2024, 2, 5, 8, 30)),
                     diaryEvent(EventType::presence, at(2024, 2, 5, 16)),
                     diaryEvent(EventType::presence, at(2024, 2, 6))}
            << 2 << 0 << 0 << 0;
        QTest::newRow("absences count each event")
            << QList{diaryEvent(EventType::absence, at(2024, 2, 12, 9)),
                     diaryEvent(EventType::absence, at(2024, 2, 12, 10))}
            << 0 << 2 << 0 << 0;
        // Neighbouring days and the same month in another year fall outside February 2024.
        QTest::newRow("other months are left out") << QList{diaryEvent(EventType::meal, at(2024, 1, 31, 12)),
                                                            diaryEvent(EventType::meal, at(2024, 2, 1, 12)),
                                                            diaryEvent(EventType::meal, at(2025, 2, 1, 12)),
                                                            diaryEvent(EventType::presence, at(2024, 3, 1))}
                                                   << 0 << 0 << 1 << 0;
        // Media counts events of any type with a non-empty image address, so the meal photo counts
        // as a meal and as media; a video asset without an image address does not count.
        auto photo = diaryEvent(EventType::activity, at(2024, 2, 7));
        photo.imageUrl = u"http://127.0.0.1/p.jpg"_s;
        auto emptyUrl = diaryEvent(EventType::activity, at(2024, 2, 7));
        emptyUrl.imageUrl = QString();
        auto onlyAssets = diaryEvent(EventType::activity, at(2024, 2, 7));
        onlyAssets.mediaAssets = {MediaAsset{u"http://127.0.0.1/v.mp4"_s, MediaAsset::video, at(2024, 2, 7)}};
        auto mealPhoto = diaryEvent(EventType::meal, at(2024, 2, 8, 12));
        mealPhoto.imageUrl = u"http://127.0.0.1/m.jpg"_s;
        QTest::newRow("media needs a non-empty image address")
            << QList{photo, emptyUrl, onlyAssets, mealPhoto} << 0 << 0 << 1 << 2;
    }
    void counters() {
        QFETCH(QList<DailyEvent>, events);
        QFETCH(int, presenceDays);
        QFETCH(int, absences);
        QFETCH(int, meals);
        QFETCH(int, media);
        // The month is given by its first day.
        const auto counters = calendarView::monthCounters(events, QDate(2024, 2, 1));
        QCOMPARE(counters.presenceDays, presenceDays);
        QCOMPARE(counters.absences, absences);
        QCOMPARE(counters.meals, meals);
        QCOMPARE(counters.media, media);
    }

    // The first flag is set only on the day with a presence event, the second on each day with one
    // of these events; an event at 23:59 still marks its own day, and the same date a year later
    // marks nothing.
    void dayMarks() {
        const QList<DailyEvent> events{diaryEvent(EventType::presence, at(2024, 2, 5, 8)),
                                       diaryEvent(EventType::meal, at(2024, 2, 6, 12)),
                                       diaryEvent(EventType::sleep, at(2024, 2, 7, 23, 59))};
        using Marks = calendarView::DayMarks;
        QCOMPARE(calendarView::dayMarks(events, QDate(2024, 2, 5)), (Marks{true, true}));
        QCOMPARE(calendarView::dayMarks(events, QDate(2024, 2, 6)), (Marks{false, true}));
        QCOMPARE(calendarView::dayMarks(events, QDate(2024, 2, 7)), (Marks{false, true}));
        QCOMPARE(calendarView::dayMarks(events, QDate(2024, 2, 8)), (Marks{false, false}));
        QCOMPARE(calendarView::dayMarks(events, QDate(2025, 2, 5)), (Marks{false, false}));
    }
};

PIMBROOK_TEST_CLASS(CalendarRulesTest)
#include "test_calendar_rules.moc"
