// The parents' canteen sheet against the in-process server: the menu of the selected day, the button over
// the booking deadline, booking, cancelling and booking again, with a note for the kitchen, and refused
// reads.

#include "double_click.h"
#include "parent_fixture.h"
#include "refusing_front.h"
#include "screens/parent/canteen_booking_sheet.h"
#include "screens/parent/lunch_dialog.h"
#include "server_test.h"
#include "services/providers/canteen_providers.h"
#include "test_registry.h"
#include "widgets/async_body.h"
#include "widgets/day_switch_row.h"
#include "widgets/desktop_input.h"
#include "widgets/modal_overlay.h"
#include "widgets/progress_button.h"
#include "widgets/school_ui_components.h"
#include "widgets/window_placement.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>

using namespace parenttest;

namespace {

// Monday 10 March 2025: the clock of every test.

QJsonObject bookingRow(const QString& id, const QString& school, const QString& child, QDate day,
                       const QString& notes = {}) {
    // The booking is stamped as made at 09:00 on the day before the booked day. For example, a row
    // for 10 March gets booked_at on 9 March at 09:00, so every seeded booking predates the day it
    // covers.
    QJsonObject row{{u"id"_s, id},
                    {u"school_id"_s, school},
                    {u"child_id"_s, child},
                    {u"date"_s, day.toString(Qt::ISODate)},
                    {u"booked_at"_s, models::toIsoLocalText(QDateTime(day.addDays(-1), QTime(9, 0)))}};
    // A row built without a note has no notes key at all, rather than an empty one, so the
    // server's own default stands for it.
    if (!notes.isEmpty()) row.insert(u"notes"_s, notes);
    return row;
}

// Builds a plan whose weekly_schedule is keyed by the weekday numbers 1 to 5 as text, with no
// entries for 6 or 7. Breakfast is written only on 1 and bread is left out only on 5. The first
// course carries its weekday number, so the shown dish tells which day is drawn: "Pasta al
// pomodoro 1" is Monday.
QJsonObject planRow(const QString& id, const QString& school, QDate from, QDate until) {
    QJsonObject week;
    for (int weekday = 1; weekday <= 5; ++weekday)
        week.insert(QString::number(weekday),
                    QJsonObject{{u"breakfast"_s, weekday == 1 ? u"Latte e biscotti"_s : QString()},
                                {u"firstCourse"_s, u"Pasta al pomodoro %1"_s.arg(weekday)},
                                {u"secondCourse"_s, u"Platessa"_s},
                                {u"sideDish"_s, u"Carote"_s},
                                {u"hasBread"_s, weekday != 5},
                                {u"fruitOrDessert"_s, u"Mela"_s}});
    // The validity bounds are ISO dates. A day outside them has no plan at all, as does a weekend
    // day inside them.
    return {{u"id"_s, id},
            {u"school_id"_s, school},
            {u"valid_from"_s, from.toString(Qt::ISODate)},
            {u"valid_until"_s, until.toString(Qt::ISODate)},
            {u"weekly_schedule"_s, week}};
}

// The sign picks the arrow and the size the number of clicks. For example, -1 clicks "previous"
// once, 4 clicks "next" four times, and 0 clicks nothing, so a row with offset 0 stays on today.
void step(CanteenBookingSheet* sheet, int days) {
    QToolButton* button = days < 0 ? sheet->dayRow()->previousButton() : sheet->dayRow()->nextButton();
    for (int i = 0; i < qAbs(days); ++i)
        QTest::mouseClick(button, Qt::LeftButton);
}

// Clicks the sheet's action button, which opens the booking or the cancellation dialog, and polls
// the window until that dialog exists.
LunchDialog* openDialog(testsupport::ScreenHarness& desk, CanteenBookingSheet* sheet) {
    QTest::mouseClick(sheet->actionButton(), Qt::LeftButton);
    LunchDialog* dialog = nullptr;
    // QTRY_VERIFY returns from the enclosing function on failure, so it runs inside a void lambda.
    // On timeout the failure is recorded and nullptr is handed back.
    [&] { QTRY_VERIFY((dialog = desk.window()->findChild<LunchDialog*>())); }();
    return dialog;
}

} // namespace

