// Meetings and therapy across the three roles against the real server: a parent's request answered by an
// educator and cancelled by the parent, a rejection and its reason on both sides, a session scheduled by the
// administrator and answered by a parent who only guards the child, deletions, and refused writes.

#include "accessible_walk.h"
#include "double_click.h"
#include "models/iso_date_time.h"
#include "refusing_front.h"
#include "screen_harness.h"
#include "screen_lookup.h"
#include "screens/admin/admin_therapies_screen.h"
#include "screens/admin/therapy_schedule_form.h"
#include "screens/educator/educator_appointments_screen.h"
#include "screens/parent/meeting_request_form.h"
#include "screens/parent/parent_appointments_screen.h"
#include "screens/parent/therapy_session_card.h"
#include "screens/shared/meetings/meeting_request_card.h"
#include "services/data/guarded_write.h"
#include "services/data/supabase_data_service.h"
#include "services/demo/demo_mode.h"
#include "services/providers/people_providers.h"
#include "services/providers/therapy_providers.h"
#include "services/rules/meeting_requests.h"
#include "test_registry.h"
#include "widgets/app_ui.h"
#include "widgets/async_body.h"
#include "widgets/count_tab_bar.h"
#include "widgets/desktop_input.h"
#include "widgets/list_tile.h"
#include "widgets/progress_button.h"
#include "widgets/status_chip.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using testsupport::labelText;

namespace {

// Id of the child seeded in initTestCase. sessionRow puts every session it seeds on this child, so
// all seeded sessions belong to Dora.
const QString dora = u"child_dora"_s;

// Collects the descendants of root of type T that count as visible within root's window, so cards
// in a tab not shown or in a hidden section are skipped. A null root gives an empty list, so a
// lookup on a page that is not built yet finds nothing instead of crashing.
template <typename T> QList<T*> visible(const QWidget* root) {
    QList<T*> found;
    if (!root) return found;
    for (T* widget : root->findChildren<T*>())
        if (widget->isVisibleTo(root->window())) found.append(widget);
    return found;
}

// Takes the first StatusChip found under the card and returns its text. It returns an empty string
// when the card has no chip, so a comparison against a status label fails rather than passing.
QString chipOf(const QWidget* card) {
    auto* chip = card->findChild<StatusChip*>();
    return chip ? chip->text() : QString();
}

// The parent's card of the request with that note.
MeetingRequestCard* parentCard(const QWidget* page, const QString& note) {
    // Both the object name and the exact note must match. Because the note is compared as stored,
    // a note sent with surrounding spaces is looked up in its trimmed form.
    for (MeetingRequestCard* card : visible<MeetingRequestCard>(page))
        if (card->objectName() == u"parentRequestCard"_s && card->request().note == note) return card;
    return nullptr;
}

// The educator's card, in the tab shown, of the request with that note.
MeetingRequestCard* educatorCard(const QWidget* page, const QString& note) {
    // Relies on visible(), so a card that sits in a tab other than the current one is not found.
    // Tests switch tabs with showTab before calling this.
    for (MeetingRequestCard* card : visible<MeetingRequestCard>(page))
        if (card->objectName() == u"appointmentRequestCard"_s && card->request().note == note) return card;
    return nullptr;
}

// Returns the topmost overlay only if it is not closing and holds a widget with the given object
// name, and null otherwise. Inside a QTRY loop this waits for the newly opened dialog. A dialog
// that is still closing after its button was pressed does not count.
ModalOverlay* overlayWith(QWidget* window, const QString& content) {
    ModalOverlay* overlay = AppUI::topmostOverlay(window);
    return overlay && !overlay->isClosing() && overlay->findChild<QWidget*>(content) ? overlay : nullptr;
}

} // namespace

// Each test opens its own ScreenHarness for one role on the shared server and seeds rows through
// m_server. It then drives the widgets and checks both the messages shown and the rows stored.
// Rows seeded by one test stay for later tests, so every test uses its own note or session time to
// find its rows.
class MeetingsTest : public testsupport::ServerTest {
    Q_OBJECT

    QString requestRow(const QString& note, const QString& status, const QString& parentId,
                       const QString& educatorId, std::optional<QDateTime> meeting = std::nullopt,
                       const QString& childName = u"Anna Rossi"_s, QString id = {},
                       const QString& parentName = u"Test Parent"_s) {
        // Ids come from a counter shared with sessionRow, so seeded ids are unique within a run.
        // Passing an existing id seeds that row again. The tests do this to change a row behind a
        // screen that is already open, for example a request becoming confirmed while the parent
        // types a reason.
        if (id.isEmpty()) id = u"req_"_s + QString::number(++m_seeded);
        QJsonObject row{{u"id"_s, id},
                        {u"school_id"_s, m_school->schoolId},
                        {u"parent_id"_s, parentId},
                        {u"parent_name"_s, parentName},
                        {u"child_name"_s, childName},
                        {u"educator_id"_s, educatorId},
                        {u"educator_name"_s, u"Test Educator"_s},
                        {u"note"_s, note},
                        {u"status"_s, status}};
        // Without a meeting time the row has no scheduled_date_time column at all, which is how a
        // request that was never fixed looks.
        if (meeting) row.insert(u"scheduled_date_time"_s, models::toIsoLocalText(*meeting));
        m_server->seed(u"appointment_requests"_s, QJsonArray{row});
        return id;
    }
    // Queries the table with a column=eq.value filter and returns the first match. When nothing
    // matches it returns an empty object, so isEmpty() checks that a refused or demo send stored
    // nothing.
    QJsonObject storedRequest(const QString& column, const QString& value) {
        const QJsonArray rows = m_server->rows(u"appointment_requests"_s, column + u"=eq."_s + value);
        return rows.isEmpty() ? QJsonObject() : rows.first().toObject();
    }
    // The session always belongs to Dora, with her display name. An existing id again seeds that
    // row anew, which lets a test change a session's notes under an open card.
    QString sessionRow(const QString& status, const QDateTime& at, QString id = {},
                       const QString& notes = {}) {
        if (id.isEmpty()) id = u"ses_"_s + QString::number(++m_seeded);
        m_server->seed(u"therapy_appointments"_s,
                       QJsonArray{QJsonObject{{u"id"_s, id},
                                              {u"school_id"_s, m_school->schoolId},
                                              {u"child_id"_s, dora},
                                              {u"child_name"_s, u"Dora Verdi"_s},
                                              {u"scheduled_date_time"_s, models::toIsoLocalText(at)},
                                              {u"status"_s, status},
                                              {u"notes"_s, notes}}});
        return id;
    }

