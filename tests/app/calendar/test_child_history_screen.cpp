/*
 * Drives the child history calendar screen against the in-process server, signed in as Anna's
 * parent. initTestCase seeds Anna's February 2024 diary once, plus one March row and one row for
 * Bruno. init opens a fresh client session and cleanup closes it, so each test builds its own
 * screen from the same server data. Tests fix today with Clock::setNow, poll with QTRY_* until the
 * month grid is visible, then read counters, day marks and the day's timeline through object names
 * and the screen's accessors.
 */
#include "calendar_fixture.h"
#include "diary_rows.h"
#include "screens/shared/calendar/child_history_calendar_screen.h"
#include "screens/shared/calendar/month_grid.h"
#include "services/providers/diary_providers.h"
#include "settle.h"
#include "test_registry.h"
#include "theme/material_icons.h"
#include "widgets/tinted_icon_circle.h"

#include <QPointer>
#include <QTest>
#include <QToolButton>

using namespace calendartest;
using testsupport::diaryRow;

namespace {

// The diary is set in February 2024, which starts on a Thursday and has 29 days.
QDateTime diaryTime(const QString& isoText) {
    // The texts carry no offset, so they parse as local time.
    return QDateTime::fromString(isoText, Qt::ISODate);
}

QStringList counterTexts(const QWidget* screen) {
    QStringList counts;
    for (const QString& label : {u"Presenze"_s, u"Assenze"_s, u"Pranzi"_s, u"Media"_s}) {
        const auto* counter = screen->findChild<QWidget*>(u"statCounter_"_s + label);
        // A counter holding several count labels shows them joined by "/".
        counts << (counter ? labelTexts(counter, u"statCountLabel"_s).join(u'/') : u"<none>"_s);
    }
    return counts;
}

} // namespace

class ChildHistoryScreenTest : public CalendarServerTest {
    Q_OBJECT

    std::unique_ptr<ChildHistoryCalendarScreen> openAnna() {
        // The screen is sized and shown so that the grid's isVisible can become true.
        auto screen = std::make_unique<ChildHistoryCalendarScreen>(m_school->anna, context());
        screen->resize(420, 900);
        screen->show();
        return screen;
    }

private Q_SLOTS:
    void initTestCase() {
        startServer();
        const QString s = m_school->schoolId;
        const QString a = m_school->anna;
        const QString by = m_school->educator.id;
        // Rows d1 to d10 are Anna's February entries: entry and exit on the 5th, two absences on
        // the 12th, presence and meal on the 20th, and an activity on the 21st. d11 falls in March
        // and b1 belongs to Bruno.
        QJsonArray rows{
            diaryRow(u"d1"_s, s, a, diaryTime(u"2024-02-05T08:30:00"_s), u"presence"_s,
                     u"Ingresso registrato (Manuale)"_s, {.author = by}),
            diaryRow(u"d2"_s, s, a, diaryTime(u"2024-02-05T16:10:00"_s), u"presence"_s,
                     u"Uscita registrata (Manuale)"_s, {.author = by}),
            diaryRow(u"d3"_s, s, a, diaryTime(u"2024-02-05T12:00:00"_s), u"meal"_s, u"Pranzo"_s,
                     {.description = u"Pasta al pomodoro"_s, .author = by}),
            diaryRow(u"d4"_s, s, a, diaryTime(u"2024-02-05T10:15:00"_s), u"bathroom"_s, u"Cambio"_s,
                     {.description = u"Tutto bene"_s, .author = by}),
            diaryRow(u"d5"_s, s, a, diaryTime(u"2024-02-05T13:00:00"_s), u"sleep"_s, u"Riposo"_s,
                     {.description = u"Un'ora"_s, .author = by}),
            diaryRow(u"d6"_s, s, a, diaryTime(u"2024-02-12T09:00:00"_s), u"absence"_s, u"Assenza"_s,
                     {.description = u"Febbre"_s, .author = by}),
            diaryRow(u"d7"_s, s, a, diaryTime(u"2024-02-12T09:05:00"_s), u"absence"_s, u"Assenza"_s,
                     {.description = u"Febbre"_s, .author = by}),
            diaryRow(u"d8"_s, s, a, diaryTime(u"2024-02-20T08:00:00"_s), u"presence"_s, u"Presente"_s,
                     {.author = by}),
            diaryRow(u"d9"_s, s, a, diaryTime(u"2024-02-20T12:30:00"_s), u"meal"_s, u"Pranzo"_s,
                     {.author = by}),
            diaryRow(u"d10"_s, s, a, diaryTime(u"2024-02-21T10:00:00"_s), u"activity"_s, u"Pittura"_s,
                     {.author = by}),
            diaryRow(u"d11"_s, s, a, diaryTime(u"2024-03-01T08:00:00"_s), u"presence"_s, u"Presente"_s,
                     {.author = by}),
            diaryRow(u"b1"_s, s, m_school->bruno, diaryTime(u"2024-02-06T08:00:00"_s), u"presence"_s,
                     u"Presente"_s, {.author = by}),
        };
        // Row 3 is d4, the bathroom change; rating 2 reads as "Regolare" in the day summary.
        QJsonObject withRating = rows.at(3).toObject();
        withRating.insert(u"rating"_s, 2);
        rows.replace(3, withRating);
        // Row 4 is d5, the sleep; its image address makes it the month's one media entry.
        QJsonObject photo = rows.at(4).toObject();
        photo.insert(u"image_url"_s, u"http://127.0.0.1:1/nanna.jpg"_s);
        rows.replace(4, photo);
        // Row 2 is d3, the meal; its empty image address must not count as media.
        QJsonObject emptyImage = rows.at(2).toObject();
        emptyImage.insert(u"image_url"_s, u""_s);
        rows.replace(2, emptyImage);
        // Row 9 is d10, the activity, given only a media_assets list; the counters do not count
        // that as media either.
        QJsonObject assetsOnly = rows.at(9).toObject();
        assetsOnly.insert(u"media_assets"_s,
                          QJsonArray{QJsonObject{{u"url"_s, u"http://127.0.0.1:1/v.mp4"_s},
                                                 {u"media_type"_s, u"video"_s},
                                                 {u"created_at"_s, u"2024-02-21T10:00:00"_s}}});
        rows.replace(9, assetsOnly);
        for (const auto& row : rows)
            m_server->seed(u"daily_events"_s, QJsonArray{row});
    }
    void init() { openSession(); }
    void cleanup() { closeSession(); }

