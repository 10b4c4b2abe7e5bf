// The parents' attendance log against the in-process server: a day's entries of the family's children with
// their marks, an earlier day read for itself and again on each refresh, and the scheduling sheet: its
// defaults and bounds, what it writes (an early exit the school then sees, a second parent's absence), a
// parent without children, a refused write, and one given up on while the server hung, scheduled again.

#include "frozen_front.h"
#include "parent_fixture.h"
#include "refusing_front.h"
#include "screens/parent/attendance_schedule_sheet.h"
#include "screens/parent/parent_attendance_screen.h"
#include "server_test.h"
#include "services/providers/diary_providers.h"
#include "services/providers/people_providers.h"
#include "services/providers/school_data_refresh.h"
#include "settle.h"
#include "test_registry.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "widgets/async_body.h"
#include "widgets/day_switch_row.h"
#include "widgets/error_handler.h"
#include "widgets/floating_action_button.h"
#include "widgets/list_tile.h"
#include "widgets/modal_overlay.h"
#include "widgets/school_ui_components.h"
#include "widgets/snackbar.h"
#include "widgets/window_placement.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QPointer>
#include <QScopeGuard>
#include <QSpinBox>
#include <QToolButton>
#include <algorithm>

using namespace parenttest;

namespace {

// The fixed "now" for every test: init sets the clock to it and cleanup resets it. The day row's
// "10 marzo 2025" and the sheet's default "11 marzo 2025" both follow from it, since it is monday
// at 10:00.
const QDateTime opened(monday, QTime(10, 0));

// Collects the titles of the page's current rows in display order, so one comparison checks both
// which entries are shown and their order.
QStringList rowTitles(const ParentAttendanceScreen* page) {
    QStringList titles;
    for (const ListTile* row : page->rows())
        titles.append(row->title());
    return titles;
}

// Returns the topmost overlay only if it is not closing and holds a child with the given object
// name, and null otherwise. Wrapped in QTRY_VERIFY, it waits for a picker dialog that is really
// open rather than one still on its way out.
ModalOverlay* overlayWith(QWidget* window, const QString& content) {
    ModalOverlay* overlay = AppUI::topmostOverlay(window);
    return overlay && !overlay->isClosing() && overlay->findChild<QWidget*>(content) ? overlay : nullptr;
}

} // namespace

// All tests share the server started in initTestCase and its seeded users, children and diary
// rows. Each test that adds events deletes them again, so monday's five attendance entries and the
// earlier day's single one stay the baseline counts the tests expect.
class ParentAttendanceTest : public testsupport::ServerTest {
    Q_OBJECT

    testsupport::SeededUser m_mum, m_dad, m_alone;
    // Luca has both the first and the second parent as guardians, while Sara belongs to the first
    // parent only. That is why the first parent's log shows five rows for monday and the second
    // parent's shows two.
    const QString m_luca = u"child_luca"_s, m_sara = u"child_sara"_s;

    // Shows the attendance screen and waits until it holds exactly the given number of rows.
    // QTRY_COMPARE returns from its enclosing function on failure, so it sits in a void lambda and
    // this helper can still return the page.
    ParentAttendanceScreen* logPage(testsupport::ScreenHarness& desk, int rows) {
        auto* page = desk.show<ParentAttendanceScreen>();
        [&] { QTRY_COMPARE(page->rows().size(), rows); }();
        return page;
    }

    // Presses "Programma Assenza" and hands back the sheet once it is shown.
    AttendanceScheduleSheet* openSchedule(testsupport::ScreenHarness& desk, ParentAttendanceScreen* page) {
        QTest::mouseClick(page->scheduleButton(), Qt::LeftButton);
        AttendanceScheduleSheet* sheet = nullptr;
        // The lambda gives QTRY_VERIFY a void function to return from on timeout, while the
        // assignment inside the condition keeps the sheet once findChild finds it.
        [&] { QTRY_VERIFY((sheet = desk.window()->findChild<AttendanceScheduleSheet*>())); }();
        return sheet;
    }