// The plan is seeded once for the whole class. Bookings and the tenant's deadline are reset before
// every test function and every data row, so each starts with no booking and the default deadline.
class CanteenSheetTest : public testsupport::ServerTest {
    Q_OBJECT

    QJsonArray annasBookings() {
        // Reads Anna's bookings straight from the server's table, past the app's client and
        // caches, so the checks see what was really written.
        return m_server->rows(u"lunch_bookings"_s, u"child_id=eq."_s + m_school->anna);
    }
    // Opens the sheet for Anna as the seeded parent's child, with false as the sheet's last
    // argument.
    CanteenBookingSheet* open(testsupport::ScreenHarness& desk) {
        return openOver<CanteenBookingSheet>(desk, child(m_school->anna, m_school->parent.id, u"Anna"_s),
                                             false);
    }

private Q_SLOTS:
    void initTestCase() {
        // The plan runs from Monday 10 March to Friday 14 March (monday plus 4 days).
        startServer();
        m_server->seed(u"canteen_menu_plans"_s,
                       QJsonArray{planRow(u"plan_march"_s, m_school->schoolId, monday, monday.addDays(4))});
    }
    void init() {
        clearTable(*m_server, u"lunch_bookings"_s, u"school_id=eq."_s + m_school->schoolId);
        // A null deadline means the sheet falls back to its default, which the rows below show as
        // 09:30.
        patchTenant(*m_server, m_school->schoolId, {{u"canteen_booking_deadline"_s, QJsonValue::Null}});
    }

    void menuOfTheSelectedDay() {
        // The clock is set before the harness and the sheet exist, so the sheet opens on this day.
        Clock::setNow(QDateTime(monday, QTime(8, 0)));
        testsupport::ScreenHarness desk(*m_server, m_school->parent);
        CanteenBookingSheet* sheet = open(desk);
        QCOMPARE(sheet->dayRow()->dayText(), u"10 marzo 2025"_s);
        QCOMPARE(sheet->titleText(), u"Menu Mensa"_s);
        // The menu arrives asynchronously, so it is polled. On Monday every one of the six courses
        // is written.
        QTRY_COMPARE(sheet->menuLabels(), (QStringList{u"COLAZIONE"_s, u"PRIMO"_s, u"SECONDO"_s,
                                                       u"CONTORNO"_s, u"PANE"_s, u"FRUTTA/DOLCE"_s}));
        // Index 1 is PRIMO, which carries the weekday number.
        QCOMPARE(sheet->menuDishes().at(1), u"Pasta al pomodoro 1"_s);
        // Index 4 is PANE. With hasBread true, the bread is shown as included rather than named.
        QCOMPARE(sheet->menuDishes().at(4), u"Incluso"_s);

        // Friday: no breakfast written, no bread (the day is drawn on the next turn of the event loop).
        step(sheet, 4);
        // Four clicks forward from Monday land on Friday 14 March. The day row updates at once,
        // while the menu waits for the event loop.
        QCOMPARE(sheet->dayRow()->dayText(), u"14 marzo 2025"_s);
        // Friday's breakfast is an empty string and hasBread is false, so both labels are dropped
        // rather than shown blank.
        QTRY_COMPARE(sheet->menuLabels(),
                     (QStringList{u"PRIMO"_s, u"SECONDO"_s, u"CONTORNO"_s, u"FRUTTA/DOLCE"_s}));
        // Saturday: no menu, and the button still books.
        step(sheet, 1);
        // Saturday 15 March is inside the plan's dates but has no weekday entry, so the sheet
        // shows its no-menu state.
        QTRY_VERIFY(sheet->isNoMenuShown());
        QCOMPARE(sheet->actionButton()->text(), u"PRENOTA PASTO"_s);
        QVERIFY(sheet->actionButton()->isEnabled());
    }

