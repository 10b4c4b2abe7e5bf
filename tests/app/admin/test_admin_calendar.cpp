// The administrator's calendar against the in-process server: runs of days shown, edited and deleted as
// one; the new-exception sheet and what it writes; a refused write; and the standard week read, edited
// and saved.

#include "admin_fixture.h"
#include "screen_lookup.h"
#include "screens/admin/admin_calendar_screen.h"
#include "screens/admin/calendar_exception_sheet.h"
#include "screens/admin/default_schedule_tab.h"
#include "screens/shared/calendar/calendar_exceptions_view.h"
#include "services/data/guarded_write.h"
#include "test_registry.h"
#include "utils/clock.h"
#include "widgets/app_ui.h"
#include "widgets/count_tab_bar.h"
#include "widgets/floating_action_button.h"
#include "widgets/premium_card.h"
#include "widgets/progress_button.h"
#include "widgets/school_ui_components.h"
#include "widgets/text_field.h"
#include "widgets/toggle_switch.h"
#include "widgets/weekly_hours_editor.h"

#include <QCalendarWidget>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

using namespace admintest;

using testsupport::overlayButton;
using testsupport::texts;

namespace {

// Builds one school_calendar row with the five columns every exception carries; `more` adds
// optional columns such as start_time, end_time or is_offsite, as cardsOfTheEditor passes them.
QJsonObject exceptionRow(const QString& id, const QString& school, const QString& date, const QString& type,
                         const QString& description, const QJsonObject& more = {}) {
    QJsonObject row{{u"id"_s, id},
                    {u"school_id"_s, school},
                    {u"date"_s, date},
                    {u"type"_s, type},
                    {u"description"_s, description}};
    // Inserted after the base columns, so a key in `more` that repeats one of them replaces the
    // base value, since QJsonObject::insert overwrites an existing key.
    for (auto it = more.begin(); it != more.end(); ++it)
        row.insert(it.key(), it.value());
    return row;
}

} // namespace

// Each test starts from init's reset school, an emptied school_calendar and the clock at 5 March
// 2025 10:00, so the default day, the five-year picker bounds and the past/upcoming split are
// fixed.
class AdminCalendarTest : public AdminScreenTest {
    Q_OBJECT

    QJsonArray storedExceptions() {
        // Ordered by id so comparisons are stable whatever order rows were seeded or rewritten in:
        // "other" sorts before "run_a", "run_b", "run_c".
        return m_server->rows(u"school_calendar"_s, u"school_id=eq."_s + schoolId() + u"&order=id"_s);
    }
    QStringList storedIds() {
        QStringList ids;
        for (const QJsonValue& row : storedExceptions())
            ids << row[u"id"_s].toString();
        return ids;
    }
    // Sent with the server's service key as both apikey and bearer token, acting on the table
    // directly rather than through the admin's session the screen uses.
    void clearExceptions() {
        const QByteArray key = m_server->serviceKey().toUtf8();
        m_server->send("DELETE", u"/rest/v1/school_calendar?school_id=eq."_s + schoolId(),
                       {{"apikey", key}, {"authorization", "Bearer " + key}});
    }
    // Three closures on 3, 4 and 5 May whose descriptions differ only by case and surrounding
    // spaces, seeded out of id order, plus an unrelated closure on 2 June; the tests expect the
    // first three on one card titled "Ponte".
    void seedRun() {
        m_server->seed(
            u"school_calendar"_s,
            QJsonArray{exceptionRow(u"run_b"_s, schoolId(), u"2025-05-04"_s, u"closure"_s, u" ponte "_s),
                       exceptionRow(u"run_a"_s, schoolId(), u"2025-05-03"_s, u"closure"_s, u"Ponte"_s),
                       exceptionRow(u"run_c"_s, schoolId(), u"2025-05-05"_s, u"closure"_s, u"PONTE"_s),
                       exceptionRow(u"other"_s, schoolId(), u"2025-06-02"_s, u"closure"_s,
                                    u"Festa della Repubblica"_s)});
    }

