// The menu plans page against the in-process server: the plans with their state, a new plan whose
// Monday reaches the parents' canteen sheet, the editor's dates and refusals, an edit that keeps the id
// and replaces the week, and a deletion.

#include "canteen_fixture.h"
#include "screens/admin/admin_canteen_menus_screen.h"
#include "screens/admin/admin_canteen_screen.h"
#include "screens/admin/menu_plan_bottom_sheet.h"
#include "screens/parent/canteen_booking_sheet.h"
#include "settle.h"
#include "test_registry.h"
#include "utils/clock.h"
#include "utils/run_detached.h"
#include "widgets/async_body.h"
#include "widgets/empty_state.h"
#include "widgets/floating_action_button.h"
#include "widgets/list_tile.h"
#include "widgets/modal_overlay.h"
#include "widgets/progress_button.h"
#include "widgets/status_chip.h"
#include "widgets/text_field.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QPushButton>

using namespace canteentest;

namespace {

const QStringList dishKeys{u"breakfast"_s, u"firstCourse"_s, u"secondCourse"_s, u"sideDish"_s,
                           u"fruitOrDessert"_s};

// Builds one weekday of a stored weekly_schedule: an empty breakfast, the given first course, a
// fixed second course, side dish and fruit, and the bread flag, which defaults to false.
QJsonObject day(const QString& first, bool bread = false) {
    return {{u"breakfast"_s, QString()},  {u"firstCourse"_s, first}, {u"secondCourse"_s, u"Platessa"_s},
            {u"sideDish"_s, u"Carote"_s}, {u"hasBread"_s, bread},    {u"fruitOrDessert"_s, u"Mela"_s}};
}

} // namespace

// Each test drives the admin menu plans page through a ScreenHarness on the shared in-process
// server, then reads what was stored with rowsOf on canteen_menu_plans instead of trusting the
// page.
class AdminCanteenMenusTest : public CanteenScreenTest {
    Q_OBJECT

    AdminCanteenMenusScreen* open(testsupport::ScreenHarness& desk) {
        auto* page = desk.show<AdminCanteenMenusScreen>();
        // On failure QTRY_VERIFY returns from the function it is in, which only compiles in a void
        // function, hence the lambda. Both data and empty count as loaded, because some tests
        // start with no plans.
        [&] {
            QTRY_VERIFY(page->body()->state() == AsyncBody::State::data ||
                        page->body()->state() == AsyncBody::State::empty);
        }();
        return page;
    }
    // Only tiles named menuPlanCard count, in child order. badgesAndEdit compares that order
    // against latest-start-first and picks card 1 by position.
    QList<ListTile*> cards(AdminCanteenMenusScreen* page) {
        return page->body()->findChildren<ListTile*>(u"menuPlanCard"_s);
    }
    // Clicks the page's new-plan button and returns the sheet that ends up on top. Callers check
    // the result with QVERIFY.
    MenuPlanBottomSheet* openNew(testsupport::ScreenHarness& desk, AdminCanteenMenusScreen* page) {
        QTest::mouseClick(page->newPlanButton(), Qt::LeftButton);
        return onTop<MenuPlanBottomSheet>(desk);
    }
    // Picks `date` in the sheet's date picker for the start or the end.
    void pick(testsupport::ScreenHarness& desk, MenuPlanBottomSheet* sheet, bool start, QDate date) {
        // runDetached starts the sheet's pickDate without the test waiting for it, so the test can
        // drive the picker dialog that it opens.
        runDetached(sheet, sheet->pickDate(start));
        ModalOverlay* picker = nullptr;
        QTRY_VERIFY((picker = AppUI::topmostOverlay(desk.window())) &&
                    picker->findChild<QWidget*>(u"datePickerDialog"_s));
        auto* calendar = picker->findChild<QCalendarWidget*>(u"pickerCalendar"_s);
        // The picker spans from 365 days before to 730 days after the clock's Monday, so any date
        // the tests pick lies inside it.
        QCOMPARE(calendar->minimumDate(), monday.addDays(-365));
        QCOMPARE(calendar->maximumDate(), monday.addDays(730));
        calendar->setSelectedDate(date);
        QTest::mouseClick(picker->findChild<QPushButton*>(u"pickerOkButton"_s), Qt::LeftButton);
        // Waits for the picker to close and for this same sheet to be the top overlay again. Only
        // then does it check that the chosen field shows the date as dd/MM/yyyy.
        QTRY_COMPARE(AppUI::topmostOverlay(desk.window())->findChild<MenuPlanBottomSheet*>(), sheet);
        QTRY_COMPARE((start ? sheet->startField() : sheet->endField())->text(),
                     date.toString(u"dd/MM/yyyy"_s));
    }
    // Stored plans come straight from the server, oldest valid_from first, not from what the page
    // shows.
    QJsonArray plans() { return rowsOf(u"canteen_menu_plans"_s, u"order=valid_from"_s); }

private Q_SLOTS:
    void initTestCase() { startServer(); }
    // Every test starts with an empty plans table and the clock at 08:00 on the fixture's Monday.
    // The expected dates below take that Monday as 10/03/2025.
    void init() {
        clear(u"canteen_menu_plans"_s);
        Clock::setNow(QDateTime(monday, QTime(8, 0)));
    }
    // Resets the clock so the fixed time set in init does not outlive the test.
    void cleanup() { Clock::reset(); }

