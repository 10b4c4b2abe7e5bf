// The administrator's canteen page against the in-process server: the day's meals by class with the
// kitchen's notes, an earlier day read for itself and again on refresh, the two banners, the extra meal
// (which never overwrites a parent's booking) and the booking deadline that the parents' sheet obeys.

#include "canteen_fixture.h"
#include "frozen_front.h"
#include "people_fixture.h"
#include "screens/admin/admin_canteen_screen.h"
#include "screens/admin/canteen_day_summary.h"
#include "screens/admin/canteen_settings_dialog.h"
#include "screens/admin/extra_meal_sheet.h"
#include "screens/parent/canteen_booking_sheet.h"
#include "services/providers/canteen_providers.h"
#include "services/providers/providers.h"
#include "settle.h"
#include "test_registry.h"
#include "utils/clock.h"
#include "utils/run_detached.h"
#include "widgets/async_body.h"
#include "widgets/day_switch_row.h"
#include "widgets/error_handler.h"
#include "widgets/expansion_card.h"
#include "widgets/list_tile.h"
#include "widgets/menu_button.h"
#include "widgets/modal_overlay.h"
#include "widgets/status_chip.h"
#include "widgets/text_field.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>
#include <QUuid>

using namespace canteentest;

class AdminCanteenTest : public CanteenScreenTest {
    Q_OBJECT

    AdminCanteenScreen* open(testsupport::ScreenHarness& desk) {
        auto* page = desk.show<AdminCanteenScreen>();
        [&] { QTRY_VERIFY(page->summary()); }();
        return page;
    }
    void step(AdminCanteenScreen* page, int days) {
        QToolButton* button = days < 0 ? page->dayRow()->previousButton() : page->dayRow()->nextButton();
        for (int i = 0; i < qAbs(days); ++i)
            QTest::mouseClick(button, Qt::LeftButton);
    }
    QString total(AdminCanteenScreen* page) {
        return page->summary() ? page->summary()->totalText() : QString();
    }
    // The page opened, once it shows `meals` as the day's total (null if it never does).
    CanteenDaySummary* openShowing(testsupport::ScreenHarness& desk, const QString& meals) {
        AdminCanteenScreen* page = open(desk);
        const bool shown = page && QTest::qWaitFor([&] { return total(page) == meals; }, 10000);
        return shown ? page->summary() : nullptr;
    }
    ExtraMealSheet* openExtraMeal(testsupport::ScreenHarness& desk, AdminCanteenScreen* page) {
        QTest::mouseClick(page->summary()->extraMealButton(), Qt::LeftButton);
        return onTop<ExtraMealSheet>(desk);
    }
    QJsonArray mealEntries(const QString& child) {
        return rowsOf(u"daily_events"_s, u"child_id=eq."_s + child + u"&type=eq.meal"_s);
    }

    // `count` booked children on Monday named "Bimbo N00"…, the first `inA` in class A and the others in
    // B, the last with the note "Senza uova"; dropped again when the guard goes.
    auto seedBookedChildren(int count, int inA) {
        QJsonArray children;
        QJsonArray bookings;
        for (int i = 0; i < count; ++i) {
            const QString id = u"many_%1"_s.arg(i, 4, 10, QChar(u'0'));
            children.append(admintest::kidRow(id, schoolId(), m_school->parent.id,
                                              i < inA ? m_school->classA : m_school->classB, u"Bimbo"_s,
                                              u"N%1"_s.arg(i, 2, 10, QChar(u'0'))));
            bookings.append(
                bookingRow(u"bk_"_s + id, id, monday, i == count - 1 ? u"Senza uova"_s : QString()));
        }
        m_server->seed(u"children"_s, children);
        m_server->seed(u"lunch_bookings"_s, bookings);
        return qScopeGuard([this] {
            const QByteArray key = m_server->serviceKey().toUtf8();
            m_server->send("DELETE", u"/rest/v1/children?id=like.many_*"_s,
                           {{"apikey", key}, {"authorization", "Bearer " + key}});
        });
    }
    QScrollArea* scrollAreaOf(QWidget* widget) {
        for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(up)) return area;
        return nullptr;
    }