    void monthGridAndCounters() {
        Clock::setNow(QDateTime(QDate(2024, 2, 15), QTime(10, 0)));
        auto screen = openAnna();
        // The grid is not there as soon as the screen is shown, so QTRY_VERIFY polls until it
        // appears.
        QTRY_VERIFY(screen->monthGrid() && screen->monthGrid()->isVisible());
        QCOMPARE(screen->monthLabel()->text(), u"FEBBRAIO 2024"_s);
        QCOMPARE(screen->previousMonthButton()->accessibleName(), u"Mese precedente"_s);
        QCOMPARE(screen->nextMonthButton()->accessibleName(), u"Mese successivo"_s);
        MonthGrid* grid = screen->monthGrid();
        // 1 February 2024 is a Thursday, which leaves three blank cells before it.
        QCOMPARE(grid->leadingEmptyCellCount(), 3);
        QCOMPARE(grid->dayCells().size(), 29);

        // Both entry and exit on the 5th count once; both absences on the 12th count; an empty image
        // address and an attachment list alone are no media; Bruno's and March's rows stay out.
        QCOMPARE(counterTexts(screen.get()), (QStringList{u"2"_s, u"2"_s, u"2"_s, u"1"_s}));

        const auto marks = [grid](int d) {
            const MonthDayCell* cell = grid->cellFor(QDate(2024, 2, d));
            return QString(cell->hasPresenceDot() ? u"P"_s : u"-"_s) +
                   (cell->hasEventDot() ? u"E"_s : u"-"_s);
        };
        // P marks a presence dot and E an event dot. The 5th and the 20th have a presence plus
        // other entries, while the 12th (absences) and the 21st (activity) have events only.
        QCOMPARE(marks(5), u"PE"_s);
        QCOMPARE(marks(12), u"-E"_s);
        QCOMPARE(marks(20), u"PE"_s);
        QCOMPARE(marks(21), u"-E"_s);
        // The 6th holds only Bruno's row and the 15th, today, holds nothing, so both stay bare.
        QCOMPARE(marks(6), u"--"_s);
        QCOMPARE(marks(15), u"--"_s);
        // Until a day is chosen, the summary area shows this hint.
        QCOMPARE(labelTexts(screen.get(), u"selectDayHintLabel"_s),
                 QStringList{u"\n\nSeleziona un giorno per vedere il resoconto."_s});
    }