    // The four states of the button over the deadline rule (whose own table is in the models' tests).
    void buttonFollowsTheDeadline_data() {
        // The tenant's deadline value, with null for the default, sets the rule for each row.
        QTest::addColumn<QJsonValue>("deadline");
        // The time of day on Monday at which the clock is set.
        QTest::addColumn<QTime>("now");
        // Days from Monday to the day the sheet is stepped to before checking.
        QTest::addColumn<int>("dayOffset");
        // Whether a booking for that day is seeded.
        QTest::addColumn<bool>("booked");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("enabled");
        const QJsonValue none(QJsonValue::Null);
        // One second before 09:30 booking is still open.
        QTest::newRow("today before the deadline")
            << none << QTime(9, 29, 59) << 0 << false << u"PRENOTA PASTO"_s << true;
        QTest::newRow("today booked before the deadline")
            << none << QTime(9, 29) << 0 << true << u"ANNULLA PRENOTAZIONE"_s << true;
        // At 09:30 exactly a booking can no longer be cancelled: the deadline minute itself
        // already counts as past.
        QTest::newRow("today booked from the deadline minute")
            << none << QTime(9, 30) << 0 << true << u"PRENOTATO (NON ANNULLABILE)"_s << false;
        // Without a booking, the same minute closes the day, and the label names the deadline as
        // HH:mm.
        QTest::newRow("today not booked after the deadline")
            << none << QTime(9, 30) << 0 << false << u"CHIUSO (DOPO LE 09:30)"_s << false;
        // The school's own deadline replaces the default. It is stored with seconds and shown as
        // "08:45".
        QTest::newRow("school's own deadline") << QJsonValue(u"08:45:00"_s) << QTime(8, 50) << 0 << false
                                               << u"CHIUSO (DOPO LE 08:45)"_s << false;
        // A deadline written without leading zeros is still read: at 07:04 booking stays open.
        QTest::newRow("deadline written short")
            << QJsonValue(u"7:5"_s) << QTime(7, 4) << 0 << false << u"PRENOTA PASTO"_s << true;
        // Tomorrow's booking is still cancellable late in the evening, because the deadline
        // applies on the booked day itself.
        QTest::newRow("tomorrow, late in the evening")
            << none << QTime(23, 0) << 1 << true << u"ANNULLA PRENOTAZIONE"_s << true;
        // A day before today is outside the bookings list: the sheet reads it for itself.
        QTest::newRow("yesterday booked")
            << none << QTime(8, 0) << -1 << true << u"PRENOTATO (NON ANNULLABILE)"_s << false;
        // Yesterday without a booking shows the default deadline's closed label and cannot be
        // pressed.
        QTest::newRow("yesterday not booked")
            << none << QTime(8, 0) << -1 << false << u"CHIUSO (DOPO LE 09:30)"_s << false;
    }
    void buttonFollowsTheDeadline() {
        QFETCH(QJsonValue, deadline);
        QFETCH(QTime, now);
        QFETCH(int, dayOffset);
        QFETCH(bool, booked);
        QFETCH(QString, text);
        QFETCH(bool, enabled);
        // The deadline is patched for every row, even though init has already reset it to null.
        patchTenant(*m_server, m_school->schoolId, {{u"canteen_booking_deadline"_s, deadline}});
        if (booked)
            m_server->seed(u"lunch_bookings"_s,
                           QJsonArray{bookingRow(u"b1"_s, m_school->schoolId, m_school->anna,
                                                 monday.addDays(dayOffset))});
        Clock::setNow(QDateTime(monday, now));
        testsupport::ScreenHarness desk(*m_server, m_school->parent);
        CanteenBookingSheet* sheet = open(desk);
        // Waits for the tenant to load before stepping, so the button reflects the school's
        // deadline and not the default one.
        QTRY_VERIFY(!desk.container().read(currentSchoolTenantProvider).isLoading());
        // With an offset of 0 nothing is clicked, and the sheet stays on Monday.
        step(sheet, dayOffset);
        QTRY_COMPARE(sheet->actionButton()->text(), text);
        QCOMPARE(sheet->actionButton()->isEnabled(), enabled);
        // The title follows only whether the day shown is booked, whatever the button allows.
        QCOMPARE(sheet->titleText(), booked ? u"Pasto Prenotato!"_s : u"Menu Mensa"_s);
    }