    // The agenda once its tabs are shown.
    void openAgenda(testsupport::ScreenHarness& desk, EducatorAppointmentsScreen*& page) {
        // The page comes back through the reference because QVERIFY can only return from a void
        // function. A failure here leaves only this helper, so callers check
        // QTest::currentTestFailed() right after calling it.
        page = desk.show<EducatorAppointmentsScreen>();
        QVERIFY(page);
        // The tab bar exists only once the agenda has loaded. The tests use tab 0 for waiting
        // requests, tab 1 for confirmed ones and tab 2 for rejected ones.
        QTRY_VERIFY_WITH_TIMEOUT(page->tabBar() != nullptr, 10000);
    }
    ParentAppointmentsScreen* openParentPage(testsupport::ScreenHarness& desk,
                                             std::optional<ChildProfile> child = std::nullopt) {
        // The screen is built through a factory so the optional child reaches the constructor.
        // Passing std::nullopt opens the page with no child chosen, which is what most tests do.
        return desk.show<ParentAppointmentsScreen>(
            [child](const ScreenContext& c) -> QWidget* { return new ParentAppointmentsScreen(c, child); });
    }
    void showTab(EducatorAppointmentsScreen* page, int tab) {
        // Events are processed after the switch so the new tab's cards count as visible before the
        // caller's lookups run.
        page->tabBar()->setCurrentIndex(tab);
        QCoreApplication::processEvents();
    }
    // Writes `reason` into the open reason dialog and presses its confirm button.
    void answerReason(QWidget* window, const QString& reason) {
        ModalOverlay* dialog = nullptr;
        // Waits for the reason dialog, which opens some time after the click. The confirm press
        // goes to the dialog found here, so a blank reason that is refused can be answered again
        // in the same dialog.
        QTRY_VERIFY((dialog = overlayWith(window, u"reasonDialog"_s)));
        dialog->findChild<QPlainTextEdit*>(u"reasonTextEdit"_s)->setPlainText(reason);
        QTest::mouseClick(dialog->findChild<QPushButton*>(u"reasonDialogConfirmButton"_s), Qt::LeftButton);
    }
    void sendRequest(ParentAppointmentsScreen* page, const QString& note) {
        MeetingRequestForm* form = page->requestForm();
        // The educator combo appears only after the educators have loaded. Before that the form
        // cannot send.
        QTRY_VERIFY(form->educatorCombo() != nullptr);
        // The drop-down is spoken with its caption, not by its value alone.
        QCOMPARE(a11ytest::uncaptionedDropDowns(form), QStringList());
        form->noteEdit()->setPlainText(note);
        QTest::mouseClick(form->sendButton(), Qt::LeftButton);
        // Waiting for the button to leave its busy state means the write has been answered. Only
        // then does the caller check messages and stored rows.
        QTRY_VERIFY(!form->sendButton()->isBusy());
    }

    int m_seeded = 0;

private Q_SLOTS:
    void initTestCase() {
        // Dora's own parent is parentWithoutClass, and m_school->parent is only one of her
        // guardians. That lets the shared parent answer her sessions in
        // therapyScheduledThenConfirmed. requires_therapy makes her the one child the
        // administrator's form offers.
        startServer();
        // Dora needs therapy; Anna's parent only guards her.
        m_server->seed(u"children"_s,
                       QJsonArray{QJsonObject{{u"id"_s, dora},
                                              {u"school_id"_s, m_school->schoolId},
                                              {u"parent_id"_s, m_school->parentWithoutClass.id},
                                              {u"guardian_ids"_s, QJsonArray{m_school->parentWithoutClass.id,
                                                                             m_school->parent.id}},
                                              {u"first_name"_s, u"Dora"_s},
                                              {u"last_name"_s, u"Verdi"_s},
                                              {u"assigned_class_id"_s, m_school->classA},
                                              {u"requires_therapy"_s, true}}});
    }

    // A double click on "INVIA RICHIESTA" is one press: one request, whether the second click comes while
    // the first write runs or after it answered (loopback answers within a few ms).
    void doubleClickSendsOneRequest_data() {
        // Each gap is the time between the two clicks. The three values cover a second click
        // during the write and after its answer.
        QTest::addColumn<int>("gapMs");
        QTest::newRow("20 ms") << 20;
        QTest::newRow("80 ms") << 80;
        QTest::newRow("150 ms") << 150;
    }
    void doubleClickSendsOneRequest() {
        QFETCH(int, gapMs);
        desktop_input::install();
        testsupport::ScreenHarness desk(*m_server, m_school->parent);
        auto* page = openParentPage(desk);
        QVERIFY(page);
        // The send names one of the parent's children, so the test waits until the children
        // provider holds a value before filling the form.
        QTRY_VERIFY(desk.container().read(supabaseChildrenProvider).hasValue());
        MeetingRequestForm* form = page->requestForm();
        QTRY_VERIFY(form->educatorCombo() != nullptr);
        const QString note = u"Doppio clic dopo %1 ms"_s.arg(gapMs);
        form->noteEdit()->setPlainText(note);
        testsupport::doubleClick(form->sendButton(), gapMs);
        QTRY_VERIFY(desk.messages().contains(u"Richiesta di colloquio inviata con successo!"_s));
        // After the success message, 200 ms more give any second write time to reach the server
        // before the rows are counted.
        QTest::qWait(200);
        const QString mine = u"parent_id=eq."_s + m_school->parent.id;
        // Exactly one row carries the note. The next check, with an empty note, catches a second
        // click that arrived after the form had cleared its note and sent a blank request.
        QCOMPARE(m_server->rows(u"appointment_requests"_s, mine + u"&note=eq."_s + note).size(), 1);
        QCOMPARE(m_server->rows(u"appointment_requests"_s, mine + u"&note=eq."_s).size(), 0);
    }