    // From the canteen page's "Gestisci Menu" to a saved plan whose Monday dish the parents' sheet shows.
    void savedPlanReachesTheParentsSheet() {
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* canteen = desk.show<AdminCanteenScreen>();
        QTest::mouseClick(canteen->manageMenusButton(), Qt::LeftButton);
        AdminCanteenMenusScreen* page = nullptr;
        QTRY_VERIFY((page = desk.page<AdminCanteenMenusScreen>()));
        // With no plans the body must settle on the empty state titled "Nessun Piano Menu", not on
        // a list.
        QTRY_COMPARE(page->body()->state(), AsyncBody::State::empty);
        auto* empty = page->body()->findChild<EmptyState*>();
        QVERIFY(empty);
        QCOMPARE(empty->title(), u"Nessun Piano Menu"_s);

        MenuPlanBottomSheet* sheet = openNew(desk, page);
        QVERIFY(sheet);
        // The new sheet starts on today's Monday and, as asserted, ends 25 days later on
        // 04/04/2025, the Friday of the fourth week.
        QCOMPARE(sheet->startField()->text(), u"10/03/2025"_s);
        QCOMPARE(sheet->endField()->text(), u"04/04/2025"_s);
        // The first course is padded on both sides; the Risotto check below expects it trimmed
        // when stored.
        sheet->dishField(0, u"firstCourse"_s)->setText(u"  Risotto alla zucca "_s);
        sheet->breadBox(1)->setChecked(true);                  // Tuesday: bread alone
        sheet->dishField(2, u"sideDish"_s)->setText(u"   "_s); // Wednesday: blanks only
        // Saving must show the success message, and only then does the sheet leave the window.
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(desk.messages().contains(u"Piano menu salvato con successo!"_s));
        QTRY_VERIFY(!desk.window()->findChild<MenuPlanBottomSheet*>());

        QCOMPARE(plans().size(), 1);
        const QJsonObject row = plans().first().toObject();
        QCOMPARE(row[u"valid_from"_s].toString(), u"2025-03-10"_s);
        QCOMPARE(row[u"valid_until"_s].toString(), u"2025-04-04"_s);
        const QJsonObject week = row[u"weekly_schedule"_s].toObject();
        // Only weekdays "1" and "2" are stored. Tuesday keeps just the bread flag, with an empty
        // first course. Wednesday's whitespace-only field and the untouched days are dropped.
        // Stored keys are 1-based, while the sheet's day indices start at 0.
        QCOMPARE(week.keys(), (QStringList{u"1"_s, u"2"_s}));
        QCOMPARE(week[u"1"_s].toObject()[u"firstCourse"_s].toString(), u"Risotto alla zucca"_s);
        QCOMPARE(week[u"2"_s].toObject()[u"hasBread"_s].toBool(), true);
        QCOMPARE(week[u"2"_s].toObject()[u"firstCourse"_s].toString(), QString());
        QTRY_COMPARE(cards(page).size(), 1);
        QCOMPARE(cards(page).first()->title(), u"Piano: 10/03/2025 - 04/04/2025"_s);
        // The single plan covers today, so its card is badged ATTIVO.
        QCOMPARE(cards(page).first()->findChild<StatusChip*>()->text(), u"ATTIVO"_s);

        // A second harness signs in as the parent and looks at the same server from the family
        // side.
        testsupport::ScreenHarness family(*m_server, m_school->parent);
        family.open({}, u"/home"_s, {u"/home"_s});
        QWidget* home = family.page<QWidget>();
        // The child passed to the booking sheet has only its id and parent id set. The sheet is
        // opened detached, and onTop waits for it.
        ChildProfile anna;
        anna.id = m_school->anna;
        anna.parentId = m_school->parent.id;
        runDetached(home, openSheet<CanteenBookingSheet>(home, family.context(), anna, false));
        CanteenBookingSheet* canteenSheet = onTop<CanteenBookingSheet>(family);
        QVERIFY(canteenSheet);
        // The parent's sheet loads the menu asynchronously, hence the QTRY. It must list the
        // trimmed Monday dish.
        QTRY_VERIFY(canteenSheet->menuDishes().contains(u"Risotto alla zucca"_s));
    }

