// The administrator's staff page and the educator account sheet against the in-process server: the list
// with its class tags, the new temporary password, deletion, the tour that closes the page with its
// outcome, and the sheet's creation and editing of accounts.

#include "recording_speech_engine.h"
#include "screens/admin/add_educator_dialog.h"
#include "screens/admin/admin_educators_screen.h"
#include "screens/admin/class_tag.h"
#include "screens/admin/reset_password_dialog.h"
#include "services/data/account_landing.h"
#include "services/data/guarded_write.h"
#include "services/providers/people_providers.h"
#include "settle.h"
#include "staff_fixture.h"
#include "test_registry.h"
#include "tour_lookup.h"
#include "widgets/async_body.h"
#include "widgets/chip_group.h"
#include "widgets/floating_action_button.h"
#include "widgets/icon_combo_box.h"
#include "widgets/list_tile.h"
#include "widgets/progress_button.h"
#include "widgets/tour_step_card.h"
#include "widgets/tutorial_session.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace admintest;

namespace {

// Collects the text of every ClassTag under the row, in the order findChildren returns them, which
// the exact-list comparisons below rely on. A null row gives an empty list, so callers can pass
// rowOf results straight in, even while a reload has not yet shown the row.
QStringList tagsOf(ListTile* row) {
    QStringList names;
    if (!row) return names;
    for (const ClassTag* tag : row->findChildren<ClassTag*>())
        names.append(tag->text());
    return names;
}

// Finds the row's menu named educatorMenu, then the action whose object name is the given value
// ("edit", "reset_password" or "delete"), and triggers it directly without opening the menu. A
// failed QVERIFY here returns only from this helper: the failure is recorded, but the calling test
// goes on to its next line.
void trigger(ListTile* row, const QString& value) {
    QAction* action = row->findChild<QMenu*>(u"educatorMenu"_s)->findChild<QAction*>(value);
    QVERIFY(action);
    action->trigger();
}

// Returns the first chip whose shown text matches. It returns null when the sheet has no chip
// group at all, as for a school without classes, or when no chip has that text.
Chip* chipNamed(AddEducatorDialog* sheet, const QString& name) {
    if (!sheet->classChips()) return nullptr;
    for (Chip* chip : sheet->classChips()->chips())
        if (chip->text() == name) return chip;
    return nullptr;
}

} // namespace

// Each test makes its own school with newSchool, so staff rows and class links from one test never
// show up in another. Only the request log is cleared between tests.
class AdminStaffTest : public StaffScreenTest {
    Q_OBJECT

    AdminEducatorsScreen* staffPage(testsupport::ScreenHarness& desk, bool tour = false) {
        // Called before the page is built, as the tour test also does before pushing its page.
        useDomain(desk);
        // The factory passes the tour flag into the constructor. With false the page starts no
        // tour session, as listShowsEducatorsWithTheirClasses checks.
        auto* page = desk.show<AdminEducatorsScreen>(
            [tour](const ScreenContext& c) -> QWidget* { return new AdminEducatorsScreen(c, tour); });
        // QTRY_VERIFY expands to a bare return on failure, which cannot compile in a function
        // returning a pointer. The lambda takes that return, so on a timeout the failure is
        // recorded and the page is still handed back.
        [&] { QTRY_VERIFY(page->body()->state() != AsyncBody::State::loading); }();
        return page;
    }
    // Waits first for the sheet to exist anywhere under the desk window, then for its class chips,
    // so callers can click chips at once. If the first wait times out, the lambda returns early
    // and null comes back.
    AddEducatorDialog* sheetOver(testsupport::ScreenHarness& desk) {
        AddEducatorDialog* sheet = nullptr;
        [&] {
            // The doubled parentheses mark the assignment inside the condition as intended; each
            // retry searches again.
            QTRY_VERIFY((sheet = desk.window()->findChild<AddEducatorDialog*>()));
            QTRY_VERIFY(sheet->classChips());
        }();
        return sheet;
    }
    // Same pattern as sheetOver: the dialog pointer stays null if it never appears within the QTRY
    // timeout.
    ResetPasswordDialog* resetDialog(testsupport::ScreenHarness& desk) {
        ResetPasswordDialog* dialog = nullptr;
        [&] { QTRY_VERIFY((dialog = desk.window()->findChild<ResetPasswordDialog*>())); }();
        return dialog;
    }

private Q_SLOTS:
    void initTestCase() { startServer(); }
    // Runs before every test so that the request counts, such as accountAdminCalls, start from
    // this test's own calls.
    void init() { clearLog(); }