    // A parent's request waits, the educator fixes it for 16:30 on the day offered, the parent sees the
    // time and cancels it with a reason, and the meeting leaves the educator's tabs.
    void requestConfirmedThenCancelled() {
        testsupport::ScreenHarness parentDesk(*m_server, m_school->parent);
        auto* parentPage = openParentPage(parentDesk);
        QVERIFY(parentPage);
        QTRY_VERIFY(parentDesk.container().read(supabaseChildrenProvider).hasValue());
        // The note is typed with spaces at both ends. It is found later by its trimmed text, which
        // shows the send trims it.
        sendRequest(parentPage, u"  Andamento dell'inserimento "_s);
        QTRY_VERIFY(parentDesk.messages().contains(u"Richiesta di colloquio inviata con successo!"_s));
        // A successful send empties the note field.
        QCOMPARE(parentPage->requestForm()->noteEdit()->toPlainText(), QString());
        MeetingRequestCard* sent = nullptr;
        QTRY_VERIFY((sent = parentCard(parentPage, u"Andamento dell'inserimento"_s)));
        QCOMPARE(chipOf(sent), u"In attesa"_s);
        // A waiting request on the parent's side can be cancelled, but it has no calendar button
        // yet.
        QVERIFY(sent->cancelButton() && !sent->calendarButton());
        const QJsonObject stored = storedRequest(u"note"_s, u"Andamento dell'inserimento"_s);
        // Sent to the first educator offered, about the parent's first child.
        QCOMPARE(stored.value(u"educator_id"_s).toString(),
                 parentPage->requestForm()->educatorCombo()->itemData(0).toString());
        QCOMPARE(stored.value(u"child_name"_s).toString(), u"Anna Rossi"_s);
        QCOMPARE(stored.value(u"parent_name"_s).toString(), u"Test Parent"_s);
        const QString id = stored.value(u"id"_s).toString();

        testsupport::ScreenHarness educatorDesk(*m_server, m_school->educator);
        EducatorAppointmentsScreen* agenda = nullptr;
        openAgenda(educatorDesk, agenda);
        // openAgenda's failure returns only from the helper, so the test stops here itself.
        if (QTest::currentTestFailed()) return;
        // The agenda opens on tab 0, where a waiting request shows confirm and reject buttons.
        MeetingRequestCard* waiting = educatorCard(agenda, u"Andamento dell'inserimento"_s);
        QVERIFY(waiting && waiting->confirmButton() && waiting->rejectButton());
        QCOMPARE(labelText(waiting, u"requestChildLabel"_s), u"Genitore di Anna Rossi"_s);
        QTest::mouseClick(waiting->confirmButton(), Qt::LeftButton);

        // The day: from today to 90 days ahead, tomorrow offered; the last day is taken.
        ModalOverlay* picker = nullptr;
        QTRY_VERIFY((picker = overlayWith(educatorDesk.window(), u"datePickerDialog"_s)));
        auto* calendar = picker->findChild<QCalendarWidget*>(u"pickerCalendar"_s);
        const QDate today = Clock::today();
        // The picker opens on tomorrow. Its range runs from today to today + 90 days. Choosing day
        // 90 then shows the last day is accepted, not just displayed.
        QCOMPARE(calendar->selectedDate(), today.addDays(1));
        QCOMPARE(calendar->minimumDate(), today);
        QCOMPARE(calendar->maximumDate(), today.addDays(90));
        QCOMPARE(picker->findChild<QLabel*>(u"pickerHelpLabel"_s)->text(),
                 u"SELEZIONA GIORNO DEL COLLOQUIO"_s);
        calendar->setSelectedDate(today.addDays(90));
        QTest::mouseClick(picker->findChild<QPushButton*>(u"pickerOkButton"_s), Qt::LeftButton);
        // The time: 16:30 offered and kept.
        QTRY_VERIFY((picker = overlayWith(educatorDesk.window(), u"timePickerDialog"_s)));
        // The time picker offers 16:30, and pressing OK without changes keeps it.
        QCOMPARE(picker->findChild<QSpinBox*>(u"hourSpinBox"_s)->value(), 16);
        QCOMPARE(picker->findChild<QSpinBox*>(u"minuteSpinBox"_s)->value(), 30);
        QTest::mouseClick(picker->findChild<QPushButton*>(u"pickerOkButton"_s), Qt::LeftButton);

        // The expected meeting is the chosen day, today + 90, at the kept time of 16:30. The
        // success message formats it as dd/MM/yyyy HH:mm.
        const QDateTime meeting(today.addDays(90), QTime(16, 30));
        QTRY_VERIFY(educatorDesk.messages().contains(u"Appuntamento confermato per il "_s +
                                                     meeting.toString(u"dd/MM/yyyy HH:mm"_s)));
        QCOMPARE(storedRequest(u"id"_s, id).value(u"status"_s).toString(), u"confirmed"_s);
        // The stored time is parsed back and compared as a QDateTime, so the check does not depend
        // on how the text is formatted.
        QCOMPARE(
            *models::parseIsoDateTime(storedRequest(u"id"_s, id).value(u"scheduled_date_time"_s).toString()),
            meeting);
        // Once confirmed, the card leaves the waiting tab and turns up in tab 1 with its meeting
        // time.
        QTRY_VERIFY(!educatorCard(agenda, u"Andamento dell'inserimento"_s));
        showTab(agenda, 1);
        MeetingRequestCard* confirmed = nullptr;
        QTRY_VERIFY((confirmed = educatorCard(agenda, u"Andamento dell'inserimento"_s)));
        QCOMPARE(labelText(confirmed, u"requestMeetingTimeLabel"_s),
                 u"Fissato per: "_s + meetings::meetingTimeText(meeting));
        QVERIFY(confirmed->cancelButton());

        // The parent's list as the periodic refresh reloads it.
        parentDesk.container().invalidate(supabaseParentAppointmentsProvider);
        QTRY_COMPARE(chipOf(parentCard(parentPage, u"Andamento dell'inserimento"_s)), u"Confermato"_s);
        sent = parentCard(parentPage, u"Andamento dell'inserimento"_s);
        QCOMPARE(labelText(sent, u"requestMeetingTimeLabel"_s),
                 u"Fissato per: "_s + meetings::meetingTimeText(meeting));
        // The calendar button adds nothing itself. It only tells the parent to add the meeting to
        // a calendar by hand.
        QTest::mouseClick(sent->calendarButton(), Qt::LeftButton);
        QTRY_VERIFY(
            parentDesk.messages().contains(u"Aggiungi manualmente l'appuntamento al tuo calendario."_s));

        // A blank reason is refused and the dialog stays; the written one is stored trimmed.
        QTest::mouseClick(sent->cancelButton(), Qt::LeftButton);
        // A reason made only of spaces counts as blank. It is refused, the dialog stays open and
        // the stored status is still confirmed.
        answerReason(parentDesk.window(), u"   "_s);
        QTRY_VERIFY(parentDesk.messages().contains(u"Inserisci il motivo dell'annullamento."_s));
        QVERIFY(overlayWith(parentDesk.window(), u"reasonDialog"_s));
        QCOMPARE(storedRequest(u"id"_s, id).value(u"status"_s).toString(), u"confirmed"_s);
        // The reason is typed with spaces at both ends and is stored and shown trimmed.
        answerReason(parentDesk.window(), u" Bambino malato "_s);
        QTRY_VERIFY(parentDesk.messages().contains(u"Colloquio annullato con successo."_s));
        QTRY_COMPARE(chipOf(parentCard(parentPage, u"Andamento dell'inserimento"_s)), u"Annullato"_s);
        sent = parentCard(parentPage, u"Andamento dell'inserimento"_s);
        QCOMPARE(labelText(sent, u"requestReasonLabel"_s), u"Motivo annullamento: Bambino malato"_s);
        // A cancelled request offers neither cancel nor calendar.
        QVERIFY(!sent->cancelButton() && !sent->calendarButton());
        const QJsonObject cancelled = storedRequest(u"id"_s, id);
        QCOMPARE(cancelled.value(u"status"_s).toString(), u"canceled"_s);
        QCOMPARE(cancelled.value(u"cancellation_reason"_s).toString(), u"Bambino malato"_s);
        // Cancelling keeps the meeting time that was fixed.
        QVERIFY(!cancelled.value(u"scheduled_date_time"_s).isNull());

        // A cancelled meeting is in none of the educator's tabs.
        educatorDesk.container().invalidate(supabaseAppointmentRequestsProvider);
        for (int tab = 0; tab < 3; ++tab) {
            showTab(agenda, tab);
            QTRY_VERIFY(!educatorCard(agenda, u"Andamento dell'inserimento"_s));
        }
    }