    void daySummary() {
        Clock::setNow(QDateTime(QDate(2024, 2, 15), QTime(10, 0)));
        auto screen = openAnna();
        QTRY_VERIFY(screen->monthGrid() && screen->monthGrid()->isVisible());
        MonthDayCell* fifth = screen->monthGrid()->cellFor(QDate(2024, 2, 5));
        // A click on a cell both selects it and sets the screen's selectedDay.
        QTest::mouseClick(fifth, Qt::LeftButton);
        QVERIFY(fifth->isSelected());
        QCOMPARE(screen->selectedDay(), std::optional(QDate(2024, 2, 5)));

        QCOMPARE(labelTexts(screen.get(), u"summaryHeadingLabel"_s),
                 QStringList{u"Resoconto lunedì 5 febbraio"_s});
        // Entries run by time: the 12:00 meal sits between the 10:15 change and the 13:00 sleep,
        // and its time label is left empty.
        QCOMPARE(labelTexts(screen.get(), u"timelineTitleLabel"_s),
                 (QStringList{u"Ingresso registrato (Manuale)"_s, u"Cambio / Bagno"_s, u"Pappa"_s, u"Nanna"_s,
                              u"Uscita registrata (Manuale)"_s}));
        QCOMPARE(labelTexts(screen.get(), u"timelineTimeLabel"_s),
                 (QStringList{u"08:30"_s, u"10:15"_s, QString(), u"13:00"_s, u"16:10"_s}));
        // Only entries with a detail get a detail label, so the two presence rows add none; the
        // change's detail is built from rating 2 and its description.
        QCOMPARE(labelTexts(screen.get(), u"timelineDetailLabel"_s),
                 (QStringList{u"Stato: Regolare - Tutto bene"_s, u"Pasta al pomodoro"_s, u"Un'ora"_s}));
        const auto icons = screen->findChildren<TintedIconCircle*>(u"timelineIcon"_s);
        // The first and last rows are the entry and exit presences, told apart by their titles.
        QCOMPARE(uint(icons.first()->icon()), uint(MaterialIcons::login));
        QCOMPARE(uint(icons.last()->icon()), uint(MaterialIcons::logout));
        QVERIFY(screen->findChildren<QLabel*>(u"selectDayHintLabel"_s).isEmpty());

        // Choosing the 7th, a day with no rows, moves the selection and replaces the timeline with
        // the empty message.
        QTest::mouseClick(screen->monthGrid()->cellFor(QDate(2024, 2, 7)), Qt::LeftButton);
        QVERIFY(!fifth->isSelected());
        QCOMPARE(labelTexts(screen.get(), u"noActivityLabel"_s),
                 QStringList{u"Nessuna attività registrata per questo giorno."_s});
        QVERIFY(screen->findChildren<QLabel*>(u"timelineTitleLabel"_s).isEmpty());
    }

    void changingMonthCrossesYearsAndClearsTheDay() {
        Clock::setNow(QDateTime(QDate(2024, 1, 10), QTime(10, 0)));
        auto screen = openAnna();
        QTRY_VERIFY(screen->monthGrid() && screen->monthGrid()->isVisible());
        QCOMPARE(screen->monthLabel()->text(), u"GENNAIO 2024"_s);
        QTest::mouseClick(screen->monthGrid()->cellFor(QDate(2024, 1, 3)), Qt::LeftButton);
        QVERIFY(screen->selectedDay());

        // Going back from January 2024 crosses into December 2023 and clears the chosen day.
        QTest::mouseClick(screen->previousMonthButton(), Qt::LeftButton);
        QCOMPARE(screen->monthLabel()->text(), u"DICEMBRE 2023"_s);
        QCOMPARE(screen->displayedMonth(), QDate(2023, 12, 1));
        QVERIFY(!screen->selectedDay());
        QCOMPARE(screen->monthGrid()->dayCells().size(), 31);
        // 1 December 2023 is a Friday, so four blank cells come first, and the hint comes back
        // once.
        QCOMPARE(screen->monthGrid()->leadingEmptyCellCount(), 4);
        QCOMPARE(labelTexts(screen.get(), u"selectDayHintLabel"_s).size(), 1);

        QTest::mouseClick(screen->nextMonthButton(), Qt::LeftButton);
        QTest::mouseClick(screen->nextMonthButton(), Qt::LeftButton);
        QCOMPARE(screen->monthLabel()->text(), u"FEBBRAIO 2024"_s);
        // Back in February, the counters match those in monthGridAndCounters.
        QCOMPARE(counterTexts(screen.get()), (QStringList{u"2"_s, u"2"_s, u"2"_s, u"1"_s}));
        // changeMonth takes a month offset: 10 from February 2024 lands on December 2024, and 1
        // more crosses into January 2025.
        screen->changeMonth(10);
        QCOMPARE(screen->monthLabel()->text(), u"DICEMBRE 2024"_s);
        screen->changeMonth(1);
        QCOMPARE(screen->monthLabel()->text(), u"GENNAIO 2025"_s);
    }