    // setCurrentIndex emits currentIndexChanged but not activated, which Qt emits only for user
    // interaction. Emitting activated by hand makes the change reach any handler that listens for
    // the user's choice.
    static void choose(QComboBox* combo, int index) {
        combo->setCurrentIndex(index);
        Q_EMIT combo->activated(index);
    }

    // Reads daily_events straight from the server with a filter such as "author_id=eq.<id>". This
    // shows what was actually stored rather than what a screen displays.
    QList<DailyEvent> storedEvents(const QString& filter) {
        QList<DailyEvent> events;
        for (const QJsonValue& row : m_server->rows(u"daily_events"_s, filter))
            events.append(DailyEvent::fromJson(row.toObject()));
        return events;
    }

private Q_SLOTS:
    // Seeds three parents: one with two children, one who is a second guardian of Luca only, and
    // one with no child. The diary rows give monday five attendance entries plus a meal, and put
    // one late entry on the day before, which the earlier-day tests read.
    void initTestCase() {
        startServer();
        const QString s = m_school->schoolId;
        m_mum = m_server->createUser(s, u"PARENT"_s, u"mamma@girasoli.it"_s);
        m_dad = m_server->createUser(s, u"PARENT"_s, u"papa@girasoli.it"_s);
        m_alone = m_server->createUser(s, u"PARENT"_s, u"solo@girasoli.it"_s);
        QJsonObject luca = childRow(m_luca, s, m_mum.id, m_school->classA, u"Luca"_s);
        luca.insert(u"guardian_ids"_s, QJsonArray{m_mum.id, m_dad.id});
        m_server->seed(u"children"_s, QJsonArray{luca, childRow(m_sara, s, m_mum.id, {}, u"Sara"_s)});
        m_server->seed(
            u"daily_events"_s,
            QJsonArray{
                diaryRow(u"in"_s, s, m_luca, QDateTime(monday, QTime(8, 30)), u"presence"_s,
                         u"Ingresso registrato (Manuale)"_s, {.description = u"Entrato a scuola"_s}),
                diaryRow(u"out"_s, s, m_sara, QDateTime(monday, QTime(9, 50)), u"presence"_s,
                         u"Uscita registrata (Manuale)"_s, {.description = u"Uscita dalla scuola"_s}),
                diaryRow(u"abs"_s, s, m_sara, QDateTime(monday, QTime(7, 0)), u"absence"_s,
                         u"Assenza Programmata"_s,
                         {.description = u"Il genitore ha programmato un assenza per intera giornata."_s}),
                diaryRow(u"exit"_s, s, m_luca, QDateTime(monday, QTime(11, 30)), u"earlyExit"_s,
                         u"Uscita Anticipata Programmata"_s,
                         {.description = u"Il genitore preleverà il bambino in anticipo."_s}),
                diaryRow(u"late"_s, s, m_sara, QDateTime(monday, QTime(9, 45)), u"lateEntry"_s,
                         u"Entrata in Ritardo Programmata"_s,
                         {.description = u"Il bambino entrerà in ritardo."_s}),
                diaryRow(u"meal"_s, s, m_luca, QDateTime(monday, QTime(12, 0)), u"meal"_s, u"Pappa"_s,
                         {.description = u"Ha mangiato tutto"_s}),
                diaryRow(u"yday"_s, s, m_luca, QDateTime(monday.addDays(-1), QTime(9, 15)), u"lateEntry"_s,
                         u"Entrata in Ritardo Programmata"_s,
                         {.description = u"Il bambino entrerà in ritardo."_s})});
    }
    // Every test starts at monday 10:00. Tests that move the clock rely on cleanup to restore it.
    void init() { Clock::setNow(opened); }
    void cleanup() { Clock::reset(); }