    // A rejection and a cancellation by the educator: the reason on the educator's card where one stays,
    // and on the parent's.
    void educatorDeclinesWithAReason_data() {
        // Columns: the status seeded, the text expected on the dialog's confirm button, the status
        // expected in the database, and the success message.
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("confirmLabel");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("snackbar");
        // tabAfter is the tab where the declined card should end up. A rejected request moves to
        // tab 2, while a cancelled meeting leaves every tab.
        QTest::addColumn<int>("tabAfter"); // -1: in no tab
        QTest::addColumn<QString>("parentChip");
        QTest::newRow("waiting request rejected")
            << u"pending"_s << u"Rifiuta"_s << u"rejected"_s << u"Richiesta di colloquio rifiutata."_s << 2
            << u"Rifiutato"_s;
        QTest::newRow("confirmed meeting cancelled")
            << u"confirmed"_s << u"Annulla Colloquio"_s << u"canceled"_s
            << u"Colloquio annullato con successo."_s << -1 << u"Annullato"_s;
    }
    void educatorDeclinesWithAReason() {
        QFETCH(QString, status);
        QFETCH(QString, confirmLabel);
        QFETCH(QString, stored);
        QFETCH(QString, snackbar);
        QFETCH(int, tabAfter);
        QFETCH(QString, parentChip);
        // The note includes the status, so the two data rows never match each other's card.
        const QString note = u"Richiesta "_s + status;
        // Both rows get a time two days ahead at 10:00, including the pending one. That lets the
        // test check that a waiting request shows a time it already has.
        const QDateTime meeting(Clock::today().addDays(2), QTime(10, 0));
        const QString id = requestRow(note, status, m_school->parent.id, m_school->educator.id, meeting);

        testsupport::ScreenHarness educatorDesk(*m_server, m_school->educator);
        EducatorAppointmentsScreen* agenda = nullptr;
        openAgenda(educatorDesk, agenda);
        if (QTest::currentTestFailed()) return;
        // A pending row is looked for in tab 0 and a confirmed row in tab 1.
        showTab(agenda, status == u"pending"_s ? 0 : 1);
        MeetingRequestCard* card = educatorCard(agenda, note);
        QVERIFY(card);
        // A waiting request that already has a time shows it.
        QCOMPARE(labelText(card, u"requestMeetingTimeLabel"_s),
                 u"Fissato per: "_s + meetings::meetingTimeText(meeting));
        // A waiting request is declined with reject, and a confirmed meeting with cancel. Both
        // open the same reason dialog.
        QPushButton* decline = status == u"pending"_s ? card->rejectButton() : card->cancelButton();
        QTest::mouseClick(decline, Qt::LeftButton);
        ModalOverlay* dialog = nullptr;
        QTRY_VERIFY((dialog = overlayWith(educatorDesk.window(), u"reasonDialog"_s)));
        QCOMPARE(dialog->findChild<QPushButton*>(u"reasonDialogConfirmButton"_s)->text(), confirmLabel);
        // The dialog's text names the parent who made the request.
        QVERIFY(dialog->findChild<QLabel*>(u"reasonDialogTextLabel"_s)->text().contains(u"Test Parent"_s));
        // The educator's blank-reason message differs from the one the parent gets for a blank
        // cancellation.
        answerReason(educatorDesk.window(), u"  "_s);
        QTRY_VERIFY(educatorDesk.messages().contains(u"Inserisci il motivo."_s));
        answerReason(educatorDesk.window(), u" Impegno imprevisto "_s);
        QTRY_VERIFY(educatorDesk.messages().contains(snackbar));
        QTRY_COMPARE(storedRequest(u"id"_s, id).value(u"status"_s).toString(), stored);
        QCOMPARE(storedRequest(u"id"_s, id).value(u"cancellation_reason"_s).toString(),
                 u"Impegno imprevisto"_s);

        // Only tabAfter may hold the card. There it shows the reason and no meeting time, even
        // though the row still stores one, and it offers no action buttons.
        for (int tab = 0; tab < 3; ++tab) {
            showTab(agenda, tab);
            if (tab != tabAfter) {
                QTRY_VERIFY(!educatorCard(agenda, note));
                continue;
            }
            QTRY_VERIFY((card = educatorCard(agenda, note)));
            QCOMPARE(labelText(card, u"requestReasonBoxTextLabel"_s), u"Impegno imprevisto"_s);
            QCOMPARE(labelText(card, u"requestMeetingTimeLabel"_s), testsupport::missingLabel);
            QVERIFY(!card->confirmButton() && !card->rejectButton() && !card->cancelButton());
        }

        // The parent sees the educator's reason under the same cancellation caption, whether the
        // request was rejected or cancelled.
        testsupport::ScreenHarness parentDesk(*m_server, m_school->parent);
        auto* parentPage = openParentPage(parentDesk);
        MeetingRequestCard* parentSide = nullptr;
        QTRY_VERIFY((parentSide = parentCard(parentPage, note)));
        QCOMPARE(chipOf(parentSide), parentChip);
        QCOMPARE(labelText(parentSide, u"requestReasonLabel"_s),
                 u"Motivo annullamento: Impegno imprevisto"_s);
        QVERIFY(!parentSide->cancelButton() && !parentSide->calendarButton());
    }