    // A reload of the child's diary redraws the same month and day with the new rows.
    void reloadKeepsMonthAndDay() {
        Clock::setNow(QDateTime(QDate(2024, 2, 15), QTime(10, 0)));
        auto screen = openAnna();
        QTRY_VERIFY(screen->monthGrid() && screen->monthGrid()->isVisible());
        // One month forward from February is March, where d11's presence lies.
        screen->changeMonth(1);
        screen->selectDay(QDate(2024, 3, 1));
        QCOMPARE(labelTexts(screen.get(), u"timelineTitleLabel"_s), QStringList{u"Presente"_s});
        // A QPointer turns null if its widget is deleted, so it shows whether the row survives the
        // reload.
        const QPointer<QWidget> present = screen->findChild<QWidget*>(u"timelineRow"_s);
        QVERIFY(present);

        m_server->seed(u"daily_events"_s,
                       QJsonArray{diaryRow(u"d12"_s, m_school->schoolId, m_school->anna,
                                           diaryTime(u"2024-03-01T11:45:00"_s), u"meal"_s, u"Pranzo"_s,
                                           {.author = m_school->educator.id})});
        // Invalidating the diary provider for Anna's id makes the screen fetch her rows again.
        m_container->invalidate(supabaseDailyEventsProvider, std::optional<QString>(m_school->anna));
        // QTRY_COMPARE waits for the reload; the 11:45 meal now follows the 08:00 presence.
        QTRY_COMPARE(labelTexts(screen.get(), u"timelineTitleLabel"_s),
                     (QStringList{u"Presente"_s, u"Pappa"_s}));
        // The row of the entry that did not change stayed.
        QCOMPARE(screen->findChildren<QWidget*>(u"timelineRow"_s).value(0), present.data());
        QCOMPARE(screen->monthLabel()->text(), u"MARZO 2024"_s);
        QCOMPARE(screen->selectedDay(), std::optional(QDate(2024, 3, 1)));
        QVERIFY(screen->monthGrid()->cellFor(QDate(2024, 3, 1))->isSelected());
        // March now counts the presence and the new meal, with no absences or media.
        QCOMPARE(counterTexts(screen.get()), (QStringList{u"1"_s, u"0"_s, u"1"_s, u"0"_s}));
    }

    // The child's list starts at the previous month; February, two months back, is read for itself and
    // read again when the list reloads.
    void olderMonthIsReadForItself() {
        Clock::setNow(QDateTime(QDate(2024, 4, 10), QTime(10, 0)));
        auto screen = openAnna();
        QTRY_VERIFY(screen->monthGrid() && screen->monthGrid()->isVisible());
        // With today in April, March is inside the child's list, so its counters are right without
        // waiting.
        screen->changeMonth(-1);
        QCOMPARE(counterTexts(screen.get()).first(), u"1"_s); // March comes from the list at once
        // February is two months back, outside that list, and only fills in once its own read
        // completes.
        screen->changeMonth(-1);
        QCOMPARE(screen->monthLabel()->text(), u"FEBBRAIO 2024"_s);
        QTRY_COMPARE(counterTexts(screen.get()), (QStringList{u"2"_s, u"2"_s, u"2"_s, u"1"_s}));

        m_server->seed(u"daily_events"_s,
                       QJsonArray{diaryRow(u"d13"_s, m_school->schoolId, m_school->anna,
                                           diaryTime(u"2024-02-21T12:00:00"_s), u"meal"_s, u"Pranzo"_s,
                                           {.author = m_school->educator.id})});
        m_container->invalidate(supabaseDailyEventsProvider, std::optional<QString>(m_school->anna));
        // The reload reads February again, so the new meal on the 21st raises Pranzi from 2 to 3.
        QTRY_COMPARE(counterTexts(screen.get()), (QStringList{u"2"_s, u"2"_s, u"3"_s, u"1"_s}));
    }

    void withoutProfileShowsProgress() {
        // init already opened a signed-in session; this reopens it without signing in.
        closeSession();
        openSession(false);
        auto screen = openAnna();
        testsupport::letNothingHappen();
        QVERIFY(screen->findChild<QWidget*>(u"profileProgress"_s));
        // With no profile, the screen shows progress and has not built the grid.
        QVERIFY(!screen->monthGrid());
    }
};

PIMBROOK_TEST_CLASS(ChildHistoryScreenTest)
#include "test_child_history_screen.moc"