    // Today's attendance entries of both children, newest first, each with its kind's mark; an exit
    // recorded as a presence shows the orange door. Meals stay in the diary.
    void todaysLogWithItsMarks() {
        testsupport::ScreenHarness desk(*m_server, m_mum);
        // Five rows, not seven: the meal is not an attendance entry, and the late entry of the day
        // before belongs to another day.
        ParentAttendanceScreen* page = logPage(desk, 5);
        QCOMPARE(page->dayRow()->dayText(), u"10 marzo 2025"_s);
        struct Expected {
            QString title, description, time;
            char32_t icon;
            QColor colour;
        };
        // Expected newest first: 11:30, 09:50, 09:45, 08:30, 07:00. Sara's 09:50 row is a presence
        // titled as an exit, so it gets the logout icon in orange. Luca's 08:30 presence keeps the
        // presence icon and colour.
        const QList<Expected> table{
            {u"Luca - Uscita Anticipata"_s, u"Il genitore preleverà il bambino in anticipo."_s, u"11:30"_s,
             MaterialIcons::directions_run, EventTypeExtension::color(EventType::earlyExit)},
            {u"Sara - Presenza"_s, u"Uscita dalla scuola"_s, u"09:50"_s, MaterialIcons::logout,
             AppTheme::color(Palette::orange500)},
            {u"Sara - Entrata in Ritardo"_s, u"Il bambino entrerà in ritardo."_s, u"09:45"_s,
             MaterialIcons::access_time_filled, EventTypeExtension::color(EventType::lateEntry)},
            {u"Luca - Presenza"_s, u"Entrato a scuola"_s, u"08:30"_s, MaterialIcons::how_to_reg,
             EventTypeExtension::color(EventType::presence)},
            {u"Sara - Assenza Programmata"_s, u"Il genitore ha programmato un assenza per intera giornata."_s,
             u"07:00"_s, MaterialIcons::event_busy, EventTypeExtension::color(EventType::absence)}};
        const QList<ListTile*> rows = page->rows();
        for (qsizetype i = 0; i < table.size(); ++i) {
            const Expected& row = table.at(i);
            QCOMPARE(rows.at(i)->title(), row.title);
            QCOMPARE(rows.at(i)->subtitles(), QStringList{row.description});
            // The trailing label holds only the hour and minute of the entry, with no date.
            QCOMPARE(qobject_cast<QLabel*>(rows.at(i)->trailing())->text(), row.time);
            auto* mark = qobject_cast<TintedIconCircle*>(rows.at(i)->leading());
            QVERIFY(mark);
            QCOMPARE(mark->icon(), row.icon);
            QCOMPARE(mark->color(), row.colour);
        }
        QVERIFY(!page->isEmptyShown());

        // The next day, 11 March, has no seeded entries, so the page switches to its empty state
        // with no rows.
        QTest::mouseClick(page->dayRow()->nextButton(), Qt::LeftButton);
        QTRY_VERIFY(page->isEmptyShown());
        QVERIFY(page->rows().isEmpty());
    }

    // The school's list starts today: the day before is read for itself, and read again when the lists
    // reload, so an entry added meanwhile shows.
    void earlierDayReadForItself() {
        testsupport::ScreenHarness desk(*m_server, m_mum);
        ParentAttendanceScreen* page = logPage(desk, 5);
        // The day text changes as soon as the button is clicked, so a plain QCOMPARE suffices. The
        // rows need QTRY because 9 March is fetched on its own and holds only the "yday" late
        // entry.
        QTest::mouseClick(page->dayRow()->previousButton(), Qt::LeftButton);
        QCOMPARE(page->dayRow()->dayText(), u"09 marzo 2025"_s);
        QTRY_COMPARE(rowTitles(page), QStringList{u"Luca - Entrata in Ritardo"_s});
        const QPointer<ListTile> late = page->rows().value(0);

        m_server->seed(
            u"daily_events"_s,
            QJsonArray{diaryRow(u"yday_out"_s, m_school->schoolId, m_luca,
                                QDateTime(monday.addDays(-1), QTime(15, 0)), u"earlyExit"_s,
                                u"Uscita Anticipata Programmata"_s,
                                {.description = u"Il genitore preleverà il bambino in anticipo."_s})});
        // After events are allowed to run, the page still has one row. The row seeded on the
        // server is therefore not pushed to this day's view; only the invalidation below brings it
        // in.
        testsupport::letNothingHappen();
        QCOMPARE(page->rows().size(), 1);
        // Invalidating the cached server data makes the page read 9 March again. The new 15:00
        // early exit then sorts above the 09:15 late entry.
        invalidateAllSupabaseData(desk.container());
        QTRY_COMPARE(rowTitles(page),
                     (QStringList{u"Luca - Uscita Anticipata"_s, u"Luca - Entrata in Ritardo"_s}));
        // The reload kept the row of the entry that did not change, below the new one.
        QVERIFY(late);
        // The QPointer would be null if the reload had destroyed the row. Finding the same object
        // at index 1 shows the unchanged entry's row was reused.
        QCOMPARE(page->rows().value(1), late.data());
        // Removes the added row so the earlier day goes back to its single seeded entry for the
        // other tests.
        m_server->send("DELETE", u"/rest/v1/daily_events?id=eq.yday_out"_s,
                       m_server->headersFor(m_server->serviceKey()));
    }