private Q_SLOTS:
    void initTestCase() { startServer(); }
    void init() {
        resetSchool();
        clear(u"lunch_bookings"_s);
        clear(u"canteen_menu_plans"_s);
        clear(u"daily_events"_s);
        Clock::setNow(QDateTime(monday, QTime(8, 15)));
    }
    void cleanup() { Clock::reset(); }

    // Anna's meal under her class with her note; Bruno (no class) and a child the school no longer lists
    // counted, the first as unassigned, the second in the total only; the next day's booking not counted.
    void mealsToPrepareByClass() {
        m_server->seed(u"lunch_bookings"_s,
                       QJsonArray{bookingRow(u"b1"_s, m_school->anna, monday, u"Senza glutine"_s),
                                  bookingRow(u"b2"_s, m_school->bruno, monday),
                                  bookingRow(u"b3"_s, u"child_gone"_s, monday),
                                  bookingRow(u"b4"_s, m_school->anna, monday.addDays(1))});
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        AdminCanteenScreen* page = open(desk);
        QCOMPARE(page->dayRow()->dayText(), u"10 marzo 2025"_s);
        QTRY_COMPARE(total(page), u"3"_s);
        CanteenDaySummary* summary = page->summary();
        QCOMPARE(summary->classTitles(), QStringList{u"Sezione A"_s});
        QCOMPARE(summary->childrenOf(u"Sezione A"_s), QStringList{u"Anna Rossi"_s});
        QCOMPARE(summary->notesOf(u"Sezione A"_s), QStringList{u"Senza glutine"_s});
        QCOMPARE(summary->withoutClassShown(), std::optional(1));
        QVERIFY(!summary->isNothingBookedShown());

        step(page, 1);
        QCOMPARE(page->dayRow()->dayText(), u"11 marzo 2025"_s);
        QTRY_COMPARE(total(page), u"1"_s);
        QCOMPARE(page->summary()->notesOf(u"Sezione A"_s), QStringList{});
        QCOMPARE(page->summary()->withoutClassShown(), std::nullopt);
        step(page, 1);
        QTRY_COMPARE(total(page), u"0"_s);
        QVERIFY(page->summary()->isNothingBookedShown());
        QVERIFY(page->summary()->classTitles().isEmpty());
    }

    // A day of many meals: the rows of the first cards are there at once; a card far below makes its
    // own, notes included, when the page scrolls to it.
    void cardFarBelowMakesItsRowsInView() {
        const auto forget = seedBookedChildren(50, 45);
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        CanteenDaySummary* summary = openShowing(desk, u"50"_s);
        QVERIFY(summary);
        QCOMPARE(summary->classTitles(), (QStringList{u"Sezione A"_s, u"Sezione B"_s}));
        QVERIFY(!summary->childrenOf(u"Sezione A"_s).isEmpty());
        QTest::qWait(50);
        QVERIFY(summary->childrenOf(u"Sezione B"_s).isEmpty());

        QScrollArea* area = scrollAreaOf(summary);
        QVERIFY(area);
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        QTRY_COMPARE(
            summary->childrenOf(u"Sezione B"_s),
            (QStringList{u"Bimbo N45"_s, u"Bimbo N46"_s, u"Bimbo N47"_s, u"Bimbo N48"_s, u"Bimbo N49"_s}));
        QCOMPARE(summary->notesOf(u"Sezione B"_s), QStringList{u"Senza uova"_s});
    }

    // 500 families' thousand meals on one day: the page shows the total at once and makes the rows of
    // about its first screens only (the figure printed is the time from opening to the total shown).
    void aThousandMealsShowQuickly() {
        const auto forget = seedBookedChildren(1000, 500);
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        QElapsedTimer clock;
        clock.start();
        CanteenDaySummary* summary = openShowing(desk, u"1000"_s);
        QVERIFY(summary);
        const qint64 shown = clock.elapsed();
        testsupport::settle(*m_server);
        const qsizetype made = summary->findChildren<ListTile*>(u"bookedChildRow"_s).size();
        qInfo("a thousand meals: %lld ms to the total, %lld rows made", shown, qlonglong(made));
        QVERIFY(made > 0);
        QVERIFY(made <= 200);
    }

    // Another reading of the day keeps the page as it is: the cards and rows of what did not change (the
    // same widgets), the scroll position and the focused button; only the new meal is added.
    void reloadKeepsRowsScrollAndFocus() {
        const auto forget = seedBookedChildren(60, 60);
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        CanteenDaySummary* summary = openShowing(desk, u"60"_s);
        QVERIFY(summary);
        auto* page = desk.page<AdminCanteenScreen>();
        QScrollArea* area = scrollAreaOf(summary);
        QVERIFY(area);
        QTRY_VERIFY(area->verticalScrollBar()->maximum() > 300);
        area->verticalScrollBar()->setValue(300);
        summary->extraMealButton()->setFocus();
        QTRY_VERIFY(summary->extraMealButton()->hasFocus());
        const QPointer<ListTile> first = summary->findChildren<ListTile*>(u"bookedChildRow"_s).first();
        QCOMPARE(first->title(), u"Bimbo N00"_s);
        const QPointer<QWidget> card = summary->findChild<QWidget*>(u"classMealsCard"_s);

        m_server->seed(u"lunch_bookings"_s, QJsonArray{bookingRow(u"b_anna"_s, m_school->anna, monday)});
        desk.container().invalidate(supabaseLunchBookingsProvider);
        QTRY_COMPARE(total(page), u"61"_s);
        QCOMPARE(page->summary(), summary);
        QVERIFY(first && card);
        QCOMPARE(summary->childrenOf(u"Sezione A"_s).first(), u"Bimbo N00"_s);
        QCOMPARE(card->findChild<StatusChip*>(u"classMealsCount"_s)->text(), u"61"_s);
        QCOMPARE(area->verticalScrollBar()->value(), 300);
        QVERIFY(summary->extraMealButton()->hasFocus());
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        QTRY_VERIFY(summary->childrenOf(u"Sezione A"_s).contains(u"Anna Rossi"_s));
    }

    // The school's list starts today: last Friday is read when the page steps back to it, and read again
    // when the list reloads.
    void earlierDayShowsWhenSteppingBack() {
        const QDate friday = monday.addDays(-3);
        m_server->seed(u"lunch_bookings"_s,
                       QJsonArray{bookingRow(u"old1"_s, m_school->anna, friday, u"Porzione piccola"_s)});
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        AdminCanteenScreen* page = open(desk);
        QTRY_COMPARE(total(page), u"0"_s);
        step(page, -3);
        QCOMPARE(page->dayRow()->dayText(), u"07 marzo 2025"_s);
        QTRY_COMPARE(total(page), u"1"_s);
        QCOMPARE(page->summary()->childrenOf(u"Sezione A"_s), QStringList{u"Anna Rossi"_s});
        QCOMPARE(page->summary()->notesOf(u"Sezione A"_s), QStringList{u"Porzione piccola"_s});

        m_server->seed(u"lunch_bookings"_s, QJsonArray{bookingRow(u"old2"_s, m_school->bruno, friday)});
        desk.container().invalidate(supabaseLunchBookingsProvider); // what the application's refresh does
        QTRY_COMPARE(total(page), u"2"_s);
        QCOMPARE(page->summary()->withoutClassShown(), std::optional(1));
    }

    // The closed-numbers banner through the stored deadline, on today only (the backend keeps the column a
    // time of day; how malformed text reads is BookingDeadline's own table).
    void closedNumbersBanner_data() {
        QTest::addColumn<QJsonValue>("stored");
        QTest::addColumn<QTime>("now");
        QTest::addColumn<int>("dayOffset");
        QTest::addColumn<QString>("text"); // empty: no banner
        const QJsonValue none(QJsonValue::Null);
        const QString tail = u" sono passate. I genitori non possono più aggiungere prenotazioni per oggi. "
                             "Procedi pure con gli ordini."_s;
        QTest::newRow("a minute before") << none << QTime(9, 29, 59) << 0 << QString();
        QTest::newRow("from the minute") << none << QTime(9, 30) << 0 << u"Le ore 09:30"_s + tail;
        QTest::newRow("school's own")
            << QJsonValue(u"10:15:00"_s) << QTime(10, 20) << 0 << u"Le ore 10:15"_s + tail;
        QTest::newRow("tomorrow shown") << none << QTime(11, 0) << 1 << QString();
        QTest::newRow("yesterday shown") << none << QTime(11, 0) << -1 << QString();
    }
    void closedNumbersBanner() {
        QFETCH(QJsonValue, stored);
        QFETCH(QTime, now);
        QFETCH(int, dayOffset);
        QFETCH(QString, text);
        resetSchool({{u"canteen_booking_deadline"_s, stored}});
        Clock::setNow(QDateTime(monday, now));
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        AdminCanteenScreen* page = open(desk);
        QTRY_VERIFY(desk.container().read(currentSchoolTenantProvider).hasValue());
        step(page, dayOffset);
        QTRY_COMPARE(!page->closedNumbersBanner()->isHidden(), !text.isEmpty());
        if (!text.isEmpty()) QCOMPARE(page->closedNumbersBanner()->subtitles(), QStringList{text});
    }

    // Both banners: the menus running out first, counted from today whatever the day shown.
    void bannersInOrder() {
        m_server->seed(u"canteen_menu_plans"_s,
                       QJsonArray{planRow(u"p_old"_s, monday.addDays(-14), monday.addDays(2)),
                                  planRow(u"p_new"_s, monday.addDays(-7), monday.addDays(1))});
        Clock::setNow(QDateTime(monday, QTime(10, 0)));
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        AdminCanteenScreen* page = open(desk);
        QTRY_VERIFY(!page->menuExpiryBanner()->isHidden());
        QCOMPARE(page->menuExpiryBanner()->title(), u"Attenzione: Scadenza Menu"_s);
        QCOMPARE(page->menuExpiryBanner()->subtitles(),
                 QStringList{u"Il menu mensa scade tra 2 giorni (il 12/03/2025). Ricordati di caricarne uno "
                             "nuovo!"_s});
        QTRY_VERIFY(!page->closedNumbersBanner()->isHidden());
        QCOMPARE(page->closedNumbersBanner()->title(), u"Numeri Chiusi Definitivi"_s);
        QLayout* column = page->menuExpiryBanner()->parentWidget()->layout();
        QVERIFY(column->indexOf(page->menuExpiryBanner()) < column->indexOf(page->closedNumbersBanner()));
        step(page, 5);
        QVERIFY(!page->menuExpiryBanner()->isHidden());
        QVERIFY(page->closedNumbersBanner()->isHidden());
    }

    // A parent booked Anna meanwhile, with a note: "Prenota" on the stale row keeps that booking and
    // writes no diary entry. Bruno, found by search, gets a booking with a UUID and one diary entry, dated
    // the day shown at the time the page was opened.
    void extraMealKeepsTheNoteAndWritesOneDiaryRow() {
        const QDate tuesday = monday.addDays(1);
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        AdminCanteenScreen* page = open(desk);
        Clock::setNow(QDateTime(monday, QTime(11, 40)));
        step(page, 1);
        QTRY_COMPARE(total(page), u"0"_s);
        ExtraMealSheet* sheet = openExtraMeal(desk, page);
        QVERIFY(sheet);
        QCOMPARE(sheet->windowTitle(), u"Aggiungi Pasto Extra"_s);
        QVERIFY(sheet->findChildren<QLabel*>().size() > 1);
        QStringList texts;
        for (const QLabel* label : sheet->findChildren<QLabel*>())
            texts.append(label->text());
        QVERIFY(texts.contains(u"Seleziona l'alunno per forzare la prenotazione del 11/03/2025"_s));
        // Class A holds Anna, closed at first; class B has nobody; Bruno has no class.
        QCOMPARE(sheet->classGroups().size(), 1);
        QCOMPARE(sheet->classGroups().first()->titleLabel()->text(), u"Sezione A"_s);
        QVERIFY(!sheet->classGroups().first()->isExpanded());
        QVERIFY(!sheet->isSearching());

        m_server->seed(u"lunch_bookings"_s,
                       QJsonArray{bookingRow(u"parent_b"_s, m_school->anna, tuesday, u"Senza lattosio"_s)});
        // Her row in the class group, made when the group opens (the search's rows are made too, with
        // their own button).
        ExpansionCard* group = sheet->classGroups().first();
        QVERIFY(!group->findChild<QPushButton*>(u"extraMealBookButton"_s));
        QTest::mouseClick(group->headerButton(), Qt::LeftButton);
        QVERIFY(group->isExpanded());
        auto* anna = group->findChild<QPushButton*>(u"extraMealBookButton"_s);
        QVERIFY(anna);
        QVERIFY(sheet->bookButtons(m_school->anna).contains(anna));
        anna->click();
        QVERIFY(!anna->isEnabled()); // while it runs
        QTRY_VERIFY(sheet->bookedChildren().contains(m_school->anna));
        for (QPushButton* button : sheet->bookButtons(m_school->anna))
            QVERIFY(button->isHidden());
        const QJsonArray annas = rowsOf(u"lunch_bookings"_s, u"child_id=eq."_s + m_school->anna);
        QCOMPARE(annas.size(), 1);
        QCOMPARE(annas.first()[u"id"_s].toString(), u"parent_b"_s);
        QCOMPARE(annas.first()[u"notes"_s].toString(), u"Senza lattosio"_s);
        QCOMPARE(mealEntries(m_school->anna).size(), 0);

        // A single space is in every full name.
        sheet->searchField()->setText(u" "_s);
        QVERIFY(sheet->isSearching());
        QCOMPARE(sheet->results()->resultCount(), 2);
        sheet->searchField()->setText(u"BRU"_s);
        QCOMPARE(sheet->results()->resultCount(), 1);
        auto* row = qobject_cast<ListTile*>(sheet->results()->rowFor(m_school->bruno));
        QVERIFY(row);
        QCOMPARE(row->subtitles(), QStringList{u"Nessuna classe"_s});
        const QList<QPushButton*> brunos = sheet->bookButtons(m_school->bruno);
        QCOMPARE(brunos.size(), 1);
        brunos.first()->click();
        QTRY_VERIFY(sheet->bookedChildren().contains(m_school->bruno));
        QTRY_COMPARE(mealEntries(m_school->bruno).size(), 1);

        const QJsonArray brunosBookings = rowsOf(u"lunch_bookings"_s, u"child_id=eq."_s + m_school->bruno);
        QCOMPARE(brunosBookings.size(), 1);
        QVERIFY(!QUuid::fromString(brunosBookings.first()[u"id"_s].toString()).isNull());
        QCOMPARE(brunosBookings.first()[u"date"_s].toString(), u"2025-03-11"_s);
        QVERIFY(brunosBookings.first()[u"notes"_s].isNull());
        const QJsonObject entry = mealEntries(m_school->bruno).first().toObject();
        QCOMPARE(entry[u"title"_s].toString(), u"Pappa 🍲"_s);
        QCOMPARE(entry[u"description"_s].toString(), u"Pasto Extra: Aggiunto dalla direzione"_s);
        QCOMPARE(entry[u"author_id"_s].toString(), m_school->admin.id);
        QVERIFY(!QUuid::fromString(entry[u"id"_s].toString()).isNull());
        QCOMPARE(QDateTime::fromString(entry[u"date"_s].toString(), Qt::ISODate),
                 QDateTime(tuesday, QTime(8, 15)));

        ModalOverlay::dismiss(sheet);
        QTRY_COMPARE(total(page), u"2"_s);
        QVERIFY(desk.messages().isEmpty());
    }

    // "Prenota" sent while the server hangs: "non risponde"; the server wakes and stores the booking;
    // pressed again, the booking found is this press's own, not a parent's: the meal is written, once,
    // nothing is booked twice and nothing more is said.
    void extraMealPressedAgainAfterAGiveUp() {
        testsupport::FrozenFront front(*m_server);
        auto client = front.client(m_school->admin);
        client->setRequestTimeout(std::chrono::milliseconds(400));
        testsupport::ScreenHarness desk(client);
        AdminCanteenScreen* page = open(desk);
        QTRY_COMPARE(total(page), u"0"_s);
        ExtraMealSheet* sheet = openExtraMeal(desk, page);
        QVERIFY(sheet);
        sheet->searchField()->setText(u"Anna"_s);
        QPushButton* book = sheet->bookButtons(m_school->anna).first();
        const auto annas = [this] { return rowsOf(u"lunch_bookings"_s, u"child_id=eq."_s + m_school->anna); };
        front.freezeAt("POST /rest/v1/lunch_bookings");
        book->click();
        QTRY_COMPARE(desk.messages().size(), 1);
        QVERIFY2(desk.messages().first().endsWith(ErrorHandler::serverUnreachableMessage()),
                 qPrintable(desk.messages().first()));
        QTRY_VERIFY(book->isEnabled());

        front.wake();
        QTRY_COMPARE(annas().size(), 1);
        QCOMPARE(mealEntries(m_school->anna).size(), 0);
        book->click();
        QTRY_COMPARE(mealEntries(m_school->anna).size(), 1);
        QTRY_VERIFY(sheet->bookedChildren().contains(m_school->anna));
        testsupport::settle(*m_server);
        QCOMPARE(annas().size(), 1);
        QCOMPARE(mealEntries(m_school->anna).size(), 1);
        QCOMPARE(desk.messages().size(), 1);
    }

    // A booking made elsewhere while a class group is open: the group stays open, its row stays the same
    // widget and shows "Prenotato" in place of "Prenota".
    void openedGroupStaysOpenAcrossBookings() {
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        AdminCanteenScreen* page = open(desk);
        QTRY_COMPARE(total(page), u"0"_s);
        ExtraMealSheet* sheet = openExtraMeal(desk, page);
        QVERIFY(sheet);
        ExpansionCard* group = sheet->classGroups().first();
        QTest::mouseClick(group->headerButton(), Qt::LeftButton);
        const QPointer<QWidget> row = group->findChild<QWidget*>(u"extraMealRow"_s);
        QVERIFY(row);
        QPushButton* book = sheet->bookButtons(m_school->anna).first();
        QVERIFY(!book->isHidden());

        m_server->seed(u"lunch_bookings"_s, QJsonArray{bookingRow(u"parent_b"_s, m_school->anna, monday)});
        desk.container().invalidate(supabaseLunchBookingsProvider);
        QTRY_VERIFY(sheet->bookedChildren().contains(m_school->anna));
        QVERIFY(group->isExpanded());
        QVERIFY(row);
        QVERIFY(book->isHidden());
        QVERIFY(!row->findChild<QWidget*>(u"extraMealBookedMark"_s)->isHidden());
    }

    // "Salva" as opened writes the time shown; a time picked earlier than now closes today's numbers,
    // and the parents' sheet with them.
    void changedDeadlineLocksTheParentsSheet() {
        Clock::setNow(QDateTime(monday, QTime(9, 0)));
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        AdminCanteenScreen* page = open(desk);
        QTRY_VERIFY(desk.container().read(currentSchoolTenantProvider).hasValue());
        QVERIFY(page->closedNumbersBanner()->isHidden());

        page->menuButton()->entry(u"Impostazioni Mensa"_s)->trigger();
        CanteenSettingsDialog* dialog = onTop<CanteenSettingsDialog>(desk);
        QVERIFY(dialog);
        QCOMPARE(dialog->timeButton()->text(), u"09:30"_s);
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(storedRow()[u"canteen_booking_deadline"_s].toString(), u"09:30:00"_s);
        QTRY_VERIFY(desk.messages().contains(u"Impostazioni salvate con successo!"_s));
        // The dialog closes once its write answered: opened again only when it has gone.
        QTRY_VERIFY(!AppUI::topmostOverlay(desk.window()) ||
                    !AppUI::topmostOverlay(desk.window())->findChild<CanteenSettingsDialog*>());

        page->menuButton()->entry(u"Impostazioni Mensa"_s)->trigger();
        dialog = onTop<CanteenSettingsDialog>(desk);
        QVERIFY(dialog);
        QTest::mouseClick(dialog->timeButton(), Qt::LeftButton);
        ModalOverlay* picker = nullptr;
        QTRY_VERIFY((picker = AppUI::topmostOverlay(desk.window())) &&
                    picker->findChild<QWidget*>(u"timePickerDialog"_s));
        QCOMPARE(picker->findChild<QSpinBox*>(u"hourSpinBox"_s)->value(), 9);
        QCOMPARE(picker->findChild<QSpinBox*>(u"minuteSpinBox"_s)->value(), 30);
        picker->findChild<QSpinBox*>(u"hourSpinBox"_s)->setValue(8);
        picker->findChild<QSpinBox*>(u"minuteSpinBox"_s)->setValue(45);
        QTest::mouseClick(picker->findChild<QPushButton*>(u"pickerOkButton"_s), Qt::LeftButton);
        QTRY_COMPARE(dialog->timeButton()->text(), u"08:45"_s);
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(storedRow()[u"canteen_booking_deadline"_s].toString(), u"08:45:00"_s);
        QTRY_VERIFY(!page->closedNumbersBanner()->isHidden());
        QVERIFY(page->closedNumbersBanner()->subtitles().first().startsWith(u"Le ore 08:45 sono passate."_s));

        testsupport::ScreenHarness family(*m_server, m_school->parent);
        family.open({}, u"/home"_s, {u"/home"_s});
        QWidget* home = family.page<QWidget>();
        ChildProfile anna;
        anna.id = m_school->anna;
        anna.parentId = m_school->parent.id;
        runDetached(home, openSheet<CanteenBookingSheet>(home, family.context(), anna, false));
        CanteenBookingSheet* sheet = onTop<CanteenBookingSheet>(family);
        QVERIFY(sheet);
        QTRY_COMPARE(sheet->actionButton()->text(), u"CHIUSO (DOPO LE 08:45)"_s);
        QVERIFY(!sheet->actionButton()->isEnabled());
    }

    // Another administrator set the deadline after this page read the school: "Salva" writes nothing over it
    // and says so, the time as the page shows it; the dialog stays open with the keyboard on "Salva", and
    // "Salva" again replaces it knowingly.
    void deadlineChangedMeanwhileIsNotOverwritten() {
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        AdminCanteenScreen* page = open(desk);
        QApplication::setActiveWindow(desk.window());
        QVERIFY(QTest::qWaitForWindowActive(desk.window()));
        QTRY_VERIFY(desk.container().read(currentSchoolTenantProvider).hasValue());
        const QByteArray key = m_server->serviceKey().toUtf8();
        m_server->send(
            "PATCH", u"/rest/v1/school_tenants?id=eq."_s + schoolId(),
            {{"apikey", key}, {"authorization", "Bearer " + key}, {"content-type", "application/json"}},
            R"({"canteen_booking_deadline":"10:15:00"})");
        page->menuButton()->entry(u"Impostazioni Mensa"_s)->trigger();
        CanteenSettingsDialog* dialog = onTop<CanteenSettingsDialog>(desk);
        QVERIFY(dialog);
        dialog->saveButton()->setFocus(Qt::MouseFocusReason);
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(desk.messages().size(), 1);
        QVERIFY2(desk.messages().first().startsWith(u"Nel frattempo qualcun altro ha modificato"_s),
                 qPrintable(desk.messages().first()));
        QVERIFY2(desk.messages().first().contains(u"«Scadenza odierna» ora è 10:15."_s),
                 qPrintable(desk.messages().first()));
        QCOMPARE(storedRow()[u"canteen_booking_deadline"_s].toString(), u"10:15:00"_s);

        QCOMPARE(onTop<CanteenSettingsDialog>(desk), dialog);
        const QString shown = dialog->timeButton()->text();
        QTRY_VERIFY(dialog->saveButton()->isEnabled());
        QCOMPARE(QApplication::focusWidget(), dialog->saveButton());
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(storedRow()[u"canteen_booking_deadline"_s].toString(), shown + u":00"_s);
        QTRY_VERIFY(desk.messages().contains(u"Impostazioni salvate con successo!"_s));
        QTRY_VERIFY(!AppUI::topmostOverlay(desk.window()));
    }

    // "Annulla" writes nothing.
    void cancelledSettingsWriteNothing() {
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        AdminCanteenScreen* page = open(desk);
        QTRY_VERIFY(desk.container().read(currentSchoolTenantProvider).hasValue());
        page->menuButton()->entry(u"Impostazioni Mensa"_s)->trigger();
        CanteenSettingsDialog* dialog = onTop<CanteenSettingsDialog>(desk);
        QVERIFY(dialog);
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!AppUI::topmostOverlay(desk.window()));
        testsupport::settle(*m_server);
        QVERIFY(storedRow()[u"canteen_booking_deadline"_s].isNull());
        QVERIFY(desk.messages().isEmpty());
    }
};

PIMBROOK_TEST_CLASS(AdminCanteenTest)
#include "test_admin_canteen.moc"