    void bookCancelAndBookAgain() {
        Clock::setNow(QDateTime(monday, QTime(8, 0)));
        testsupport::ScreenHarness desk(*m_server, m_school->parent);
        CanteenBookingSheet* sheet = open(desk);
        QTRY_COMPARE(sheet->actionButton()->text(), u"PRENOTA PASTO"_s);

        // Book with a note: the id is the moment of confirmation, the note trimmed.
        LunchDialog* dialog = openDialog(desk, sheet);
        QCOMPARE(dialog->windowTitle(), u"Conferma Pasto"_s);
        QVERIFY(
            texts(dialog, u"lunchDialogTextLabel"_s).first().contains(u"solo entro le 09:30 del mattino"_s));
        dialog->notesEdit()->setPlainText(u"  Pasta in bianco  "_s);
        // The clock is frozen, so the milliseconds read before the click equal those the sheet
        // stamps at confirmation. A booking's id is that instant.
        const QString firstId = QString::number(Clock::now().toMSecsSinceEpoch());
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(sheet->titleText(), u"Pasto Prenotato!"_s);
        QTRY_VERIFY(!desk.window()->findChild<LunchDialog*>());
        QJsonArray rows = annasBookings();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first()[u"id"_s].toString(), firstId);
        // The note was typed with spaces on both sides and is stored trimmed.
        QCOMPARE(rows.first()[u"notes"_s].toString(), u"Pasta in bianco"_s);
        QCOMPARE(rows.first()[u"date"_s].toString(), u"2025-03-10"_s);
        QCOMPARE(sheet->actionButton()->text(), u"ANNULLA PRENOTAZIONE"_s);
        QVERIFY(desk.messages().isEmpty());