    // Opened for a child, the page keeps that child's requests and sessions; the form names the child.
    void pageForOneChild() {
        // Both requests belong to the same parent and educator. They differ only in child_name,
        // Anna Rossi or Bruno Rossi.
        const QString forBruno = u"Per Bruno"_s;
        requestRow(u"Per Anna"_s, u"pending"_s, m_school->parent.id, m_school->educator.id);
        requestRow(forBruno, u"pending"_s, m_school->parent.id, m_school->educator.id, std::nullopt,
                   u"Bruno Rossi"_s);
        // The profile is built by hand with Anna's id and parent. The page uses it to decide which
        // requests and sessions to keep.
        ChildProfile anna;
        anna.id = m_school->anna;
        anna.parentId = m_school->parent.id;
        anna.childInfo.firstName = u"Anna"_s;
        anna.childInfo.lastName = u"Rossi"_s;

        // A session for Dora three days ahead at 15:00, which Anna's page must not show.
        const QString doraSession =
            sessionRow(u"scheduled"_s, QDateTime(Clock::today().addDays(3), QTime(15, 0)));

        testsupport::ScreenHarness desk(*m_server, m_school->parent);
        auto* page = openParentPage(desk, anna);
        QTRY_VERIFY(parentCard(page, u"Per Anna"_s));
        // The request about Bruno is not on Anna's page, even though it belongs to the same
        // parent.
        QVERIFY(!parentCard(page, forBruno));
        // Dora's sessions are not Anna's: no section at all.
        QTRY_VERIFY(page->therapyBody()->state() != AsyncBody::State::loading);
        QCOMPARE(visible<TherapySessionCard>(page).size(), 0);
        QCOMPARE(page->findChild<QLabel*>(u"therapyHeadingLabel"_s), nullptr);

        // A copy of Anna's profile with Dora's id and names. Its parentId stays
        // m_school->parent.id, who is only Dora's guardian.
        ChildProfile doraProfile = anna;
        doraProfile.id = dora;
        doraProfile.childInfo.firstName = u"Dora"_s;
        doraProfile.childInfo.lastName = u"Verdi"_s;
        auto* doraPage = openParentPage(desk, doraProfile);
        // The heading appears once Dora's sessions are found, and it uses her first name.
        QTRY_VERIFY(doraPage->findChild<QLabel*>(u"therapyHeadingLabel"_s));
        QCOMPARE(doraPage->findChild<QLabel*>(u"therapyHeadingLabel"_s)->text(),
                 u"Terapie in Programma per Dora"_s);
        QStringList shown;
        for (TherapySessionCard* card : visible<TherapySessionCard>(doraPage))
            shown.append(card->session().id);
        QVERIFY(shown.contains(doraSession));
        // Requests about Anna stay off Dora's page.
        QVERIFY(!parentCard(doraPage, u"Per Anna"_s));
    }