    // Waits up to five seconds for the exceptions list to reach its data state; the wait's result
    // is dropped, so a timeout fails later at the test's own QTRY checks rather than here.
    AdminCalendarScreen* open(testsupport::ScreenHarness& desk) {
        auto* page = desk.show<AdminCalendarScreen>();
        if (page)
            (void)QTest::qWaitFor(
                [page] { return page->exceptionsView()->state() == AsyncBody::State::data; }, 5000);
        return page;
    }
    // Only cards visible within the page count, so a card widget that exists but is not shown does
    // not change the expected totals.
    QList<PremiumCard*> cards(AdminCalendarScreen* page) {
        QList<PremiumCard*> shown;
        for (auto* card : page->exceptionsView()->findChildren<PremiumCard*>(u"calendarEventCard"_s))
            if (card->isVisibleTo(page)) shown << card;
        return shown;
    }
    // Matches on the title label's exact text and returns nullptr when none matches, which lets
    // QTRY_VERIFY(card(...)) poll until a saved card appears.
    PremiumCard* card(AdminCalendarScreen* page, const QString& title) {
        for (auto* c : cards(page))
            if (c->findChild<QLabel*>(u"eventTitleLabel"_s)->text() == title) return c;
        return nullptr;
    }
    // Polls the window's topmost overlay for a CalendarExceptionSheet for up to five seconds,
    // returning nullptr if none shows; refusedEditKeepsTheSheet also calls it to confirm the same
    // sheet is still on top.
    CalendarExceptionSheet* openedSheet(testsupport::ScreenHarness& desk) {
        CalendarExceptionSheet* sheet = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                auto* overlay = AppUI::topmostOverlay(desk.window());
                sheet = overlay ? overlay->findChild<CalendarExceptionSheet*>() : nullptr;
                return sheet != nullptr;
            },
            5000);
        return sheet;
    }
    // Waits for the time picker overlay, checks the hour it opened at, for example 16 for an empty
    // closing time, then sets hour and minute and confirms with the picker's OK button.
    void answerTimePicker(testsupport::ScreenHarness& desk, QTime opensAt, QTime time) {
        ModalOverlay* picker = nullptr;
        // The assignment sits inside the condition so `picker` is refreshed on every poll until
        // the topmost overlay holds the time picker dialog.
        QTRY_VERIFY((picker = AppUI::topmostOverlay(desk.window())) &&
                    picker->findChild<QWidget*>(u"timePickerDialog"_s));
        QCOMPARE(picker->findChild<QSpinBox*>(u"hourSpinBox"_s)->value(), opensAt.hour());
        picker->findChild<QSpinBox*>(u"hourSpinBox"_s)->setValue(time.hour());
        picker->findChild<QSpinBox*>(u"minuteSpinBox"_s)->setValue(time.minute());
        QTest::mouseClick(picker->findChild<QPushButton*>(u"pickerOkButton"_s), Qt::LeftButton);
    }