    // Nothing typed, or an end before the start: refused before any write, the sheet stays.
    void editorRefusals() {
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        AdminCanteenMenusScreen* page = open(desk);
        MenuPlanBottomSheet* sheet = openNew(desk, page);
        QVERIFY(sheet);
        // Index 3 is Thursday. A whitespace-only breakfast counts as nothing typed, so the save is
        // refused with the at-least-one-dish message.
        sheet->dishField(3, u"breakfast"_s)->setText(u"  "_s);
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(desk.messages().contains(u"Inserisci almeno una pietanza per un giorno."_s));

        // A start after the end moves the end a week past it; one before it leaves the end alone.
        pick(desk, sheet, true, QDate(2025, 4, 14));
        // The end was 04/04, so a start of 14/04 moves it to 21/04, seven days after the new
        // start.
        QCOMPARE(sheet->endField()->text(), u"21/04/2025"_s);
        // 07/04 comes before the current end of 21/04, so only the start changes.
        pick(desk, sheet, true, QDate(2025, 4, 7));
        QCOMPARE(sheet->startField()->text(), u"07/04/2025"_s);
        QCOMPARE(sheet->endField()->text(), u"21/04/2025"_s);
        // An end before the start is taken, and refused on save.
        pick(desk, sheet, false, QDate(2025, 4, 1));
        QCOMPARE(sheet->endField()->text(), u"01/04/2025"_s);
        // A dish is typed so that the date order is the only thing left to refuse.
        sheet->dishField(0, u"firstCourse"_s)->setText(u"Pasta"_s);
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(
            desk.messages().contains(u"La data di fine non può essere precedente alla data di inizio."_s));
        // Pending work is settled before the table is read, so a late write would still be
        // counted. None may exist, and the sheet must still be open.
        testsupport::settle(*m_server);
        QCOMPARE(plans().size(), 0);
        QVERIFY(desk.window()->findChild<MenuPlanBottomSheet*>());
    }