    // An earlier day that cannot be read is an error with a retry, never a day without entries; the retry
    // once the refusal ends shows its entry.
    void refusedEarlierDayIsAnError() {
        // The flag is shared with the predicate through a shared_ptr. This lets the test turn
        // refusals on after the first load and off before the retry. Only GETs of daily_events are
        // refused.
        auto refusing = std::make_shared<bool>(false);
        testsupport::RefusingFront front(*m_server, [refusing](const server::HttpExchange& e) {
            return *refusing && e.method == "GET" && e.path.endsWith(u"/daily_events"_s);
        });
        testsupport::ScreenHarness desk(front.client(m_mum));
        ParentAttendanceScreen* page = logPage(desk, 5);
        *refusing = true;
        QTest::mouseClick(page->dayRow()->previousButton(), Qt::LeftButton);
        // Right after the click the body is loading and the empty state is hidden. A day whose
        // entries are unknown must never look like a day without entries.
        QCOMPARE(page->body()->state(), AsyncBody::State::loading);
        QVERIFY(!page->isEmptyShown());
        QTRY_COMPARE(page->body()->state(), AsyncBody::State::error);
        QVERIFY(!page->isEmptyShown());
        QVERIFY(page->rows().isEmpty());
        // The error view carries the retry button. Pressing it once the refusal has ended reads
        // the day again.
        auto* error = qobject_cast<SchoolErrorWidget*>(page->body()->view());
        QVERIFY(error);
        *refusing = false;
        error->retryButton()->click();
        QTRY_COMPARE(rowTitles(page), QStringList{u"Luca - Entrata in Ritardo"_s});
    }