    // In the provider's order, each with the classes linked to it: a link to a class of another school
    // shows nowhere, an educator without links shows no tags.
    void listShowsEducatorsWithTheirClasses() {
        // Giulia is linked to two classes of her school and to classX of the fixture's other
        // school. Only Api and Farfalle may come back as tags.
        const StaffSchool school = newSchool();
        const auto giulia = newEducator(school, u"giulia@staff.it"_s, u"Giulia"_s, u"Bianchi"_s,
                                        {school.api, m_school->classX, school.farfalle});
        const auto marco = newEducator(school, u"marco@staff.it"_s, u"Marco"_s, u"Neri"_s);
        testsupport::ScreenHarness desk(*m_server, school.admin);
        AdminEducatorsScreen* page = staffPage(desk);

        ListTile* giuliaRow = page->rowOf(giulia.id);
        QVERIFY(giuliaRow);
        QCOMPARE(giuliaRow->title(), u"Giulia Bianchi"_s);
        QCOMPARE(giuliaRow->subtitles(), QStringList{u"giulia@staff.it"_s});
        QCOMPARE(tagsOf(giuliaRow), (QStringList{u"Api"_s, u"Farfalle"_s}));
        ListTile* marcoRow = page->rowOf(marco.id);
        QVERIFY(marcoRow);
        QVERIFY(tagsOf(marcoRow).isEmpty());
        // With no tags, the tile has nothing below its subtitles, not even an empty container.
        QVERIFY(!marcoRow->belowSubtitles());
        // The menu offers the three actions, in order.
        QStringList labels;
        // Reads the actions in their menu order, not sorted, so the comparison also checks the
        // order.
        for (QAction* action : marcoRow->findChild<QMenu*>(u"educatorMenu"_s)->actions())
            labels.append(action->text());
        QCOMPARE(labels, (QStringList{u"Modifica Dati"_s, u"Resetta Password"_s, u"Elimina"_s}));
        // The page was built with tour=false, so no session may have started.
        QVERIFY(!testsupport::tourSession(page));
    }

    void emptyStaffShowsTheHint() {
        const StaffSchool school = newSchool();
        testsupport::ScreenHarness desk(*m_server, school.admin);
        AdminEducatorsScreen* page = staffPage(desk);
        // A school with no educators ends loading in the empty state rather than with an empty
        // list, and the add button stays reachable.
        QCOMPARE(page->body()->state(), AsyncBody::State::empty);
        auto* hint = page->findChild<QLabel*>(u"noEducatorsLabel"_s);
        QVERIFY(hint);
        QCOMPARE(hint->text(), u"Nessun educatore creato.\nPremi il tasto + per aggiungerne uno."_s);
        QVERIFY(page->addButton()->isVisible());
    }

    // The tour points at the list (here its empty text) and at the button, and closes the page with true
    // when it ends, with false when it is closed.
    void tourClosesThePageWithItsOutcome_data() {
        QTest::addColumn<bool>("finish");
        QTest::newRow("finished") << true;
        QTest::newRow("closed") << false;
    }
    void tourClosesThePageWithItsOutcome() {
        QFETCH(bool, finish);
        // The recording engine is installed before the page is built, so every sentence the tour
        // speaks is captured for the check at the end.
        auto speech = std::make_shared<RecordingSpeechEngine>();
        TutorialSession::setSpeechEngine(speech);
        const StaffSchool school = newSchool();
        testsupport::ScreenHarness desk(*m_server, school.admin);
        useDomain(desk);
        // Opening /home first gives the pushed page a location beneath it to return to. pushPage
        // yields the page's result once it closes.
        desk.open({}, u"/home"_s, {u"/home"_s});
        auto pushed = desk.router().pushPage(
            [&desk]() -> QWidget* { return new AdminEducatorsScreen(desk.context(), true); });
        QPointer<AdminEducatorsScreen> page = desk.page<AdminEducatorsScreen>();
        QVERIFY(page);

        TourOverlay* overlay = nullptr;
        // The page pointer is checked on every retry because the page can close itself. The
        // overlay is fetched again each time as well.
        QTRY_VERIFY(page && (overlay = testsupport::tourOverlay(page)) && overlay->isFocused());
        QCOMPARE(overlay->currentIndex(), 0);
        QCOMPARE(qobject_cast<TourStepCard*>(overlay->card())->title(), u"📋 Lista Educatori"_s);
        // The school has no educators, so the list anchor is the empty-state label itself.
        QCOMPARE(testsupport::tourHost(page)->anchor(u"lista_staff"_s),
                 page->findChild<QLabel*>(u"noEducatorsLabel"_s));
        if (finish) {
            // Two presses of next go through both steps. The second press ends the tour, with no
            // third step.
            QTest::mouseClick(overlay->findChild<QPushButton*>(u"tourNextButton"_s), Qt::LeftButton);
            QTRY_VERIFY(page && (overlay = testsupport::tourOverlay(page)) && overlay->currentIndex() == 1);
            QCOMPARE(qobject_cast<TourStepCard*>(overlay->card())->title(), u"➕ Nuovo Educatore"_s);
            QCOMPARE(testsupport::tourHost(page)->anchor(u"add_staff"_s), page->addButton());
            QTest::mouseClick(overlay->findChild<QPushButton*>(u"tourNextButton"_s), Qt::LeftButton);
        } else {
            QTest::mouseClick(overlay->findChild<QPushButton*>(u"tourCloseButton"_s), Qt::LeftButton);
        }
        // The outcome is the page's close value: true after the last step, false after the close
        // button.
        const std::optional<QVariant> result = testsupport::await(std::move(pushed));
        QVERIFY(result);
        QCOMPARE(result->toBool(), finish);
        QTRY_COMPARE(desk.location(), u"/home"_s);
        // No closing sentence is spoken after the last step.
        QVERIFY(!speech->spoken().contains(TutorialSession::completionSentence));
    }