    // The administrator schedules a session for the only child asking for therapy; a parent who only guards
    // her confirms the presence; the administrator then sees it answered, without the delete button.
    void therapyScheduledThenConfirmed() {
        testsupport::ScreenHarness adminDesk(*m_server, m_school->admin);
        auto* admin = adminDesk.show<AdminTherapiesScreen>();
        QVERIFY(admin);
        TherapyScheduleForm* form = admin->scheduleForm();
        QTRY_VERIFY(form->childCombo() != nullptr);
        QComboBox* children = form->childCombo();
        // Dora is the only child requiring therapy, so the combo has one entry and starts with
        // nothing selected.
        QCOMPARE(children->count(), 1);
        QCOMPARE(children->itemText(0), u"Dora Verdi"_s);
        QCOMPARE(children->currentIndex(), -1);
        // Pressing schedule without a child is refused with a message.
        QTest::mouseClick(form->scheduleButton(), Qt::LeftButton);
        QTRY_VERIFY(adminDesk.messages().contains(u"Seleziona un bambino."_s));

        children->setCurrentIndex(0);
        // setCurrentIndex does not emit activated, so the test emits it by hand, the way a user's
        // pick would reach the form.
        Q_EMIT children->activated(0);
        QTest::mouseClick(form->dateButton(), Qt::LeftButton);
        ModalOverlay* picker = nullptr;
        QTRY_VERIFY((picker = overlayWith(adminDesk.window(), u"datePickerDialog"_s)));
        auto* calendar = picker->findChild<QCalendarWidget*>(u"pickerCalendar"_s);
        const QDate today = Clock::today();
        QCOMPARE(calendar->minimumDate(), today);
        // The administrator may schedule up to 365 days ahead, while the educator's picker allows
        // only 90.
        QCOMPARE(calendar->maximumDate(), today.addDays(365));
        calendar->setSelectedDate(today);
        QTest::mouseClick(picker->findChild<QPushButton*>(u"pickerOkButton"_s), Qt::LeftButton);
        QTest::mouseClick(form->timeButton(), Qt::LeftButton);
        QTRY_VERIFY((picker = overlayWith(adminDesk.window(), u"timePickerDialog"_s)));
        // Earlier than now is allowed: the session may be one that already took place today.
        picker->findChild<QSpinBox*>(u"hourSpinBox"_s)->setValue(0);
        picker->findChild<QSpinBox*>(u"minuteSpinBox"_s)->setValue(5);
        QTest::mouseClick(picker->findChild<QPushButton*>(u"pickerOkButton"_s), Qt::LeftButton);
        QTRY_COMPARE(form->timeButton()->text(), u"00:05"_s);
        QCOMPARE(form->dateButton()->text(), today.toString(u"dd/MM/yyyy"_s));
        form->notesEdit()->setPlainText(u" logopedia "_s);
        QTest::mouseClick(form->scheduleButton(), Qt::LeftButton);
        QTRY_VERIFY(adminDesk.messages().contains(u"Terapia programmata con successo!"_s));
        // After scheduling, the notes and the child choice are cleared, but the date and time stay
        // for the next session.
        QCOMPARE(form->notesEdit()->toPlainText(), QString());
        QCOMPARE(form->childCombo()->currentIndex(), -1);
        QCOMPARE(form->dateButton()->text(), today.toString(u"dd/MM/yyyy"_s));
        QCOMPARE(form->timeButton()->text(), u"00:05"_s);

        // Filtering on notes=eq.logopedia finds the row only if the notes were stored trimmed.
        const QJsonArray sessions =
            m_server->rows(u"therapy_appointments"_s, u"notes=eq.logopedia&child_id=eq."_s + dora);
        QCOMPARE(sessions.size(), 1);
        const QJsonObject session = sessions.first().toObject();
        QCOMPARE(session.value(u"status"_s).toString(), u"scheduled"_s);
        QCOMPARE(session.value(u"child_name"_s).toString(), u"Dora Verdi"_s);
        QCOMPARE(*models::parseIsoDateTime(session.value(u"scheduled_date_time"_s).toString()),
                 QDateTime(today, QTime(0, 5)));
        const QString id = session.value(u"id"_s).toString();
        // The row is searched again on every call, because a reload rebuilds the list and an older
        // pointer may belong to a row that is gone. It is found by the notes in its subtitles.
        auto historyRow = [&]() -> ListTile* {
            for (ListTile* row : visible<ListTile>(admin->historyBody()))
                if (row->subtitles().contains(u"logopedia"_s)) return row;
            return nullptr;
        };
        QTRY_VERIFY(historyRow());
        QCOMPARE(historyRow()->title(), u"Dora Verdi - In Programma"_s);
        // A session still in programme offers a delete button in the history.
        QVERIFY(historyRow()->findChild<QToolButton*>(u"deleteTherapyButton"_s));

        testsupport::ScreenHarness parentDesk(*m_server, m_school->parent);
        auto* parent = openParentPage(parentDesk);
        TherapySessionCard* card = nullptr;
        // Re-evaluated after each change, since answering a session rebuilds its card.
        const auto sessionCard = [&]() -> TherapySessionCard* {
            for (TherapySessionCard* c : visible<TherapySessionCard>(parent))
                if (c->session().id == id) return c;
            return nullptr;
        };
        QTRY_VERIFY((card = sessionCard()));
        QCOMPARE(chipOf(card), u"In Programma"_s);
        QCOMPARE(labelText(card, u"therapyNotesLabel"_s), u"Note: logopedia"_s);
        testsupport::clickLaidOut(card->presentButton());
        QTRY_COMPARE(chipOf(sessionCard()), u"Presente"_s);
        // Once answered, the session offers neither present nor absent.
        QVERIFY(!sessionCard()->presentButton() && !sessionCard()->absentButton());
        // A successful answer shows no message. The chip changing is the only feedback.
        QVERIFY(parentDesk.messages().isEmpty());
        QCOMPARE(m_server->rows(u"therapy_appointments"_s, u"id=eq."_s + id)
                     .first()
                     .toObject()
                     .value(u"status"_s)
                     .toString(),
                 u"present"_s);

        // The reload shows the answered session, and an answered session can no longer be deleted.
        adminDesk.container().invalidate(supabaseTherapyAppointmentsProvider);
        QTRY_COMPARE(historyRow()->title(), u"Dora Verdi - Presente"_s);
        QVERIFY(!historyRow()->findChild<QToolButton*>(u"deleteTherapyButton"_s));
    }

    // Only a scheduled session is deleted, and only after "Elimina".
    void deletingAScheduledSession() {
        // The session is five days ahead at 09:00. Its first subtitle in the history is that time
        // as dd/MM/yyyy HH:mm, which is how deleteButton finds the row.
        const QString id = sessionRow(u"scheduled"_s, QDateTime(Clock::today().addDays(5), QTime(9, 0)));
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = desk.show<AdminTherapiesScreen>();
        // Returns null both when the row is gone and when the row has no delete button. The final
        // check relies on this.
        const auto deleteButton = [&]() -> QToolButton* {
            for (ListTile* row : visible<ListTile>(page->historyBody()))
                if (row->subtitles().constFirst() ==
                    QDateTime(Clock::today().addDays(5), QTime(9, 0)).toString(u"dd/MM/yyyy HH:mm"_s))
                    return row->findChild<QToolButton*>(u"deleteTherapyButton"_s);
            return nullptr;
        };
        QTRY_VERIFY(deleteButton());
        // The first pass cancels the question and the row stays. The second pass confirms and the
        // row is removed from the table.
        for (const bool confirm : {false, true}) {
            // Given back once the question refused has been answered.
            QTRY_VERIFY(deleteButton()->isEnabled());
            QTest::mouseClick(deleteButton(), Qt::LeftButton);
            ModalOverlay* dialog = nullptr;
            QTRY_VERIFY((dialog = overlayWith(desk.window(), u"confirmDialog"_s)));
            QCOMPARE(dialog->findChild<QLabel*>(u"confirmDialogTextLabel"_s)->text(),
                     u"Vuoi eliminare questo appuntamento?"_s);
            QTest::mouseClick(dialog->findChild<QPushButton*>(confirm ? u"confirmDialogConfirmButton"_s
                                                                      : u"confirmDialogCancelButton"_s),
                              Qt::LeftButton);
            QTRY_VERIFY(!overlayWith(desk.window(), u"confirmDialog"_s));
            // The server row count is polled, so the check waits for the delete to reach the
            // server.
            QTRY_COMPARE(m_server->rows(u"therapy_appointments"_s, u"id=eq."_s + id).size(), confirm ? 0 : 1);
        }
        QTRY_VERIFY(!deleteButton());
    }