    // Two children: the drop-down names them; an early exit picked for a day at 11:30 is stored at that
    // moment, reported by the page, listed on that day, and seen by the school.
    void scheduledEarlyExitReachesTheSchool() {
        testsupport::ScreenHarness desk(*m_server, m_mum);
        ParentAttendanceScreen* page = logPage(desk, 5);
        AttendanceScheduleSheet* sheet = openSchedule(desk, page);
        QVERIFY(sheet->childCombo());
        QCOMPARE(sheet->childCombo()->itemText(0), u"Luca Bianchi"_s);
        QCOMPARE(sheet->childCombo()->itemText(1), u"Sara Bianchi"_s);
        QCOMPARE(sheet->kindCombo()->itemText(0), u"Assenza intera giornata"_s);
        // The default date is the day after "now", 11 March. The default kind, a whole-day
        // absence, takes no time, so the time box stays hidden until kind 1, the early exit, is
        // chosen.
        QCOMPARE(sheet->dateButton()->text(), u"11 marzo 2025"_s);
        QVERIFY(sheet->timeBox()->isHidden());
        choose(sheet->childCombo(), 1);
        choose(sheet->kindCombo(), 1);
        QVERIFY(!sheet->timeBox()->isHidden());
        QCOMPARE(sheet->timeLabel()->text(), u"Orario Uscita"_s);
        QCOMPARE(sheet->timeButton()->text(), u"09:00"_s);

        QTest::mouseClick(sheet->dateButton(), Qt::LeftButton);
        ModalOverlay* picker = nullptr;
        QTRY_VERIFY((picker = overlayWith(desk.window(), u"datePickerDialog"_s)));
        auto* calendar = picker->findChild<QCalendarWidget*>(u"pickerCalendar"_s);
        // The calendar allows dates from today up to 365 days ahead, and it opens on the sheet's
        // current date, tomorrow.
        QCOMPARE(calendar->minimumDate(), monday);
        QCOMPARE(calendar->maximumDate(), monday.addDays(365));
        QCOMPARE(calendar->selectedDate(), monday.addDays(1));
        calendar->setSelectedDate(QDate(2025, 3, 12));
        QTest::mouseClick(picker->findChild<QPushButton*>(u"pickerOkButton"_s), Qt::LeftButton);
        QTRY_COMPARE(sheet->dateButton()->text(), u"12 marzo 2025"_s);

        QTest::mouseClick(sheet->timeButton(), Qt::LeftButton);
        QTRY_VERIFY((picker = overlayWith(desk.window(), u"timePickerDialog"_s)));
        // The time picker opens at the sheet's default of 09:00, and is then set to 11:30.
        QCOMPARE(picker->findChild<QSpinBox*>(u"hourSpinBox"_s)->value(), 9);
        picker->findChild<QSpinBox*>(u"hourSpinBox"_s)->setValue(11);
        picker->findChild<QSpinBox*>(u"minuteSpinBox"_s)->setValue(30);
        QTest::mouseClick(picker->findChild<QPushButton*>(u"pickerOkButton"_s), Qt::LeftButton);
        QTRY_COMPARE(sheet->timeButton()->text(), u"11:30"_s);

        QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
        // The sheet closes first; the success message follows once the write has been answered.
        QTRY_VERIFY(!desk.window()->findChild<AttendanceScheduleSheet*>());
        QTRY_COMPARE(desk.messages(), QStringList{u"Evento programmato con successo!"_s});
        // Filtering by type and author keeps this write apart from the seeded rows.
        const QList<DailyEvent> stored = storedEvents(u"type=eq.earlyExit&author_id=eq."_s + m_mum.id);
        QCOMPARE(stored.size(), 1);
        const DailyEvent& exit = stored.first();
        QCOMPARE(exit.childId, std::optional<QString>(m_sara));
        QCOMPARE(exit.date, QDateTime(QDate(2025, 3, 12), QTime(11, 30)));
        QCOMPARE(exit.title, u"Uscita Anticipata Programmata"_s);
        // The clock was not moved, so the id starts with "ev_" and the epoch milliseconds of
        // opened. The second-parent test checks the full form, which ends with the child's id.
        QVERIFY(exit.id.startsWith(u"ev_"_s + QString::number(opened.toMSecsSinceEpoch())));

        // Two steps forward from 10 March reach 12 March, where the new exit is the only entry
        // listed.
        QTest::mouseClick(page->dayRow()->nextButton(), Qt::LeftButton);
        QTest::mouseClick(page->dayRow()->nextButton(), Qt::LeftButton);
        QTRY_COMPARE(rowTitles(page), QStringList{u"Sara - Uscita Anticipata"_s});

        // With no child filter, the administrator's provider returns the school's events. Finding
        // the new id among them shows the write is visible to the school, not only to its author.
        testsupport::ScreenHarness office(*m_server, m_school->admin);
        const QList<DailyEvent> school = testsupport::await(
            office.container().future(supabaseDailyEventsProvider(std::optional<QString>())));
        QVERIFY(std::any_of(school.cbegin(), school.cend(),
                            [&](const DailyEvent& e) { return e.id == exit.id; }));
        m_server->send("DELETE", u"/rest/v1/daily_events?id=eq."_s + exit.id,
                       m_server->headersFor(m_server->serviceKey()));
    }