    // The badges by date, and an edit that keeps the plan's id and replaces its week as a whole.
    void badgesAndEdit() {
        // Keys "1" to "5", first courses "Primo 1" to "Primo 5", and bread on Monday only.
        QJsonObject fullWeek;
        for (int weekday = 1; weekday <= 5; ++weekday)
            fullWeek.insert(QString::number(weekday), day(u"Primo %1"_s.arg(weekday), weekday == 1));
        // Seeded out of display order: a plan eight to twelve days ahead, one from tomorrow to
        // Friday, and one in September 2024.
        m_server->seed(u"canteen_menu_plans"_s,
                       QJsonArray{planRow(u"p_future"_s, monday.addDays(8), monday.addDays(12)),
                                  planRow(u"p_now"_s, monday.addDays(1), monday.addDays(4), fullWeek),
                                  planRow(u"p_past"_s, QDate(2024, 9, 2), QDate(2024, 9, 6))});
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        AdminCanteenMenusScreen* page = open(desk);
        QTRY_COMPARE(cards(page).size(), 3);
        QStringList badges;
        for (ListTile* card : cards(page))
            badges.append(card->findChild<StatusChip*>()->text());
        // Latest start first; the plan starting tomorrow is active from today's first moment.
        QCOMPARE(badges, (QStringList{u"FUTURO"_s, u"ATTIVO"_s, u"SCADUTO"_s}));

        // Given the order just checked, card 1 is p_now. Its edit button opens the sheet filled
        // from the stored week.
        cards(page).at(1)->findChild<QPushButton*>(u"editPlanButton"_s)->click();
        auto* sheet = onTop<MenuPlanBottomSheet>(desk);
        QVERIFY(sheet);
        // p_now starts the day after the Monday, so 11/03/2025. Index 2 is weekday "3", hence
        // "Primo 3". Monday's bread box is checked because day() set bread for weekday 1 only.
        QCOMPARE(sheet->startField()->text(), u"11/03/2025"_s);
        QCOMPARE(sheet->dishField(2, u"firstCourse"_s)->text(), u"Primo 3"_s);
        QVERIFY(sheet->breadBox(0)->isChecked());
        // Empties every dish of Tuesday to Friday (indices 1 to 4). Their bread boxes were never
        // checked, so those days end up with nothing.
        for (int weekday = 1; weekday < 5; ++weekday)
            for (const QString& key : dishKeys)
                sheet->dishField(weekday, key)->setText(QString());
        // Monday's first course changes, and its bread box stays checked.
        sheet->dishField(0, u"firstCourse"_s)->setText(u"Lasagne"_s);
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(desk.messages().contains(u"Piano menu salvato con successo!"_s));

        // The row is still found under id p_now. Its week is Monday alone, with the new dish and
        // the kept bread flag, so the save replaced the whole weekly_schedule instead of merging
        // into the old five days.
        const QJsonArray stored = rowsOf(u"canteen_menu_plans"_s, u"id=eq.p_now"_s);
        QCOMPARE(stored.size(), 1);
        const QJsonObject week = stored.first()[u"weekly_schedule"_s].toObject();
        QCOMPARE(week.keys(), QStringList{u"1"_s});
        QCOMPARE(week[u"1"_s].toObject()[u"firstCourse"_s].toString(), u"Lasagne"_s);
        QCOMPARE(week[u"1"_s].toObject()[u"hasBread"_s].toBool(), true);
        // Still three plans: the edit updated a row and added none.
        QCOMPARE(plans().size(), 3);
    }

    void deletionAsksFirst() {
        // A single plan running Monday to Friday of the current week.
        m_server->seed(u"canteen_menu_plans"_s, QJsonArray{planRow(u"p_now"_s, monday, monday.addDays(4))});
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        AdminCanteenMenusScreen* page = open(desk);
        QTRY_COMPARE(cards(page).size(), 1);
        cards(page).first()->findChild<QPushButton*>(u"deletePlanButton"_s)->click();
        ModalOverlay* dialog = nullptr;
        QTRY_VERIFY((dialog = AppUI::topmostOverlay(desk.window())));
        QPushButton* confirm = nullptr;
        // The confirm button is found by its text. If several buttons matched, the last one would
        // win.
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->text() == u"Elimina"_s) confirm = button;
        QVERIFY(confirm);
        confirm->click();
        QTRY_VERIFY(desk.messages().contains(u"Piano eliminato"_s));
        // The row is already gone when the message shows, and the page falls back to its empty
        // state.
        QCOMPARE(plans().size(), 0);
        QTRY_COMPARE(page->body()->state(), AsyncBody::State::empty);
    }
};

PIMBROOK_TEST_CLASS(AdminCanteenMenusTest)
#include "test_admin_canteen_menus.moc"