    // Without a page child the request names the parent's first child, read at the send: a refused read
    // refuses the send (nothing stored, the note kept), never a request about "Bambino"; the next send,
    // the refusal over, names the child.
    void requestNamesTheChildReadAtTheSend() {
        // The flag lives in a shared_ptr so the predicate copied into the front sees the change
        // made further down.
        auto refusing = std::make_shared<bool>(true);
        // The front refuses every exchange for which the predicate is true. Here that is each GET
        // on the children table while the flag is set, and every other request passes through.
        testsupport::RefusingFront front(*m_server, [refusing](const server::HttpExchange& e) {
            return *refusing && e.method == "GET" && e.path.endsWith(u"/children"_s);
        });
        testsupport::ScreenHarness desk(front.client(m_school->parent));
        auto* page = openParentPage(desk);
        const QString note = u"Nome letto all'invio"_s;
        const QString sent = u"Richiesta di colloquio inviata con successo!"_s;
        sendRequest(page, note);
        // Some message is shown, but not the success one. The note stays in the field and nothing
        // is stored.
        QTRY_VERIFY(!desk.messages().isEmpty());
        QVERIFY(!desk.messages().contains(sent));
        QCOMPARE(page->requestForm()->noteEdit()->toPlainText(), note);
        QVERIFY(storedRequest(u"note"_s, note).isEmpty());

        *refusing = false;
        // The second press sends the note that was kept, without retyping it. With reads allowed
        // again, the request names Anna Rossi.
        QTest::mouseClick(page->requestForm()->sendButton(), Qt::LeftButton);
        QTRY_VERIFY(desk.messages().contains(sent));
        QCOMPARE(storedRequest(u"note"_s, note).value(u"child_name"_s).toString(), u"Anna Rossi"_s);
    }

    // The parent cancelled the request after the educator's agenda was drawn: her "Conferma" says the
    // request changed meanwhile (never the database's "Riprova"), writes nothing and the list reloads
    // without it.
    void confirmingARequestCancelledMeanwhile() {
        const QString note = u"Annullata nel frattempo"_s;
        const QString id = requestRow(note, u"pending"_s, m_school->parent.id, m_school->educator.id);
        testsupport::ScreenHarness educatorDesk(*m_server, m_school->educator);
        EducatorAppointmentsScreen* agenda = nullptr;
        openAgenda(educatorDesk, agenda);
        if (QTest::currentTestFailed()) return;
        QVERIFY(educatorCard(agenda, note));
        auto parent = testsupport::clientFor(*m_server, m_school->parent);
        // The parent's cancellation is written straight through the data service, going from
        // pending to canceled, while the educator's agenda still shows the request as waiting.
        testsupport::await(SupabaseDataService(*parent).updateAppointmentStatus(
            id, AppointmentStatus::pending, AppointmentStatus::canceled, std::nullopt, u"Bambino malato"_s));

        // The card is the one drawn before the change. Confirming it goes through the date and
        // time pickers with their offered values.
        testsupport::clickLaidOut(educatorCard(agenda, note)->confirmButton());
        ModalOverlay* picker = nullptr;
        QTRY_VERIFY((picker = overlayWith(educatorDesk.window(), u"datePickerDialog"_s)));
        QTest::mouseClick(picker->findChild<QPushButton*>(u"pickerOkButton"_s), Qt::LeftButton);
        QTRY_VERIFY((picker = overlayWith(educatorDesk.window(), u"timePickerDialog"_s)));
        QTest::mouseClick(picker->findChild<QPushButton*>(u"pickerOkButton"_s), Qt::LeftButton);

        // The only message is the stale-write one, with no database error besides it.
        QTRY_COMPARE(educatorDesk.messages(), QStringList{StaleWriteError::message()});
        const QJsonObject stored = storedRequest(u"id"_s, id);
        QCOMPARE(stored.value(u"status"_s).toString(), u"canceled"_s);
        // The failed confirm wrote no meeting time over the cancelled row.
        QVERIFY(stored.value(u"scheduled_date_time"_s).isNull());
        QTRY_VERIFY(!educatorCard(agenda, note));
    }

    // The educator confirms the meeting while the parent writes why she cancels it: her cancellation is
    // refused, the card shows the meeting as it now is, and the next try opens with the reason she typed.
    void refusedCancellationKeepsTheReason() {
        const QString note = u"Confermato nel frattempo"_s;
        const QString id = requestRow(note, u"pending"_s, m_school->parent.id, m_school->educator.id);
        testsupport::ScreenHarness desk(*m_server, m_school->parent);
        auto* page = openParentPage(desk);
        QVERIFY(page);
        QTRY_VERIFY(parentCard(page, note) && parentCard(page, note)->cancelButton());
        testsupport::clickLaidOut(parentCard(page, note)->cancelButton());
        ModalOverlay* dialog = nullptr;
        QTRY_VERIFY((dialog = overlayWith(desk.window(), u"reasonDialog"_s)));
        // The first reason dialog opens empty.
        QCOMPARE(dialog->findChild<QPlainTextEdit*>(u"reasonTextEdit"_s)->toPlainText(), QString());
        const QDateTime meeting(Clock::today().addDays(3), QTime(16, 30));
        // The row is seeded again under the same id as confirmed with a time, while the parent's
        // dialog is still open.
        requestRow(note, u"confirmed"_s, m_school->parent.id, m_school->educator.id, meeting, u"Anna Rossi"_s,
                   id);
        answerReason(desk.window(), u"Imprevisto lavorativo"_s);
        // One message, saying the request changed meanwhile, and the stored status stays
        // confirmed.
        QTRY_COMPARE(desk.messages().size(), 1);
        QVERIFY(desk.messages().first().contains(u"modificato o eliminato nel frattempo"_s));
        QCOMPARE(storedRequest(u"id"_s, id).value(u"status"_s).toString(), u"confirmed"_s);
        // The card reloads to show the confirmed meeting, which still offers cancel.
        QTRY_COMPARE(chipOf(parentCard(page, note)), u"Confermato"_s);

        testsupport::clickLaidOut(parentCard(page, note)->cancelButton());
        QTRY_VERIFY((dialog = overlayWith(desk.window(), u"reasonDialog"_s)));
        // The reopened dialog already holds the reason typed before, so confirming at once stores
        // it.
        QCOMPARE(dialog->findChild<QPlainTextEdit*>(u"reasonTextEdit"_s)->toPlainText(),
                 u"Imprevisto lavorativo"_s);
        QTest::mouseClick(dialog->findChild<QPushButton*>(u"reasonDialogConfirmButton"_s), Qt::LeftButton);
        QTRY_VERIFY(desk.messages().contains(u"Colloquio annullato con successo."_s));
        const QJsonObject cancelled = storedRequest(u"id"_s, id);
        QCOMPARE(cancelled.value(u"status"_s).toString(), u"canceled"_s);
        QCOMPARE(cancelled.value(u"cancellation_reason"_s).toString(), u"Imprevisto lavorativo"_s);
    }