    // The new password is sent exactly as typed and forces a change at the next sign-in; an empty field
    // keeps the dialog open, and cancelling writes nothing.
    void resetPassword() {
        const StaffSchool school = newSchool();
        const auto giulia = newEducator(school, u"giulia.reset@staff.it"_s, u"Giulia"_s, u"Bianchi"_s);
        testsupport::ScreenHarness desk(*m_server, school.admin);
        AdminEducatorsScreen* page = staffPage(desk);

        // The first round is cancelled: the dialog must be destroyed and nothing written.
        trigger(page->rowOf(giulia.id), u"reset_password"_s);
        ResetPasswordDialog* dialog = resetDialog(desk);
        QCOMPARE(dialog->findChild<QLabel*>(u"resetPasswordTextLabel"_s)->text(),
                 u"Stai per resettare la password di Giulia Bianchi. L'educatore dovrà cambiarla al suo "
                 "prossimo accesso."_s);
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!desk.window()->findChild<ResetPasswordDialog*>());

        trigger(page->rowOf(giulia.id), u"reset_password"_s);
        dialog = resetDialog(desk);
        // Confirming with the field left empty must keep the same dialog object open and send no
        // account-admin call. settle lets any request that was started reach the server before
        // these checks.
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        testsupport::settle(*m_server);
        QCOMPARE(desk.window()->findChild<ResetPasswordDialog*>(), dialog);
        QCOMPARE(accountAdminCalls(), 0);
        QVERIFY(!profileRow(giulia.id).value(u"requires_password_change"_s).toBool());

        // Under six characters the dialog says why and sends nothing.
        dialog->passwordField()->setText(u"12345"_s);
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        testsupport::settle(*m_server);
        QCOMPARE(desk.window()->findChild<ResetPasswordDialog*>(), dialog);
        QCOMPARE(dialog->passwordField()->errorText(), u"La password deve avere almeno 6 caratteri."_s);
        QCOMPARE(accountAdminCalls(), 0);