private Q_SLOTS:
    void initTestCase() { startServer(); }
    void init() {
        resetSchool();
        clearExceptions();
        // The fixed date makes "today" 2025-03-05: the new-exception sheet defaults to it and the
        // date pickers span 2020-03-05 to 2030-03-05.
        Clock::setNow(QDateTime(QDate(2025, 3, 5), QTime(10, 0)));
    }
    // Restores the real clock so a fixed time does not leak into the next test.
    void cleanup() { Clock::reset(); }

    // Three rows on consecutive days are one card; its edit writes the whole run onto the first row and
    // removes the other two, leaving other exceptions alone.
    void runIsEditedAsOne() {
        seedRun();
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = open(desk);
        QVERIFY(page);
        // Two cards: the three-day run and the June closure.
        QTRY_COMPARE(cards(page).size(), 2);
        PremiumCard* run = card(page, u"Ponte"_s);
        QVERIFY(run);
        QCOMPARE(texts(run, u"eventDateLabel"_s), QStringList{u"Dal 03 mag 2025 al 05 mag 2025"_s});
        // No info strip label exists for this set of exceptions.
        QVERIFY(!page->exceptionsView()->findChild<QLabel*>(u"infoStripText"_s));

        QTest::mouseClick(run->findChild<QToolButton*>(u"editEventButton"_s), Qt::LeftButton);
        CalendarExceptionSheet* sheet = openedSheet(desk);
        QVERIFY(sheet);
        // With a range chosen, the range button shows it and the single-day button falls back to
        // its placeholder text.
        QCOMPARE(sheet->rangeButton()->text(), u"03 mag - 05 mag"_s);
        QCOMPARE(sheet->dayButton()->text(), u"Giorno Singolo"_s);
        QCOMPARE(sheet->descriptionField()->text(), u"Ponte"_s);
        // The surrounding spaces are expected to be trimmed on save, as the stored description
        // shows.
        sheet->descriptionField()->setText(u"  Ponte di maggio "_s);
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);

        // The run collapses onto its first row, run_a, and run_b and run_c are removed; "other" is
        // untouched.
        QTRY_COMPARE(storedIds(), (QStringList{u"other"_s, u"run_a"_s}));
        // Index 1 is run_a because storedExceptions orders by id and "other" comes first.
        const QJsonObject first = storedExceptions().at(1).toObject();
        QCOMPARE(first[u"date"_s].toString(), u"2025-05-03"_s);
        QCOMPARE(first[u"end_date"_s].toString(), u"2025-05-05"_s);
        QCOMPARE(first[u"description"_s].toString(), u"Ponte di maggio"_s);
        QCOMPARE(first[u"school_id"_s].toString(), schoolId());
        QTRY_VERIFY(card(page, u"Ponte di maggio"_s));
        QCOMPARE(texts(card(page, u"Ponte di maggio"_s), u"eventDateLabel"_s),
                 QStringList{u"Dal 03 mag 2025 al 05 mag 2025"_s});
        QTRY_VERIFY(!AppUI::topmostOverlay(desk.window()));
        // Exactly one message, the success text, so no other notice was raised during the write
        // and removals.
        QCOMPARE(desk.messages(), QStringList{u"Eccezione salvata con successo."_s});
    }

    // The run's first day was deleted on another PC after the sheet opened: the edit stops at that first
    // write and says so once, the sheet closes with the reason typed on the clipboard, and the run's other
    // days stay as they were.
    void runWhoseFirstDayIsGoneKeepsTheRest() {
        seedRun();
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = open(desk);
        QTRY_VERIFY(card(page, u"Ponte"_s));
        QTest::mouseClick(card(page, u"Ponte"_s)->findChild<QToolButton*>(u"editEventButton"_s),
                          Qt::LeftButton);
        CalendarExceptionSheet* sheet = openedSheet(desk);
        QVERIFY(sheet);
        // Deletes the run's first day directly on the server after the sheet has opened, so the
        // sheet still holds the old run.
        const QByteArray key = m_server->serviceKey().toUtf8();
        m_server->send("DELETE", u"/rest/v1/school_calendar?id=eq.run_a"_s,
                       {{"apikey", key}, {"authorization", "Bearer " + key}});
        sheet->descriptionField()->setText(u"Ponte lungo"_s);
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        // Exactly one message, so the failure is told once rather than once per day of the run.
        QTRY_COMPARE(desk.messages().size(), 1);
        QCOMPARE(
            desk.messages().first(),
            u"Un giorno di questa eccezione è stato eliminato nel frattempo da qualcun altro: la scheda si "
            "chiude, gli altri giorni restano come sono e la motivazione scritta è stata copiata negli "
            "appunti."_s);
        QTRY_VERIFY(!AppUI::topmostOverlay(desk.window()));
        // The typed description survives on the clipboard even though nothing was written.
        QCOMPARE(QGuiApplication::clipboard()->text(), u"Ponte lungo"_s);
        QCOMPARE(storedIds(), (QStringList{u"other"_s, u"run_b"_s, u"run_c"_s}));
        QStringList descriptions;
        for (const QJsonValue& row : storedExceptions())
            descriptions << row[u"description"_s].toString();
        // The remaining days keep their original spacing and case, showing neither was rewritten.
        QCOMPARE(descriptions, (QStringList{u"Festa della Repubblica"_s, u" ponte "_s, u"PONTE"_s}));
    }

    // Deleting a run asks first; "Annulla" keeps every row, "Elimina" removes them all.
    void runIsDeletedAsOne() {
        seedRun();
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = open(desk);
        QTRY_VERIFY(card(page, u"Ponte"_s));
        // The delete button is taken once and clicked twice: after "Annulla" the same card, and so
        // the same button, is expected to remain.
        auto* remove = card(page, u"Ponte"_s)->findChild<QToolButton*>(u"deleteEventButton"_s);
        QCOMPARE(remove->accessibleName(), u"Elimina"_s);

        QTest::mouseClick(remove, Qt::LeftButton);
        QTRY_VERIFY(overlayButton(desk, u"Annulla"_s));
        QTest::mouseClick(overlayButton(desk, u"Annulla"_s), Qt::LeftButton);
        QTRY_VERIFY(!AppUI::topmostOverlay(desk.window()));
        // All four seeded rows remain after cancelling.
        QCOMPARE(storedIds().size(), 4);

        QTest::mouseClick(remove, Qt::LeftButton);
        QTRY_VERIFY(overlayButton(desk, u"Elimina"_s));
        QStringList dialogTexts;
        for (auto* label : AppUI::topmostOverlay(desk.window())->findChildren<QLabel*>())
            dialogTexts << label->text();
        QVERIFY(dialogTexts.contains(u"Elimina Eccezione"_s));
        QVERIFY(dialogTexts.contains(u"Sei sicuro di voler eliminare questa eccezione?"_s));
        QTest::mouseClick(overlayButton(desk, u"Elimina"_s), Qt::LeftButton);
        // Confirming removes all three days of the run, leaving only the June closure.
        QTRY_COMPARE(storedIds(), QStringList{u"other"_s});
        QTRY_COMPARE(cards(page).size(), 1);
        QCOMPARE(desk.messages(), QStringList{u"Eccezione eliminata."_s});
    }

    // A new exception: today by default, no write without a description, the kind's controls, and times
    // kept when the kind changes to one that shows none.
    void newExceptionSheet() {
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = open(desk);
        QTRY_VERIFY(page->exceptionsView()->findChild<QLabel*>(u"noExceptionsLabel"_s));
        QCOMPARE(page->exceptionsView()->findChild<QLabel*>(u"noExceptionsLabel"_s)->text(),
                 u"Nessuna eccezione in calendario."_s);
        QVERIFY(page->addButton()->isVisible());
        QCOMPARE(page->addButton()->text(), u"Aggiungi Eccezione"_s);

        QTest::mouseClick(page->addButton(), Qt::LeftButton);
        CalendarExceptionSheet* sheet = openedSheet(desk);
        QVERIFY(sheet);
        // The day defaults to the clock's today, and the range button shows its placeholder until
        // a range is picked.
        QCOMPARE(sheet->dayButton()->text(), u"05 mar 2025"_s);
        QCOMPARE(sheet->rangeButton()->text(), u"Intervallo"_s);
        QCOMPARE(sheet->typeBox()->currentText(), u"Chiusura"_s);
        // A closure, the default kind, shows neither the hours section nor the offsite row.
        QVERIFY(!sheet->hoursSection()->isVisible());
        QVERIFY(!sheet->offsiteRow()->isVisible());

        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        // Saving without a description only shows this message; nothing reaches the server, as the
        // next line checks.
        QTRY_COMPARE(desk.messages(), QStringList{u"Inserisci una descrizione"_s});
        QVERIFY(storedIds().isEmpty());

        // Uses the enum value as the combo index, so this expects the type box items in
        // CalendarEventType's order.
        sheet->typeBox()->setCurrentIndex(int(CalendarEventType::specialEvent));
        QVERIFY(sheet->offsiteRow()->isVisible());
        QVERIFY(sheet->startButton()->isVisible() && sheet->endButton()->isVisible());
        QCOMPARE(sheet->startButton()->text(), u"Orario Apertura"_s);
        QCOMPARE(sheet->endButton()->text(), u"Orario Fine"_s);
        // An early dismissal hides the opening time and labels the remaining button as the closing
        // time.
        sheet->typeBox()->setCurrentIndex(int(CalendarEventType::earlyDismissal));
        QVERIFY(!sheet->startButton()->isVisible());
        QCOMPARE(sheet->endButton()->text(), u"Orario Chiusura"_s);
        QTest::mouseClick(sheet->endButton(), Qt::LeftButton);
        // With no closing time set, the picker is expected to open at 16:00; 12:30 is then chosen.
        answerTimePicker(desk, QTime(16, 0), QTime(12, 30));
        QTRY_COMPARE(sheet->endButton()->text(), u"12:30"_s);
        // Switches to a special event only to reach the offsite switch, turns it on, then goes
        // back to a closure, which hides every hour control.
        sheet->typeBox()->setCurrentIndex(int(CalendarEventType::specialEvent));
        sheet->offsiteSwitch()->click();
        sheet->typeBox()->setCurrentIndex(int(CalendarEventType::closure));
        QVERIFY(!sheet->hoursSection()->isVisible());
        sheet->descriptionField()->setText(u" Sciopero "_s);
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);

        QTRY_COMPARE(storedExceptions().size(), 1);
        const QJsonObject row = storedExceptions().first().toObject();
        // The id is generated with a "cal_" prefix.
        QVERIFY(row[u"id"_s].toString().startsWith(u"cal_"_s));
        QCOMPARE(row[u"date"_s].toString(), u"2025-03-05"_s);
        // A single day stores no end date.
        QVERIFY(row[u"end_date"_s].isNull());
        QCOMPARE(row[u"type"_s].toString(), u"closure"_s);
        QCOMPARE(row[u"description"_s].toString(), u"Sciopero"_s);
        // Only the first five characters, HH:mm, are compared, so any seconds part in the stored
        // time does not matter; the time chosen under another kind is still written.
        QCOMPARE(row[u"end_time"_s].toString().left(5), u"12:30"_s);
        QVERIFY(row[u"start_time"_s].isNull());
        // The offsite flag set while the kind was a special event is kept after changing to a
        // closure.
        QCOMPARE(row[u"is_offsite"_s].toBool(), true);
        // A closure shows no hours, whatever the row holds.
        QTRY_VERIFY(card(page, u"Sciopero"_s));
        QVERIFY(texts(card(page, u"Sciopero"_s), u"eventHoursLabel"_s).isEmpty());
    }

    // The pickers span five years either side of today; a picked range becomes the row's two dates.
    void rangePickedInTheSheet() {
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = open(desk);
        QTRY_VERIFY(page->addButton()->isVisible());
        QTest::mouseClick(page->addButton(), Qt::LeftButton);
        CalendarExceptionSheet* sheet = openedSheet(desk);
        QVERIFY(sheet);

        QTest::mouseClick(sheet->dayButton(), Qt::LeftButton);
        ModalOverlay* picker = nullptr;
        QTRY_VERIFY((picker = AppUI::topmostOverlay(desk.window())) &&
                    picker->findChild<QWidget*>(u"datePickerDialog"_s));
        auto* calendar = picker->findChild<QCalendarWidget*>(u"pickerCalendar"_s);
        // Five years either side of the clock's 2025-03-05.
        QCOMPARE(calendar->minimumDate(), QDate(2020, 3, 5));
        QCOMPARE(calendar->maximumDate(), QDate(2030, 3, 5));
        // Cancelling the date picker returns to the same sheet with the day unchanged.
        QTest::mouseClick(picker->findChild<QPushButton*>(u"pickerCancelButton"_s), Qt::LeftButton);
        QTRY_COMPARE(AppUI::topmostOverlay(desk.window())->findChild<CalendarExceptionSheet*>(), sheet);
        QCOMPARE(sheet->dayButton()->text(), u"05 mar 2025"_s);

        QTest::mouseClick(sheet->rangeButton(), Qt::LeftButton);
        QTRY_VERIFY((picker = AppUI::topmostOverlay(desk.window())) &&
                    picker->findChild<QWidget*>(u"dateRangePickerDialog"_s));
        calendar = picker->findChild<QCalendarWidget*>(u"pickerCalendar"_s);
        // Emitting the calendar's clicked signal twice picks the range's first and last day
        // without locating date cells on screen.
        Q_EMIT calendar->clicked(QDate(2025, 3, 10));
        Q_EMIT calendar->clicked(QDate(2025, 3, 12));
        QTest::mouseClick(picker->findChild<QPushButton*>(u"pickerOkButton"_s), Qt::LeftButton);
        QTRY_COMPARE(sheet->rangeButton()->text(), u"10 mar - 12 mar"_s);
        // Once a range is set, the single-day button shows its placeholder again.
        QCOMPARE(sheet->dayButton()->text(), u"Giorno Singolo"_s);
        sheet->descriptionField()->setText(u"Lavori in corso"_s);
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);

        QTRY_COMPARE(storedExceptions().size(), 1);
        const QJsonObject row = storedExceptions().first().toObject();
        QCOMPARE(row[u"date"_s].toString(), u"2025-03-10"_s);
        // A picked range stores its first day in date and its last in end_date.
        QCOMPARE(row[u"end_date"_s].toString(), u"2025-03-12"_s);
        QTRY_VERIFY(card(page, u"Lavori in corso"_s));
        QCOMPARE(texts(card(page, u"Lavori in corso"_s), u"eventDateLabel"_s),
                 QStringList{u"Dal 10 mar 2025 al 12 mar 2025"_s});
    }

    // The cards word the hours by kind; a trip adds its note; past days come after, under their heading.
    void cardsOfTheEditor() {
        // Two special events on 10 and 11 April, an opening today, and an early dismissal
        // yesterday, which is the only one in the past.
        m_server->seed(
            u"school_calendar"_s,
            QJsonArray{exceptionRow(u"trip"_s, schoolId(), u"2025-04-10"_s, u"specialEvent"_s, u"Gita"_s,
                                    {{u"start_time"_s, u"09:00"_s}, {u"is_offsite"_s, true}}),
                       exceptionRow(u"party"_s, schoolId(), u"2025-04-11"_s, u"specialEvent"_s, u"Festa"_s,
                                    {{u"is_offsite"_s, true}}),
                       exceptionRow(u"late"_s, schoolId(), u"2025-03-05"_s, u"opening"_s, u"Assemblea"_s,
                                    {{u"start_time"_s, u"10:00"_s}, {u"end_time"_s, u"16:00"_s}}),
                       exceptionRow(u"gone"_s, schoolId(), u"2025-03-04"_s, u"earlyDismissal"_s, u"Martedì"_s,
                                    {{u"end_time"_s, u"12:00"_s}})});
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = open(desk);
        QTRY_COMPARE(cards(page).size(), 4);
        // A start time with no end shows "?" for the missing end.
        QCOMPARE(texts(card(page, u"Gita"_s), u"eventHoursLabel"_s), QStringList{u"Orario: 09:00 - ?"_s});
        QCOMPARE(texts(card(page, u"Gita"_s), u"eventOffsiteLabel"_s),
                 QStringList{u"Gita fuori sede (Mensa e uscite disattivate)"_s});
        // Festa is offsite but has no times; the test expects it to show neither an hours line nor
        // the offsite note.
        QVERIFY(texts(card(page, u"Festa"_s), u"eventHoursLabel"_s).isEmpty());
        QVERIFY(texts(card(page, u"Festa"_s), u"eventOffsiteLabel"_s).isEmpty());
        // An opening with both times stored shows only its start time.
        QCOMPARE(texts(card(page, u"Assemblea"_s), u"eventHoursLabel"_s),
                 QStringList{u"Apertura ore: 10:00"_s});
        QCOMPARE(texts(card(page, u"Martedì"_s), u"eventHoursLabel"_s),
                 QStringList{u"Chiusura ore: 12:00"_s});
        // Today's Assemblea counts as upcoming and leads, then the April events by date, and
        // yesterday's Martedì comes last under the past heading.
        QCOMPARE(texts(page, u"eventTitleLabel"_s),
                 (QStringList{u"Assemblea"_s, u"Gita"_s, u"Festa"_s, u"Martedì"_s}));
        QCOMPARE(texts(page, u"pastHeading"_s), QStringList{u"Cronologia eventi passati"_s});
        QVERIFY(card(page, u"Martedì"_s)->property("past").toBool());
    }

    // A refused edit is told on the sheet, which stays open with what was typed; nothing is removed.
    void refusedEditKeepsTheSheet() {
        seedRun();
        // Every PATCH to school_calendar is refused; other requests pass through to the server.
        testsupport::RefusingFront front(*m_server, [](const server::HttpExchange& e) {
            return e.method == "PATCH" && e.path.endsWith(u"/school_calendar"_s);
        });
        auto desk = adminThrough(front);
        auto* page = open(*desk);
        QTRY_VERIFY(card(page, u"Ponte"_s));
        QTest::mouseClick(card(page, u"Ponte"_s)->findChild<QToolButton*>(u"editEventButton"_s),
                          Qt::LeftButton);
        CalendarExceptionSheet* sheet = openedSheet(*desk);
        QVERIFY(sheet);
        sheet->descriptionField()->setText(u"Ponte lungo"_s);
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(desk->messages().size(), 1);
        // Whatever the refusal message says, it must not be the success text.
        QVERIFY(desk->messages().first() != u"Eccezione salvata con successo."_s);
        // The same sheet is still the topmost overlay, not closed and reopened.
        QCOMPARE(openedSheet(*desk), sheet);
        QCOMPARE(sheet->descriptionField()->text(), u"Ponte lungo"_s);
        // The save button becomes usable again once the refused write has finished.
        QTRY_VERIFY(sheet->saveButton()->isEnabled());
        // Nothing was removed: all four rows remain, including run_b and run_c.
        QCOMPARE(storedIds().size(), 4);
    }

    // The stored week is shown in the tab's words; a changed week is saved whole and read back.
    void standardWeekSavedAndReadBack() {
        // The stored week uses day numbers as keys: day 3 open with no times, day 6 open from
        // 09:00 to 12:00; every other day is closed.
        resetSchool(
            {{u"weekly_schedule"_s, QJsonObject{{u"3"_s, QJsonObject{{u"is_open"_s, true}}},
                                                {u"6"_s, QJsonObject{{u"is_open"_s, true},
                                                                     {u"start_time"_s, u"09:00"_s},
                                                                     {u"end_time"_s, u"12:00"_s}}}}}});
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = desk.show<AdminCalendarScreen>();
        QVERIFY(page);
        QCOMPARE(page->tabBar()->tabLabel(1), u"Orario Standard"_s);
        page->tabBar()->setCurrentIndex(1);
        DefaultScheduleTab* tab = page->scheduleTab();
        QTRY_VERIFY(tab->isLoaded());
        WeeklyHoursEditor* week = tab->editor();
        QVERIFY(week->closedLabel(1)->isVisible());
        QCOMPARE(week->closedLabel(1)->text(), u"Chiuso"_s);
        QVERIFY(week->daySwitch(6)->isChecked());
        QCOMPARE(week->timeButton(6, true)->text(), u"09:00"_s);
        // An open day without times names the missing ones; the closing picker starts at 16:00.
        QCOMPARE(week->timeButton(3, true)->text(), u"Apertura"_s);
        QCOMPARE(week->timeButton(3, false)->text(), u"Chiusura"_s);
        QTest::mouseClick(week->timeButton(3, false), Qt::LeftButton);
        answerTimePicker(desk, QTime(16, 0), QTime(15, 0));
        QTRY_COMPARE(week->timeButton(3, false)->text(), u"15:00"_s);

        // Switching a closed day on is expected to fill 08:00 to 16:00.
        week->daySwitch(1)->click(); // on: 08:00-16:00
        QCOMPARE(week->timeButton(1, true)->text(), u"08:00"_s);
        QVERIFY(!week->closedLabel(1)->isVisible());
        // Switching day 6 off is expected to drop its times on save.
        week->daySwitch(6)->click(); // off, times dropped
        QTest::mouseClick(tab->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(desk.messages(), QStringList{u"Orario salvato con successo!"_s});

        // All seven days start as the default closed schedule; only days 1 and 3 are then set, so
        // day 6 must come back closed.
        WeeklySchedule expected;
        for (int day = 1; day <= 7; ++day)
            expected.days.insert(day, DaySchedule{});
        expected.days.insert(1, DaySchedule{true, QTime(8, 0), QTime(16, 0)});
        expected.days.insert(3, DaySchedule{true, std::nullopt, QTime(15, 0)});
        const QJsonObject stored = storedRow().value(u"weekly_schedule"_s).toObject();
        QCOMPARE(WeeklySchedule::fromJson(stored), expected);
        // The dropped time is written as an explicit JSON null.
        QCOMPARE(stored.value(u"6"_s).toObject().value(u"start_time"_s), QJsonValue(QJsonValue::Null));
        // The save changes only weekly_schedule, so the school's name is unchanged.
        QCOMPARE(storedRow().value(u"name"_s), QJsonValue(u"Girasoli"_s)); // other columns untouched
    }

    // Another administrator saved the week after this tab read it: the week changes by day, so their
    // Tuesday stays beside this tab's Monday; a day both changed is written over by nothing, the message
    // names it with its hours, and a second save, once told, replaces it.
    void standardWeekChangedMeanwhileIsNotOverwritten() {
        const QJsonObject tuesday{
            {u"is_open"_s, true}, {u"start_time"_s, u"07:30"_s}, {u"end_time"_s, u"13:00"_s}};
        resetSchool({{u"weekly_schedule"_s, QJsonObject()}});
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = desk.show<AdminCalendarScreen>();
        page->tabBar()->setCurrentIndex(1);
        DefaultScheduleTab* tab = page->scheduleTab();
        QTRY_VERIFY(tab->isLoaded());
        const QByteArray key = m_server->serviceKey().toUtf8();
        // Stands in for another administrator: a PATCH of the whole weekly_schedule column using
        // the service key, bypassing this tab.
        const auto theySave = [this, &key](const QJsonObject& week) {
            m_server->send(
                "PATCH", u"/rest/v1/school_tenants?id=eq."_s + schoolId(),
                {{"apikey", key}, {"authorization", "Bearer " + key}, {"content-type", "application/json"}},
                QJsonDocument(QJsonObject{{u"weekly_schedule"_s, week}}).toJson());
        };
        // They open Tuesday after this tab read an empty week.
        theySave({{u"2"_s, tuesday}});

        tab->editor()->daySwitch(1)->click();
        QTest::mouseClick(tab->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(desk.messages(), QStringList{u"Orario salvato con successo!"_s});
        WeeklySchedule stored = WeeklySchedule::fromJson(storedRow().value(u"weekly_schedule"_s).toObject());
        QVERIFY(stored.days.value(1).isOpen);
        // Saving this tab's Monday kept their Tuesday rather than overwriting the whole week with
        // the tab's copy.
        QCOMPARE(stored.days.value(2), (DaySchedule{true, QTime(7, 30), QTime(13, 0)}));

        // Now both change Monday.
        QJsonObject theirWeek = storedRow().value(u"weekly_schedule"_s).toObject();
        // They give Monday Tuesday's 07:30 to 13:00 hours, while this tab turns Monday off again,
        // so both changed the same day.
        theirWeek.insert(u"1"_s, tuesday);
        theySave(theirWeek);
        tab->editor()->daySwitch(1)->click();
        QTest::mouseClick(tab->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(desk.messages().size(), 2);
        QVERIFY2(desk.messages().last().startsWith(u"Nel frattempo qualcun altro ha modificato"_s),
                 qPrintable(desk.messages().last()));
        QVERIFY2(desk.messages().last().contains(u"«Lunedì» ora è aperto dalle 07:30 alle 13:00"_s),
                 qPrintable(desk.messages().last()));
        // The conflicting save wrote nothing: the stored week is exactly theirs.
        QCOMPARE(storedRow().value(u"weekly_schedule"_s).toObject(), theirWeek);

        // Saving again with no further edit now succeeds and replaces their Monday with this tab's
        // closed Monday, while Tuesday stays.
        QTest::mouseClick(tab->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(desk.messages().size(), 3);
        QCOMPARE(desk.messages().last(), u"Orario salvato con successo!"_s);
        stored = WeeklySchedule::fromJson(storedRow().value(u"weekly_schedule"_s).toObject());
        QVERIFY(!stored.days.value(1).isOpen);
        QCOMPARE(stored.days.value(2), (DaySchedule{true, QTime(7, 30), QTime(13, 0)}));
    }

    // A refused read never offers the default week for saving: the error and its retry stand in its place
    // until the stored week is read.
    void standardWeekRefusedRead() {
        const QJsonObject storedWeek{
            {u"2"_s,
             QJsonObject{{u"is_open"_s, true}, {u"start_time"_s, u"07:30"_s}, {u"end_time"_s, u"13:00"_s}}}};
        resetSchool({{u"weekly_schedule"_s, storedWeek}});
        // Captured by reference, so setting it false later lets the next read of school_tenants
        // through.
        bool refusing = true;
        testsupport::RefusingFront front(*m_server, [&refusing](const server::HttpExchange& e) {
            return refusing && e.method == "GET" && e.path.endsWith(u"/school_tenants"_s);
        });
        const auto desk = adminThrough(front);
        auto* page = desk->show<AdminCalendarScreen>();
        QVERIFY(page);
        page->tabBar()->setCurrentIndex(1);
        DefaultScheduleTab* tab = page->scheduleTab();
        QTRY_VERIFY(tab->readError());
        QVERIFY(tab->readError()->message().startsWith(u"Orario standard non caricato: "_s));
        // While the read has failed, saving is disabled and the editor is hidden, so the default
        // week is never shown or offered.
        QVERIFY(!tab->saveButton()->isEnabled());
        QVERIFY(!tab->editor()->isVisible());
        QVERIFY(!tab->isLoaded());
        // A click on the disabled save button leaves the stored week as it was.
        QTest::mouseClick(tab->saveButton(), Qt::LeftButton);
        QCOMPARE(storedRow().value(u"weekly_schedule"_s).toObject(), storedWeek);

        // Retried once the backend answers: the stored week, and saving on.
        refusing = false;
        // Retrying reads the stored week, which clears the error and enables saving.
        QTest::mouseClick(tab->readError()->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(tab->isLoaded());
        QVERIFY(!tab->readError());
        QVERIFY(tab->saveButton()->isEnabled());
        QVERIFY(tab->editor()->daySwitch(2)->isChecked());
        QCOMPARE(tab->editor()->timeButton(2, true)->text(), u"07:30"_s);
    }
};

PIMBROOK_TEST_CLASS(AdminCalendarTest)
#include "test_admin_calendar.moc"