        // The other parent books the same day from another device: one row, with their id; without a
        // note of its own it leaves the stored one.
        LunchBooking again = canteen::newBooking(m_school->anna, monday, Clock::now().addSecs(30), {});
        // A second client, signed in as the same parent, stands for another device.
        auto phone = testsupport::clientFor(*m_server);
        testsupport::await(
            phone->auth().signInWithPassword(m_school->parent.email, m_school->parent.password));
        // The upsert meets the existing row for the same child and day, so the row count stays
        // one. The id becomes the new booking's id, and because this booking carries no note, the
        // stored note stays.
        testsupport::await(SupabaseDataService(*phone).upsertLunchBooking(m_school->schoolId, again));
        rows = annasBookings();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first()[u"id"_s].toString(), again.id);
        QCOMPARE(rows.first()[u"notes"_s].toString(), u"Pasta in bianco"_s);
        // Drops the sheet's cached bookings and waits for a fresh, fully loaded value, so the
        // cancellation below starts from the row with the new id.
        desk.container().invalidate(supabaseLunchBookingsProvider);
        QTRY_COMPARE(desk.container().read(supabaseLunchBookingsProvider).hasValue() &&
                         !desk.container().read(supabaseLunchBookingsProvider).isLoading(),
                     true);

        // "MANTIENI PASTO" keeps it; "ANNULLA PRENOTAZIONE" removes the row as it now is.
        dialog = openDialog(desk, sheet);
        // A booked day opens the dialog in cancel mode, with its own title and a keep button.
        QCOMPARE(dialog->windowTitle(), u"Annulla Pasto"_s);
        QCOMPARE(dialog->keepButton()->text(), u"MANTIENI PASTO"_s);
        // Keeping closes the dialog and writes nothing: the count stays one.
        QTest::mouseClick(dialog->keepButton(), Qt::LeftButton);
        QTRY_VERIFY(!desk.window()->findChild<LunchDialog*>());
        QCOMPARE(annasBookings().size(), 1);
        dialog = openDialog(desk, sheet);
        // Confirming in cancel mode deletes the row. The count of zero shows it removed the other
        // device's row, not the one first booked here.
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(sheet->actionButton()->text(), u"PRENOTA PASTO"_s);
        QCOMPARE(annasBookings().size(), 0);

        // Booking again later: one row, the new moment's id.
        Clock::advance(60'000);
        // A minute later, with the clock advanced by 60 000 ms, booking again makes a row whose id
        // is the new instant.
        dialog = openDialog(desk, sheet);
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(sheet->titleText(), u"Pasto Prenotato!"_s);
        rows = annasBookings();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first()[u"id"_s].toString(), QString::number(Clock::now().toMSecsSinceEpoch()));
        // No note was typed this time, so notes is stored as JSON null rather than as empty text.
        QCOMPARE(rows.first()[u"notes"_s], QJsonValue(QJsonValue::Null));
    }

    // The cancellation's buttons show their texts whole at every window size the app allows: the dialog
    // grows past its usual width rather than cut "ANNULLA PRENOTAZIONE".
    void cancelDialogButtonsWhole_data() {
        // Window sizes to try, each applied before the dialog opens.
        QTest::addColumn<QSize>("window");
        // The smallest size the app's placement allows.
        QTest::newRow("minimum") << WindowPlacement::minimumSize();
        // The default size the app picks for a 1280×900 screen.
        QTest::newRow("default") << WindowPlacement::defaultSize(QRect(0, 0, 1280, 900));
        QTest::newRow("1366x768") << QSize(1366, 768);
    }
    void cancelDialogButtonsWhole() {
        QFETCH(QSize, window);
        Clock::setNow(QDateTime(monday, QTime(8, 0)));
        // A booking for Monday makes the button offer cancellation, which is the dialog with the
        // longest button text.
        m_server->seed(u"lunch_bookings"_s,
                       QJsonArray{bookingRow(u"b_whole"_s, m_school->schoolId, m_school->anna, monday)});
        testsupport::ScreenHarness desk(*m_server, m_school->parent);
        CanteenBookingSheet* sheet = open(desk);
        desk.window()->resize(window);
        QTRY_COMPARE(sheet->actionButton()->text(), u"ANNULLA PRENOTAZIONE"_s);
        LunchDialog* dialog = openDialog(desk, sheet);
        QCOMPARE(dialog->windowTitle(), u"Annulla Pasto"_s);
        for (QPushButton* button :
             std::initializer_list<QPushButton*>{dialog->confirmButton(), dialog->keepButton()}) {
            // Waits until the layout has given the button a real width.
            QTRY_VERIFY(button->isVisible() && button->width() > 0);
            // A width below the size hint would mean the text is cut. The failure message names
            // the button.
            QVERIFY2(button->width() >= button->sizeHint().width(), qPrintable(button->text()));
            // The button's rectangle is mapped into the dialog's coordinates, so the next check
            // can test that the button lies wholly inside the dialog.
            const QRect shown(button->mapTo(dialog, QPoint()), button->size());
            QVERIFY2(dialog->rect().contains(shown), qPrintable(button->text()));
        }
        QCOMPARE(dialog->confirmButton()->text(), u"ANNULLA PRENOTAZIONE"_s);
    }

    // A double click on "PRENOTA PASTO" asks once, and one on "CONFERMA" books once: one request, one
    // row, no word of a booking made meanwhile.
    void doubleClicksBookOnce() {
        desktop_input::install();
        Clock::setNow(QDateTime(monday, QTime(8, 0)));
        testsupport::ScreenHarness desk(*m_server, m_school->parent);
        CanteenBookingSheet* sheet = open(desk);
        QTRY_COMPARE(sheet->actionButton()->text(), u"PRENOTA PASTO"_s);
        // Empties the request log, so the count below holds only the requests made by these
        // clicks.
        clearLog();
        testsupport::doubleClick(sheet->actionButton(), 80);
        LunchDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = desk.window()->findChild<LunchDialog*>()));
        // The first double click opened exactly one dialog.
        QCOMPARE(desk.window()->findChildren<LunchDialog*>().size(), 1);
        testsupport::doubleClick(dialog->confirmButton(), 80);
        QTRY_COMPARE(sheet->titleText(), u"Pasto Prenotato!"_s);
        QTRY_VERIFY(!desk.window()->findChild<LunchDialog*>());
        // Leaves time for any second POST to reach the server before the requests are counted.
        QTest::qWait(200);
        // Exactly one POST to lunch_bookings, although the confirm button was clicked twice.
        QCOMPARE(requests(u"POST"_s, u"lunch_bookings"_s), 1);
        QCOMPARE(annasBookings().size(), 1);
        QVERIFY(desk.messages().isEmpty());
    }

    // Maria books the day with a note for the kitchen while Luca's sheet still offers "PRENOTA PASTO":
    // his "CONFERMA" reads the day again, writes nothing, tells him the day is booked and shows it
    // booked; her booking and note stay as she left them.
    void secondParentIsToldTheDayIsBooked() {
        Clock::setNow(QDateTime(monday, QTime(8, 0)));
        const testsupport::SeededUser luca =
            m_server->createUser(m_school->schoolId, u"PARENT"_s, u"luca@rossi.it"_s);
        const QString elisa = u"child_elisa_booking"_s;
        // Elisa lists both parents as guardians, so Luca may read and book her days although the
        // seeded parent is her parent_id.
        m_server->seed(u"children"_s, QJsonArray{QJsonObject{
                                          {u"id"_s, elisa},
                                          {u"school_id"_s, m_school->schoolId},
                                          {u"parent_id"_s, m_school->parent.id},
                                          {u"first_name"_s, u"Elisa"_s},
                                          {u"last_name"_s, u"Rossi"_s},
                                          {u"guardian_ids"_s, QJsonArray{m_school->parent.id, luca.id}}}});
        testsupport::ScreenHarness desk(*m_server, luca);
        auto* sheet =
            openOver<CanteenBookingSheet>(desk, child(elisa, m_school->parent.id, u"Elisa"_s), false);
        // Luca's sheet has loaded the day as free before Maria books, so what it shows is now out
        // of date.
        QTRY_COMPARE(sheet->actionButton()->text(), u"PRENOTA PASTO"_s);

        auto maria = testsupport::clientFor(*m_server, m_school->parent);
        // Maria's booking carries a kitchen note, so the checks can tell whether Luca's confirm
        // overwrote it.
        const LunchBooking hers = canteen::newBooking(elisa, monday, Clock::now(),
                                                      u"Pasta in bianco, niente pomodoro (allergia)"_s);
        testsupport::await(SupabaseDataService(*maria).upsertLunchBooking(m_school->schoolId, hers));

        // Moving the clock 20 s on gives Luca's confirm a different instant from hers. An id equal
        // to hers below therefore proves nothing of his was written.
        Clock::advance(20'000);
        LunchDialog* dialog = openDialog(desk, sheet);
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        // The only message is the sheet's booked-meanwhile text, and no generic error appears.
        QTRY_COMPARE(desk.messages(), QStringList{CanteenBookingSheet::bookedMeanwhileText()});
        QTRY_VERIFY(!desk.window()->findChild<LunchDialog*>());
        // After the re-read the sheet shows the day as booked, offering cancellation.
        QTRY_COMPARE(sheet->actionButton()->text(), u"ANNULLA PRENOTAZIONE"_s);
        const QJsonArray rows = m_server->rows(u"lunch_bookings"_s, u"child_id=eq."_s + elisa);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first()[u"id"_s].toString(), hers.id);
        QCOMPARE(rows.first()[u"notes"_s].toString(), *hers.notes);
    }

    // A refused booking leaves the dialog open, with the note, for another try.
    void refusedBookingKeepsTheDialog() {
        Clock::setNow(QDateTime(monday, QTime(8, 0)));
        // Bruno is not this parent's child: the backend refuses the row.
        testsupport::ScreenHarness desk(*m_server, m_school->parent);
        // Bruno's parent is a different seeded parent, so the server refuses the row this parent
        // tries to write.
        auto* sheet = openOver<CanteenBookingSheet>(
            desk, child(m_school->bruno, m_school->parentWithoutClass.id, u"Bruno"_s), false);
        QTRY_COMPARE(sheet->actionButton()->text(), u"PRENOTA PASTO"_s);
        LunchDialog* dialog = openDialog(desk, sheet);
        dialog->notesEdit()->setPlainText(u"Senza glutine"_s);
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        // Waits for any message, since only the refusal matters here, not its wording.
        QTRY_VERIFY(!desk.messages().isEmpty());
        QVERIFY(!dialog->isBusy());
        QVERIFY(dialog->confirmButton()->isEnabled());
        // The typed note survives the refusal, ready for another try.
        QCOMPARE(dialog->notesEdit()->toPlainText(), u"Senza glutine"_s);
        QCOMPARE(m_server->rows(u"lunch_bookings"_s, u"child_id=eq."_s + m_school->bruno).size(), 0);
        // No booking exists, so the title stays that of an unbooked day.
        QCOMPARE(sheet->titleText(), u"Menu Mensa"_s);
    }

    // Opened before the deadline, confirmed after it: nothing is written, and the parent is told why.
    void deadlinePassesWhileTheDialogIsOpen_data() {
        // Whether the dialog is a booking (false) or a cancellation of a seeded row (true).
        QTest::addColumn<bool>("booked");
        QTest::newRow("booking") << false;
        QTest::newRow("cancellation") << true;
    }
    void deadlinePassesWhileTheDialogIsOpen() {
        QFETCH(bool, booked);
        if (booked)
            m_server->seed(u"lunch_bookings"_s,
                           QJsonArray{bookingRow(u"b1"_s, m_school->schoolId, m_school->anna, monday)});
        // One minute before the default 09:30, so the button is active in either case.
        Clock::setNow(QDateTime(monday, QTime(9, 29)));
        testsupport::ScreenHarness desk(*m_server, m_school->parent);
        CanteenBookingSheet* sheet = open(desk);
        QTRY_COMPARE(sheet->actionButton()->text(), booked ? u"ANNULLA PRENOTAZIONE"_s : u"PRENOTA PASTO"_s);
        LunchDialog* dialog = openDialog(desk, sheet);
        // The clock moves past the deadline while the dialog is open. The check at confirmation
        // uses the current clock, not the clock at opening.
        Clock::setNow(QDateTime(monday, QTime(9, 31)));
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(!desk.window()->findChild<LunchDialog*>());
        // The text comes from a default-constructed deadline, matching the null deadline that init
        // writes.
        QTRY_COMPARE(desk.messages(), QStringList{LunchDialog::deadlinePassedText(BookingDeadline{})});
        QCOMPARE(annasBookings().size(), booked ? 1 : 0);
        // The seeded row is kept with its own id.
        if (booked) QCOMPARE(annasBookings().first()[u"id"_s].toString(), u"b1"_s);
    }

    // The server holds the parent to the deadline by its own clock: a write it refuses as late is said in
    // Italian, and nothing is written.
    void serverRefusesALateBooking() {
        Clock::setNow(QDateTime(monday, QTime(9, 0)));
        testsupport::ScreenHarness desk(*m_server, m_school->parent);
        CanteenBookingSheet* sheet = open(desk);
        QTRY_COMPARE(sheet->actionButton()->text(), u"PRENOTA PASTO"_s);
        LunchDialog* dialog = openDialog(desk, sheet);
        // Only the server's clock jumps to 09:45. The client still believes it is 09:00, so its
        // own deadline check passes and the refusal can only come from the server.
        server::setWallClock([] { return testsupport::atTheSchool(QDateTime(monday, QTime(9, 45))); });
        // The guard sets the server's clock back to following the test clock when the function
        // leaves, including by an early return from a failed check, so later tests are not held to
        // 09:45.
        const auto restore =
            qScopeGuard([] { server::setWallClock([] { return testsupport::atTheSchool(Clock::now()); }); });
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        // The server's refusal is shown as this Italian sentence, not as a raw error.
        QTRY_COMPARE(
            desk.messages(),
            QStringList{u"Il termine per prenotare o annullare il pasto di questo giorno è passato."_s});
        QVERIFY(!dialog->isBusy());
        QCOMPARE(annasBookings().size(), 0);
    }

    // A refused read of the menu plans, of the bookings or of a day of its own shows an error card with its
    // retry: no menu, no "Nessun menu…", and no button that could book a day already booked. The retry
    // once the refusal ends shows the day.
    void refusedReadIsAnError_data() {
        // The path ending to refuse, the day to step to, and the button text expected after the
        // retry.
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("dayOffset");
        QTest::addColumn<QString>("text");
        QTest::newRow("menu") << u"/canteen_menu_plans"_s << 0 << u"ANNULLA PRENOTAZIONE"_s;
        QTest::newRow("prenotazioni") << u"/lunch_bookings"_s << 0 << u"ANNULLA PRENOTAZIONE"_s;
        // Sunday 9 March comes before the plan starts, so after the retry only the booking decides
        // the button and no menu is shown.
        QTest::newRow("giorno passato") << u"/lunch_bookings"_s << -1 << u"PRENOTATO (NON ANNULLABILE)"_s;
    }
    void refusedReadIsAnError() {
        QFETCH(QString, table);
        QFETCH(int, dayOffset);
        QFETCH(QString, text);
        Clock::setNow(QDateTime(monday, QTime(8, 0)));
        // The seeded booking makes the retried button show the booked state for that day.
        m_server->seed(u"lunch_bookings"_s,
                       QJsonArray{bookingRow(u"b_refused"_s, m_school->schoolId, m_school->anna,
                                             monday.addDays(dayOffset))});
        // The lists are read first; a day of its own is refused once they are shown.
        auto refusing = std::make_shared<bool>(dayOffset == 0);
        testsupport::RefusingFront front(*m_server, [refusing, table](const server::HttpExchange& e) {
            // Only GET requests whose path ends with the chosen table are refused, so writes and
            // other reads pass.
            return *refusing && e.method == "GET" && e.path.endsWith(table);
        });
        // The harness uses the front's client, so every request goes through the predicate.
        testsupport::ScreenHarness desk(front.client(m_school->parent));
        CanteenBookingSheet* sheet = open(desk);
        if (dayOffset != 0) {
            QTRY_VERIFY(sheet->actionButton()->isVisible());
            *refusing = true;
            step(sheet, dayOffset);
        }
        SchoolErrorWidget* error = nullptr;
        // The body's view is replaced by the error card. Polling waits for the failed load to
        // land.
        QTRY_VERIFY((error = qobject_cast<SchoolErrorWidget*>(sheet->body()->view())));
        // The action button is hidden, so a day whose booking could not be read cannot be booked
        // twice.
        QVERIFY(!sheet->actionButton()->isVisible());
        QVERIFY(!sheet->isNoMenuShown());
        QVERIFY(sheet->menuLabels().isEmpty());
        QCOMPARE(sheet->titleText(), u"Menu Mensa"_s);
        *refusing = false;
        error->retryButton()->click();
        QTRY_COMPARE(sheet->actionButton()->text(), text);
        QVERIFY(sheet->actionButton()->isVisible());
        // Monday shows its six menu lines again. Sunday has no plan, so it shows none.
        QCOMPARE(sheet->menuLabels().size(), dayOffset == 0 ? 6 : 0);
    }
};

PIMBROOK_TEST_CLASS(CanteenSheetTest)
#include "test_canteen_sheet.moc"