    // In demo mode the parent's list of requests stays empty: a request is not sent, the form says so and
    // keeps the note.
    void demoModeSendsNoRequest() {
        // The harness has no signed-in user. Demo mode and the parent role are set directly as
        // container state.
        testsupport::ScreenHarness desk(*m_server);
        desk.container().setState(isDemoModeProvider, true);
        desk.container().setState(demoRoleProvider, std::optional<UserRole>(UserRole::parent));
        auto* page = openParentPage(desk);
        QVERIFY(page);
        const QString note = u"Richiesta in prova"_s;
        sendRequest(page, note);
        // The one message says nothing was sent, the note is kept and no row is stored.
        QTRY_COMPARE(desk.messages(), QStringList{demo::nothingSentText()});
        QCOMPARE(page->requestForm()->noteEdit()->toPlainText(), note);
        QVERIFY(storedRequest(u"note"_s, note).isEmpty());
    }

    // A status change the server refuses is said, and the list reloads to what is stored.
    void refusedChangesAreShown() {
        // Every PATCH to either table is refused, while reads go through. So status changes fail
        // and reloads still work.
        testsupport::RefusingFront front(*m_server, [](const server::HttpExchange& e) {
            return e.method == "PATCH" && (e.path.endsWith(u"/appointment_requests"_s) ||
                                           e.path.endsWith(u"/therapy_appointments"_s));
        });
        // Each desk talks to the server through the refusing front with that user's client.
        const auto deskThrough = [&](const testsupport::SeededUser& user) {
            return std::make_unique<testsupport::ScreenHarness>(front.client(user));
        };
        const QString note = u"Rifiuto non accettato"_s;
        const QString requestId = requestRow(note, u"pending"_s, m_school->parent.id, m_school->educator.id);
        const QString sessionId =
            sessionRow(u"scheduled"_s, QDateTime(Clock::today().addDays(7), QTime(11, 0)));

        auto educatorDesk = deskThrough(m_school->educator);
        EducatorAppointmentsScreen* agenda = nullptr;
        openAgenda(*educatorDesk, agenda);
        if (QTest::currentTestFailed()) return;
        QVERIFY(educatorCard(agenda, note));
        // Changed elsewhere meanwhile: the reload after the refusal brings it.
        requestRow(note, u"pending"_s, m_school->parent.id, m_school->educator.id, std::nullopt,
                   u"Anna Rossi"_s, requestId, u"Maria Rossi"_s);
        testsupport::clickLaidOut(educatorCard(agenda, note)->rejectButton());
        answerReason(educatorDesk->window(), u"Assenza"_s);
        QTRY_COMPARE(educatorDesk->messages().size(), 1);
        // The message starts with the update-failure caption followed by the server's reason, and
        // the success message is absent.
        QVERIFY(educatorDesk->messages().first().startsWith(u"Aggiornamento del colloquio non riuscito: "_s));
        QVERIFY(!educatorDesk->messages().contains(u"Richiesta di colloquio rifiutata."_s));
        QTRY_COMPARE(labelText(educatorCard(agenda, note), u"requestParentLabel"_s), u"Maria Rossi"_s);
        // After the reload the request is still waiting and can be rejected again.
        QVERIFY(educatorCard(agenda, note)->rejectButton());
        QCOMPARE(storedRequest(u"id"_s, requestId).value(u"status"_s).toString(), u"pending"_s);

        auto parentDesk = deskThrough(m_school->parent);
        auto* parent = openParentPage(*parentDesk);
        const auto sessionCard = [&]() -> TherapySessionCard* {
            for (TherapySessionCard* c : visible<TherapySessionCard>(parent))
                if (c->session().id == sessionId) return c;
            return nullptr;
        };
        QTRY_VERIFY(sessionCard());
        // The session's notes are changed on the server before the refused answer, so the reload
        // can be seen on the card.
        sessionRow(u"scheduled"_s, QDateTime(Clock::today().addDays(7), QTime(11, 0)), sessionId,
                   u"psicomotricità"_s);
        testsupport::clickLaidOut(sessionCard()->absentButton());
        QTRY_COMPARE(parentDesk->messages().size(), 1);
        // A refused answer is shown with its own caption.
        QVERIFY(parentDesk->messages().first().startsWith(u"Risposta non registrata: "_s));
        // The session is as stored, and can be answered again.
        QTRY_COMPARE(labelText(sessionCard(), u"therapyNotesLabel"_s), u"Note: psicomotricità"_s);
        QCOMPARE(chipOf(sessionCard()), u"In Programma"_s);
        // The absent button is back and enabled, so the parent can try again.
        QVERIFY(sessionCard()->absentButton() && sessionCard()->absentButton()->isEnabled());
        QCOMPARE(m_server->rows(u"therapy_appointments"_s, u"id=eq."_s + sessionId)
                     .first()
                     .toObject()
                     .value(u"status"_s),
                 QJsonValue(u"scheduled"_s));
    }
};

PIMBROOK_TEST_CLASS(MeetingsTest)
#include "test_meetings.moc"