    // "Conferma Programmazione" shows whole without scrolling the sheet at every window size the app allows
    // (the default one included), with the drop-down of two children and the time row open.
    void confirmWholeAtEveryWindowSize_data() {
        // One column, the window size. It covers the smallest allowed size, the default size
        // computed for a 1280x900 screen, and a common laptop size.
        QTest::addColumn<QSize>("window");
        QTest::newRow("minimum") << WindowPlacement::minimumSize();
        QTest::newRow("default") << WindowPlacement::defaultSize(QRect(0, 0, 1280, 900));
        QTest::newRow("1366x768") << QSize(1366, 768);
    }
    void confirmWholeAtEveryWindowSize() {
        QFETCH(QSize, window);
        testsupport::ScreenHarness desk(*m_server, m_mum);
        ParentAttendanceScreen* page = logPage(desk, 5);
        // The window is resized before the sheet opens so the sheet lays out at that size.
        // Choosing kind 1 then opens the time row, which gives the tallest layout together with
        // the child drop-down.
        desk.window()->resize(window);
        AttendanceScheduleSheet* sheet = openSchedule(desk, page);
        QVERIFY(sheet->childCombo());
        choose(sheet->kindCombo(), 1);
        QPushButton* confirm = sheet->confirmButton();
        QCOMPARE(confirm->text(), u"Conferma Programmazione"_s);
        QTRY_VERIFY(confirm->isVisible() && confirm->height() >= confirm->sizeHint().height());
        // The visible region's bounding rect equals the button's own rect only when no ancestor
        // clips any part of it. The next check also keeps the button inside the window.
        QTRY_COMPARE(confirm->visibleRegion().boundingRect(), confirm->rect());
        const QRect shown(confirm->mapTo(desk.window(), QPoint()), confirm->size());
        QVERIFY(desk.window()->rect().contains(shown));
    }