        // Leading and trailing spaces are kept: the sign-in below succeeds with exactly " nuova
        // 123 ", which proves the text was not trimmed before sending.
        dialog->passwordField()->setText(u" nuova 123 "_s);
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(
            desk.messages().contains(u"Password resettata con successo! Comunicala all'educatore."_s));
        QVERIFY(!desk.window()->findChild<ResetPasswordDialog*>());
        // A successful reset also sets the flag that forces a password change at the next sign-in.
        QVERIFY(profileRow(giulia.id).value(u"requires_password_change"_s).toBool());
        QVERIFY(!m_server->signInSession(giulia.email, u" nuova 123 "_s).isEmpty());
    }

    void resetPasswordRefused() {
        const StaffSchool school = newSchool();
        const auto giulia = newEducator(school, u"giulia.refused@staff.it"_s, u"Giulia"_s, u"Bianchi"_s);
        // Only account-admin function calls are refused. Reading the staff list still passes
        // through the front.
        testsupport::RefusingFront front(*m_server, [](const server::HttpExchange& e) {
            return e.path.startsWith(u"/functions/v1/account-admin"_s);
        });
        auto desk = adminThroughAs(front, school.admin);
        AdminEducatorsScreen* page = staffPage(*desk);
        trigger(page->rowOf(giulia.id), u"reset_password"_s);
        ResetPasswordDialog* dialog = resetDialog(*desk);
        dialog->passwordField()->setText(u"nuova123"_s);
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(desk->messages().size(), 1);
        QVERIFY(desk->messages().first().startsWith(u"Errore durante il reset della password: "_s));
        // The refused reset leaves the forced-change flag unset, so the profile is not touched
        // before the account call succeeds.
        QVERIFY(!profileRow(giulia.id).value(u"requires_password_change"_s).toBool());
    }

    // Deleting removes the profile only after the confirmation, and the row goes at once.
    void deleteEducator() {
        const StaffSchool school = newSchool();
        const auto giulia =
            newEducator(school, u"giulia.delete@staff.it"_s, u"Giulia"_s, u"Bianchi"_s, {school.farfalle});
        testsupport::ScreenHarness desk(*m_server, school.admin);
        AdminEducatorsScreen* page = staffPage(desk);

        trigger(page->rowOf(giulia.id), u"delete"_s);
        // A QPointer, so that the check after cancelling can tell a destroyed dialog from one that
        // is merely hidden.
        QPointer<QPushButton> cancel;
        QTRY_VERIFY((cancel = desk.window()->findChild<QPushButton*>(u"confirmDialogCancelButton"_s)));
        QCOMPARE(desk.window()->findChild<QLabel*>(u"confirmDialogTitleLabel"_s)->text(),
                 u"Elimina Educatore"_s);
        QTest::mouseClick(cancel, Qt::LeftButton);
        QTRY_VERIFY(!cancel); // the dialog is gone, not only closing
        QVERIFY(!profileRow(giulia.id).isEmpty());
        QVERIFY(desk.messages().isEmpty());

        trigger(page->rowOf(giulia.id), u"delete"_s);
        QPushButton* confirm = nullptr;
        QTRY_VERIFY((confirm = desk.window()->findChild<QPushButton*>(u"confirmDialogConfirmButton"_s)));
        QCOMPARE(confirm->text(), u"Elimina"_s);
        QTest::mouseClick(confirm, Qt::LeftButton);
        // After the confirmation the message appears and the profile row is deleted on the server.
        QTRY_VERIFY(desk.messages().contains(u"Educatore eliminato"_s));
        QVERIFY(profileRow(giulia.id).isEmpty());
        QTRY_VERIFY(!page->rowOf(giulia.id));
        // Giulia was the only educator, so removing her row brings back the empty state without a
        // separate reload.
        QCOMPARE(page->body()->state(), AsyncBody::State::empty);
    }

    // A new educator: the account with the completed e-mail and the split name, the class links, the
    // staff list reloaded with the tag, and at the first sign-in the forced password change.
    void createEducator() {
        const StaffSchool school = newSchool();
        testsupport::ScreenHarness desk(*m_server, school.admin);
        AdminEducatorsScreen* page = staffPage(desk);
        QTest::mouseClick(page->addButton(), Qt::LeftButton);
        AddEducatorDialog* sheet = sheetOver(desk);
        QCOMPARE(sheet->windowTitle(), u"Nuovo Educatore"_s);
        // The e-mail field shows the school domain as a fixed suffix: only the local part is
        // typed, and the full address is what gets stored.
        QCOMPARE(sheet->field(u"email"_s)->suffix(), u"@"_s + domain);
        QCOMPARE(sheet->saveButton()->text(), u"Crea Profilo"_s);

        // Surrounding spaces are trimmed and the name is split at the first space. " Maria Luisa
        // Verdi " gives first name "Maria" and last name "Luisa Verdi".
        sheet->field(u"name"_s)->setText(u" Maria Luisa Verdi "_s);
        sheet->field(u"email"_s)->setText(u"maria.verdi"_s);
        // The phone is trimmed at both ends, while the inner space is kept: "333 1234567".
        sheet->field(u"phone"_s)->setText(u" 333 1234567 "_s);
        // The trailing space of the password is kept. The sign-in below uses "Provvisoria1 " and
        // must succeed.
        sheet->field(u"password"_s)->setText(u"Provvisoria1 "_s);
        sheet->genderBox()->setCurrentIndex(sheet->genderBox()->findData(u"F"_s));
        QVERIFY(chipNamed(sheet, u"Farfalle"_s));
        QTest::mouseClick(chipNamed(sheet, u"Farfalle"_s), Qt::LeftButton);
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);

        QTRY_VERIFY(!desk.window()->findChild<AddEducatorDialog*>());
        // Looked up by the completed address, local part plus "@" and the domain.
        const QJsonArray rows = m_server->rows(u"profiles"_s, u"email=eq.maria.verdi@"_s + domain);
        QCOMPARE(rows.size(), 1);
        const QJsonObject row = rows.first().toObject();
        QCOMPARE(row.value(u"first_name"_s).toString(), u"Maria"_s);
        QCOMPARE(row.value(u"last_name"_s).toString(), u"Luisa Verdi"_s);
        QCOMPARE(row.value(u"role"_s).toString(), u"EDUCATOR"_s);
        QCOMPARE(row.value(u"gender"_s).toString(), u"F"_s);
        QCOMPARE(row.value(u"phone_number"_s).toString(), u"333 1234567"_s);
        QCOMPARE(row.value(u"school_id"_s).toString(), school.id);
        const QString id = row.value(u"id"_s).toString();
        QCOMPARE(linksOf(id), QStringList{school.farfalle});
        // The list is reloaded after the save, so the new educator's row and Farfalle tag appear
        // without leaving the page.
        QTRY_VERIFY(page->rowOf(id));
        QCOMPARE(tagsOf(page->rowOf(id)), QStringList{u"Farfalle"_s});
        QVERIFY(desk.messages().isEmpty());

        // The educator signs in with the temporary password, typed as it was, and must change it first.
        auto client = testsupport::clientFor(*m_server);
        testsupport::await(client->auth().signInWithPassword(u"maria.verdi@"_s + domain, u"Provvisoria1 "_s));
        const AppUser profile = AppUser::fromJson(row);
        QCOMPARE(AccountLanding::stepFor(profile), AccountLanding::Step::ChangePassword);
    }

    // Nothing is written until every field is filled, a gender chosen and a class picked.
    void createNeedsEverything() {
        const StaffSchool school = newSchool();
        testsupport::ScreenHarness desk(*m_server, school.admin);
        AdminEducatorsScreen* page = staffPage(desk);
        QTest::mouseClick(page->addButton(), Qt::LeftButton);
        AddEducatorDialog* sheet = sheetOver(desk);

        // Pressing save with everything empty marks the name, e-mail and password fields and shows
        // the gender error. The phone is optional and gets no error.
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QCOMPARE(sheet->field(u"name"_s)->errorText(), u"Inserisci un nome"_s);
        QCOMPARE(sheet->field(u"email"_s)->errorText(), u"Inserisci la prima parte dell'email"_s);
        QCOMPARE(sheet->field(u"password"_s)->errorText(), u"Inserisci una password"_s);
        QVERIFY(sheet->field(u"phone"_s)->errorText().isEmpty());
        QVERIFY(sheet->genderError()->isVisible());
        QCOMPARE(sheet->genderError()->text(), u"Seleziona un sesso"_s);

        // A password under six characters is refused before anything is sent.
        sheet->field(u"password"_s)->setText(u"x"_s);
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QCOMPARE(sheet->field(u"password"_s)->errorText(), u"La password deve avere almeno 6 caratteri."_s);

        // Blanks pass the checks; without a class the sheet says so and stays.
        sheet->field(u"name"_s)->setText(u"  "_s);
        sheet->field(u"email"_s)->setText(u" "_s);
        sheet->field(u"password"_s)->setText(u"      "_s);
        // Index 0 is a real gender choice here, since choosing it hides the gender error.
        sheet->genderBox()->setCurrentIndex(0);
        QVERIFY(!sheet->genderError()->isVisible());
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        // With the field checks passed, the missing class is reported as a page message instead of
        // a field error, and the sheet stays the same object.
        QTRY_COMPARE(desk.messages(), QStringList{u"Seleziona almeno una classe"_s});
        QCOMPARE(sheet->field(u"name"_s)->errorText(), QString());
        QCOMPARE(desk.window()->findChild<AddEducatorDialog*>(), sheet);
        QCOMPARE(accountAdminCalls(), 0);
    }

    // A refused account keeps the sheet open with everything typed, and the list is not reloaded.
    void failedCreateKeepsTheSheet() {
        const StaffSchool school = newSchool();
        testsupport::RefusingFront front(*m_server, [](const server::HttpExchange& e) {
            return e.path.startsWith(u"/functions/v1/account-admin"_s);
        });
        auto desk = adminThroughAs(front, school.admin);
        AdminEducatorsScreen* page = staffPage(*desk);
        QTest::mouseClick(page->addButton(), Qt::LeftButton);
        AddEducatorDialog* sheet = sheetOver(*desk);
        sheet->field(u"name"_s)->setText(u"Maria Verdi"_s);
        sheet->field(u"email"_s)->setText(u"maria"_s);
        sheet->field(u"password"_s)->setText(u"Provvisoria1"_s);
        sheet->genderBox()->setCurrentIndex(1);
        QTest::mouseClick(chipNamed(sheet, u"Api"_s), Qt::LeftButton);
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        // Either outcome is accepted, because the refusal can come back before this line runs.
        QVERIFY(sheet->saveButton()->isBusy() || !desk->messages().isEmpty());

        QTRY_COMPARE(desk->messages().size(), 1);
        QVERIFY(desk->messages().first().startsWith(u"Errore durante il salvataggio: "_s));
        QCOMPARE(desk->window()->findChild<AddEducatorDialog*>(), sheet);
        // After the refusal the save button is enabled again and no longer busy, and the typed
        // name and the chosen class stay in the sheet.
        QTRY_VERIFY(sheet->saveButton()->isEnabled() && !sheet->saveButton()->isBusy());
        QCOMPARE(sheet->field(u"name"_s)->text(), u"Maria Verdi"_s);
        QCOMPARE(sheet->selectedClasses().size(), 1);
        // The list was not reloaded after the failure, so it still shows the empty state.
        QCOMPARE(page->body()->state(), AsyncBody::State::empty);
    }

    // The account is made but its links are refused: the staff shows the account, and saving again goes
    // on from it (no second account, which its taken e-mail would refuse) and writes the links.
    void retryAfterRefusedLinksKeepsTheAccount() {
        const StaffSchool school = newSchool();
        // The counter is shared with the copy of the predicate held by the front. (*refused)++ ==
        // 0 is true only on the first link call, so only the first link write is refused.
        auto refused = std::make_shared<int>(0);
        testsupport::RefusingFront front(*m_server, [refused](const server::HttpExchange& e) {
            const bool link = e.method == "POST" && e.path.startsWith(u"/rest/v1/rpc/set_educator_classes"_s);
            return link && (*refused)++ == 0;
        });
        auto desk = adminThroughAs(front, school.admin);
        AdminEducatorsScreen* page = staffPage(*desk);
        QTest::mouseClick(page->addButton(), Qt::LeftButton);
        AddEducatorDialog* sheet = sheetOver(*desk);
        sheet->field(u"name"_s)->setText(u"Maria Verdi"_s);
        sheet->field(u"email"_s)->setText(u"maria.retry"_s);
        sheet->field(u"password"_s)->setText(u"Provvisoria1"_s);
        sheet->genderBox()->setCurrentIndex(1);
        QTest::mouseClick(chipNamed(sheet, u"Api"_s), Qt::LeftButton);
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);

        QTRY_COMPARE(desk->messages().size(), 1);
        QVERIFY(desk->messages().first().startsWith(u"Errore durante il salvataggio: "_s));
        QCOMPARE(desk->window()->findChild<AddEducatorDialog*>(), sheet);
        // The account exists even though its links were refused. Exactly one profile has the
        // address.
        const QJsonArray rows = m_server->rows(u"profiles"_s, u"email=eq.maria.retry@"_s + domain);
        QCOMPARE(rows.size(), 1);
        const QString id = rows.first().toObject().value(u"id"_s).toString();
        // The list was read again after the partial failure, so the new account shows even without
        // classes.
        QTRY_VERIFY(page->rowOf(id));
        QVERIFY(linksOf(id).isEmpty());

        QTRY_VERIFY(sheet->saveButton()->isEnabled());
        // The second press must reuse the existing account. A second creation would hit the e-mail
        // already taken, and the profile count below stays at one.
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!desk->window()->findChild<AddEducatorDialog*>());
        QCOMPARE(linksOf(id), QStringList{school.api});
        QCOMPARE(m_server->rows(u"profiles"_s, u"email=eq.maria.retry@"_s + domain).size(), 1);
        QTRY_COMPARE(tagsOf(page->rowOf(id)), QStringList{u"Api"_s});
    }

    // Editing shows the local part of an address of the school's domain (the whole address otherwise),
    // changes the class links it ticked and unticked (the stored first, then the tapped) and changes the
    // e-mail only when it was edited.
    void editEducator_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        // The last row types a new local part. The domain suffix is added again on save.
        QTest::addColumn<QString>("typed"); // empty: the field is left as shown
        QTest::addColumn<QString>("saved");
        QTest::newRow("school domain, untouched")
            << u"anna.e1@"_s + domain << u"anna.e1"_s << QString() << u"anna.e1@"_s + domain;
        QTest::newRow("other domain, untouched")
            << u"anna.e2@altrove.it"_s << u"anna.e2@altrove.it"_s << QString() << u"anna.e2@altrove.it"_s;
        QTest::newRow("new local part")
            << u"anna.e3@"_s + domain << u"anna.e3"_s << u"anna.nuova3"_s << u"anna.nuova3@"_s + domain;
    }
    void editEducator() {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QFETCH(QString, typed);
        QFETCH(QString, saved);
        const StaffSchool school = newSchool();
        const QString third = addClass(school, u"Coccinelle"_s);
        const auto anna = newEducator(school, stored, u"Anna"_s, u"Rossi"_s, {school.farfalle, school.api});
        testsupport::ScreenHarness desk(*m_server, school.admin);
        AdminEducatorsScreen* page = staffPage(desk);
        // Cleared after the page has loaded, so accountAdminCalls counts only what the edit sends.
        clearLog();

        trigger(page->rowOf(anna.id), u"edit"_s);
        AddEducatorDialog* sheet = sheetOver(desk);
        QCOMPARE(sheet->windowTitle(), u"Modifica Educatore"_s);
        QCOMPARE(sheet->saveButton()->text(), u"Salva Modifiche"_s);
        QCOMPARE(sheet->field(u"name"_s)->text(), u"Anna Rossi"_s);
        QCOMPARE(sheet->field(u"email"_s)->text(), shown);
        // The edit sheet offers no gender, password or phone field. Each of the three is null.
        QVERIFY(!sheet->genderBox() && !sheet->field(u"password"_s) && !sheet->field(u"phone"_s));
        QVERIFY(chipNamed(sheet, u"Farfalle"_s)->isChecked() && chipNamed(sheet, u"Api"_s)->isChecked());

        // Off goes a stored class (another record than the chip's), on comes a new one after the rest.
        QTest::mouseClick(chipNamed(sheet, u"Farfalle"_s), Qt::LeftButton);
        // The chosen list keeps the stored class that is still ticked first and the newly tapped
        // class after it, as the comparison below shows.
        QTest::mouseClick(chipNamed(sheet, u"Coccinelle"_s), Qt::LeftButton);
        // Two spaces after Anna: the split at the first space gives last name " Maria Rossi",
        // inner space kept.
        sheet->field(u"name"_s)->setText(u"Anna  Maria Rossi"_s);
        if (!typed.isEmpty()) sheet->field(u"email"_s)->setText(typed);
        QStringList chosen;
        for (const SchoolClass& schoolClass : sheet->selectedClasses())
            chosen.append(schoolClass.id);
        QCOMPARE(chosen, (QStringList{school.api, third}));
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);

        QTRY_VERIFY(!desk.window()->findChild<AddEducatorDialog*>());
        QStringList links = linksOf(anna.id);
        links.sort();
        QCOMPARE(links, (QStringList{school.id + u"_coccinelle"_s, school.api}));
        const QJsonObject row = profileRow(anna.id);
        QCOMPARE(row.value(u"first_name"_s).toString(), u"Anna"_s);
        QCOMPARE(row.value(u"last_name"_s).toString(), u" Maria Rossi"_s);
        QCOMPARE(row.value(u"email"_s).toString(), saved);
        // The account-admin function is called once, and only when the saved address differs from
        // the stored one.
        QCOMPARE(accountAdminCalls(), saved == stored ? 0 : 1);
        // QTRY waits for the reload that follows the save. Only then is Farfalle gone and
        // Coccinelle added, for two tags.
        QTRY_VERIFY(tagsOf(page->rowOf(anna.id)).contains(u"Coccinelle"_s));
        QCOMPARE(tagsOf(page->rowOf(anna.id)).size(), 2);
        QVERIFY(!tagsOf(page->rowOf(anna.id)).contains(u"Farfalle"_s));
    }

    // A new e-mail another account holds, refused after the rest was written: the page says what this press
    // saved and what it did not, and the sheet stays open with what was typed.
    void refusedEmailSaysWhatWasSaved_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("said");
        QTest::newRow("renamed too") << u"Anna Maria Rossi"_s
                                     << u"Dati salvati, ma l'email non è stata cambiata: "_s;
        QTest::newRow("e-mail only") << u"Anna Rossi"_s << u"L'email non è stata cambiata: "_s;
    }
    void refusedEmailSaysWhatWasSaved() {
        QFETCH(QString, name);
        QFETCH(QString, said);
        const StaffSchool school = newSchool();
        // The stored address includes the school id, so each data row uses an address no other
        // test holds.
        const QString stored = u"anna.%1@"_s.arg(school.id) + domain;
        const auto anna = newEducator(school, stored, u"Anna"_s, u"Rossi"_s, {school.farfalle});
        testsupport::ScreenHarness desk(*m_server, school.admin);
        AdminEducatorsScreen* page = staffPage(desk);
        trigger(page->rowOf(anna.id), u"edit"_s);
        AddEducatorDialog* sheet = sheetOver(desk);
        sheet->field(u"name"_s)->setText(name);
        // The admin's own address is already held by another account, so the e-mail change is
        // refused.
        sheet->field(u"email"_s)->setText(school.admin.email);
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);

        QTRY_COMPARE(desk.messages().size(), 1);
        QVERIFY2(desk.messages().first().startsWith(said), qPrintable(desk.messages().first()));
        QCOMPARE(desk.window()->findChild<AddEducatorDialog*>(), sheet);
        const QJsonObject row = profileRow(anna.id);
        // The name part was still written. With the first five characters, "Anna ", dropped, the
        // name gives the expected last name: "Maria Rossi" in one row, "Rossi" in the other.
        QCOMPARE(row.value(u"last_name"_s).toString(), name.mid(5));
        // The e-mail stays as stored after the refusal.
        QCOMPARE(row.value(u"email"_s).toString(), stored);
    }

    // Two administrators edit Chiara's classes at once, each in a sheet opened on Farfalle: B gives her
    // Tulipani, then A gives her Api and takes Farfalle away. Only what each ticked or unticked changes:
    // Tulipani, given meanwhile, stays beside Api.
    void educatorClassesChangedByTwoAdministrators() {
        const StaffSchool school = newSchool();
        const QString tulipani = addClass(school, u"Tulipani"_s);
        // A second administrator of the same school, signed in on its own desk, so the two sheets
        // are open at once.
        const auto otherAdmin =
            m_server->createUser(school.id, u"ADMIN"_s, u"seconda@"_s + school.id + u".it"_s);
        const auto chiara =
            newEducator(school, u"chiara@"_s + domain, u"Chiara"_s, u"Bruni"_s, {school.farfalle});
        testsupport::ScreenHarness deskA(*m_server, school.admin);
        testsupport::ScreenHarness deskB(*m_server, otherAdmin);
        AdminEducatorsScreen* pageA = staffPage(deskA);
        AdminEducatorsScreen* pageB = staffPage(deskB);
        trigger(pageA->rowOf(chiara.id), u"edit"_s);
        AddEducatorDialog* sheetA = sheetOver(deskA);
        trigger(pageB->rowOf(chiara.id), u"edit"_s);
        AddEducatorDialog* sheetB = sheetOver(deskB);

        QTest::mouseClick(chipNamed(sheetB, u"Tulipani"_s), Qt::LeftButton);
        QTest::mouseClick(sheetB->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!deskB.window()->findChild<AddEducatorDialog*>());
        const auto sorted = [](QStringList ids) {
            ids.sort();
            return ids;
        };
        // After B's save Chiara has Farfalle and Tulipani. A's sheet still shows only Farfalle.
        QCOMPARE(sorted(linksOf(chiara.id)), sorted({school.farfalle, tulipani}));

        QTest::mouseClick(chipNamed(sheetA, u"Api"_s), Qt::LeftButton);
        QTest::mouseClick(chipNamed(sheetA, u"Farfalle"_s), Qt::LeftButton);
        // A's save applies only A's own changes, adding Api and removing Farfalle. It does not
        // replace the links with A's view, so Tulipani stays, and no conflict message is shown.
        QTest::mouseClick(sheetA->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!deskA.window()->findChild<AddEducatorDialog*>());
        QVERIFY(deskA.messages().isEmpty());
        QCOMPARE(sorted(linksOf(chiara.id)), sorted({school.api, tulipani}));
        // QTRY waits for A's list to reload with both tags.
        QTRY_COMPARE(tagsOf(pageA->rowOf(chiara.id)).size(), 2);
        QVERIFY(tagsOf(pageA->rowOf(chiara.id)).contains(u"Tulipani"_s));
    }

    // The educator was deleted on another PC while the sheet was open: the save says so, and the staff
    // list is read again (until then it still showed the educator).
    void editOfAnEducatorDeletedMeanwhile() {
        const StaffSchool school = newSchool();
        const auto anna = newEducator(school, u"anna.gone@"_s + domain, u"Anna"_s, u"Rossi"_s, {school.api});
        testsupport::ScreenHarness desk(*m_server, school.admin);
        AdminEducatorsScreen* page = staffPage(desk);
        trigger(page->rowOf(anna.id), u"edit"_s);
        AddEducatorDialog* sheet = sheetOver(desk);
        // The profile is deleted with the service key, behind the page's back.
        m_server->send("DELETE", u"/rest/v1/profiles?id=eq."_s + anna.id,
                       m_server->headersFor(m_server->serviceKey()));
        // After a pause the row is still listed: the page does not notice the deletion on its own.
        testsupport::letNothingHappen();
        QVERIFY(page->rowOf(anna.id));
        sheet->field(u"name"_s)->setText(u"Anna Maria Rossi"_s);
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        // The save reports a stale write with the shared StaleWriteError text and does not
        // recreate the profile. It then makes the list read again, which drops the row.
        QTRY_COMPARE(desk.messages(), QStringList{StaleWriteError::message()});
        QVERIFY(profileRow(anna.id).isEmpty());
        QTRY_VERIFY(!page->rowOf(anna.id));
    }

    // A school without classes offers no chips, so the sheet never saves.
    void schoolWithoutClasses() {
        const QString id = m_server->createSchool(u"Vuota"_s, u"school_staff_empty"_s);
        const auto admin = m_server->createUser(id, u"ADMIN"_s, u"admin@vuota.it"_s);
        testsupport::ScreenHarness desk(*m_server, admin);
        AdminEducatorsScreen* page = staffPage(desk);
        QTest::mouseClick(page->addButton(), Qt::LeftButton);
        AddEducatorDialog* sheet = nullptr;
        QTRY_VERIFY((sheet = desk.window()->findChild<AddEducatorDialog*>()));
        // The sheet's class area ends empty and no chip group is built. That is why chipNamed
        // checks classChips for null.
        QTRY_VERIFY(sheet->findChild<AsyncBody*>(u"educatorClassesBody"_s)->state() ==
                    AsyncBody::State::empty);
        QVERIFY(!sheet->classChips());
        sheet->field(u"name"_s)->setText(u"Maria Verdi"_s);
        sheet->field(u"email"_s)->setText(u"maria"_s);
        sheet->field(u"password"_s)->setText(u"Provvisoria1"_s);
        sheet->genderBox()->setCurrentIndex(2);
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        // Every other field is valid, so the only thing stopping the save is the missing class.
        QTRY_COMPARE(desk.messages(), QStringList{u"Seleziona almeno una classe"_s});
    }

    // A reload that brings one more educator keeps the rows already shown, with the keyboard focus in them.
    void reloadKeepsTheRowsShown() {
        const StaffSchool school = newSchool();
        const auto giulia = newEducator(school, u"giulia@kept.it"_s, u"Giulia"_s, u"Bianchi"_s);
        testsupport::ScreenHarness desk(*m_server, school.admin);
        AdminEducatorsScreen* page = staffPage(desk);
        // A QPointer, so that after the reload the test can tell whether the same tile object
        // survived or was replaced.
        QPointer<ListTile> giuliaRow = page->rowOf(giulia.id);
        QVERIFY(giuliaRow);
        auto* menu = giuliaRow->findChild<QToolButton*>(u"educatorMenuButton"_s);
        menu->setFocus();
        QTRY_VERIFY(menu->hasFocus());

        const auto marco = newEducator(school, u"marco@kept.it"_s, u"Marco"_s, u"Neri"_s);
        // Invalidating the educators provider forces a reload, which now returns one more
        // educator.
        desk.container().invalidate(supabaseEducatorsProvider);
        QTRY_VERIFY(page->rowOf(marco.id));
        // Giulia's tile must be the same object. Rebuilding the rows would have destroyed it and
        // taken the keyboard focus away from its menu button.
        QCOMPARE(page->rowOf(giulia.id), giuliaRow.data());
        QVERIFY(menu->hasFocus());
    }

private:
    // Builds a desk for the given administrator whose requests pass through the refusing front.
    // The caller then opens the page with staffPage.
    std::unique_ptr<testsupport::ScreenHarness> adminThroughAs(testsupport::RefusingFront& front,
                                                               const testsupport::SeededUser& admin) {
        return std::make_unique<testsupport::ScreenHarness>(front.client(admin));
    }
};

PIMBROOK_TEST_CLASS(AdminStaffTest)
#include "test_admin_staff.moc"