    // A second parent (among Luca's guardians) schedules for Luca as the main parent would: one child, so no
    // drop-down; an absence left at its default day is stored as the whole of tomorrow.
    void secondParentSchedulesAnAbsence() {
        testsupport::ScreenHarness desk(*m_server, m_dad);
        // The second parent sees only Luca's two monday entries, the early exit and the presence.
        ParentAttendanceScreen* page = logPage(desk, 2);
        QCOMPARE(rowTitles(page), (QStringList{u"Luca - Uscita Anticipata"_s, u"Luca - Presenza"_s}));
        AttendanceScheduleSheet* sheet = openSchedule(desk, page);
        QVERIFY(!sheet->childCombo());
        // Checking both the accessor and a lookup by object name shows that no child drop-down
        // exists at all, not merely a hidden one.
        QVERIFY(!sheet->findChild<QComboBox*>(u"scheduleChildComboBox"_s));
        // The clock moves after the sheet opened. The id is then built from 10:01:30, showing the
        // time of saving is used, not the time of opening.
        Clock::setNow(opened.addSecs(90)); // saved a little after the sheet opened
        QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(desk.messages(), QStringList{u"Evento programmato con successo!"_s});
        const QList<DailyEvent> stored = storedEvents(u"author_id=eq."_s + m_dad.id);
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().type, EventType::absence);
        QCOMPARE(stored.first().childId, std::optional<QString>(m_luca));
        // The absence is stored at the start of tomorrow, 11 March 00:00, the sheet's untouched
        // default date.
        QCOMPARE(stored.first().date, opened.date().addDays(1).startOfDay());
        QCOMPARE(stored.first().description, u"Il genitore ha programmato un assenza per intera giornata."_s);
        QCOMPARE(stored.first().id,
                 u"ev_"_s + QString::number(opened.addSecs(90).toMSecsSinceEpoch()) + u"_"_s + m_luca);
        m_server->send("DELETE", u"/rest/v1/daily_events?id=eq."_s + stored.first().id,
                       m_server->headersFor(m_server->serviceKey()));
    }

    // The page is empty for a parent with no children. The press is made only after both the
    // profile and the children providers hold a settled value, so it meets an empty child list
    // rather than one still loading. The press then posts a message and opens no sheet.
    void parentWithoutChildren() {
        testsupport::ScreenHarness desk(*m_server, m_alone);
        auto* page = desk.show<ParentAttendanceScreen>();
        QTRY_VERIFY(page->isEmptyShown());
        const auto loaded = [&desk](const auto& provider) {
            const auto state = desk.container().read(provider);
            return state.hasValue() && !state.isLoading();
        };
        QTRY_VERIFY(loaded(currentUserProfileProvider) && loaded(supabaseChildrenProvider));
        QTest::mouseClick(page->scheduleButton(), Qt::LeftButton);
        QTRY_COMPARE(desk.messages(), QStringList{u"Nessun figlio associato al profilo."_s});
        QVERIFY(!desk.window()->findChild<AttendanceScheduleSheet*>());
    }

    // The sheet is closed before the write: a refusal is the page's red snackbar, and nothing is written.
    void refusedSchedule() {
        // Every POST to daily_events is refused; reads still pass, so the log loads normally.
        testsupport::RefusingFront front(*m_server, [](const server::HttpExchange& e) {
            return e.method == "POST" && e.path.endsWith(u"/daily_events"_s);
        });
        testsupport::ScreenHarness desk(front.client(m_mum));
        ParentAttendanceScreen* page = logPage(desk, 5);
        AttendanceScheduleSheet* sheet = openSchedule(desk, page);
        QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(desk.messages().size(), 1);
        // The sheet is already gone when the refusal arrives, so the error is shown by the page as
        // an Error snackbar.
        QVERIFY(!desk.window()->findChild<AttendanceScheduleSheet*>());
        const auto* snackbar = desk.window()->findChild<Snackbar*>();
        QVERIFY(snackbar);
        QCOMPARE(snackbar->kind(), SnackbarKind::Error);
        QVERIFY(storedEvents(u"author_id=eq."_s + m_mum.id).isEmpty());
    }

    // Given up on while the server hung (it stored the entry once it woke), the sheet already closed: the
    // same choices scheduled again are that entry (its first id), stored once and reported as scheduled;
    // another choice is another entry.
    void scheduleGivenUpOnIsStoredOnce_data() {
        QTest::addColumn<bool>("sameChoices");
        QTest::newRow("same choices") << true;
        QTest::newRow("an early exit instead") << false;
    }
    void scheduleGivenUpOnIsStoredOnce() {
        QFETCH(bool, sameChoices);
        // The scope guard deletes the second parent's events however the test ends, including an
        // early return from a failed check.
        const QString dads = u"author_id=eq."_s + m_dad.id;
        const auto removeDads = qScopeGuard([&] {
            m_server->send("DELETE", u"/rest/v1/daily_events?"_s + dads,
                           m_server->headersFor(m_server->serviceKey()));
        });
        testsupport::FrozenFront front(*m_server);
        auto client = front.client(m_dad);
        // With a 400 ms timeout, the client gives up on the frozen server quickly and reports the
        // server-unreachable message.
        client->setRequestTimeout(std::chrono::milliseconds(400));
        testsupport::ScreenHarness desk(client);
        ParentAttendanceScreen* page = logPage(desk, 2);
        AttendanceScheduleSheet* sheet = openSchedule(desk, page);
        // The server is frozen only after the sheet is open, so the log and the sheet load and
        // only the write hangs.
        front.freeze();
        QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(desk.messages(), QStringList{ErrorHandler::serverUnreachableMessage()});

        // Once woken, the server processes the held request and stores the entry, even though the
        // client had already given up on it.
        front.wake();
        QTRY_COMPARE(storedEvents(dads).size(), 1);
        const QString first = storedEvents(dads).first().id;
        // Moving the clock 40 seconds means a freshly built id would differ from the first. With
        // the same choices, a single stored row that keeps the first id shows the repeat was
        // matched to the first entry.
        Clock::setNow(opened.addSecs(40));
        sheet = openSchedule(desk, page);
        if (!sameChoices) choose(sheet->kindCombo(), 1);
        QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);

        QTRY_VERIFY(desk.messages().contains(u"Evento programmato con successo!"_s));
        testsupport::settle(*m_server);
        const QList<DailyEvent> stored = storedEvents(dads);
        // The same choices leave one row, while an early exit instead adds a second. In both cases
        // the first entry remains the whole-day absence for 11 March.
        QCOMPARE(stored.size(), sameChoices ? 1 : 2);
        const auto kept =
            std::find_if(stored.cbegin(), stored.cend(), [&](const DailyEvent& e) { return e.id == first; });
        QVERIFY(kept != stored.cend());
        QCOMPARE(kept->type, EventType::absence);
        QCOMPARE(kept->date, opened.date().addDays(1).startOfDay());
    }
};

PIMBROOK_TEST_CLASS(ParentAttendanceTest)
#include "test_parent_attendance.moc"
