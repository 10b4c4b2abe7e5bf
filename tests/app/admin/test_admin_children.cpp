// The children register and the child editor against the in-process server: the cards (the children
// without a class first, their pill, parent and notes), the search and its notice, the class dialog (it
// writes the class alone), the removal of an enrolment, and the editor's writes (notes, birth date, the
// class chips, the parent check, a refused write).

#include "frozen_front.h"
#include "people_fixture.h"
#include "screens/admin/admin_children_screen.h"
#include "screens/admin/assign_class_dialog.h"
#include "screens/admin/edit_child_dialog.h"
#include "services/data/guarded_write.h"
#include "services/providers/providers.h"
#include "settle.h"
#include "test_registry.h"
#include "utils/clock.h"
#include "widgets/async_body.h"
#include "widgets/chip_group.h"
#include "widgets/desktop_input.h"
#include "widgets/error_handler.h"
#include "widgets/list_tile.h"
#include "widgets/modal_overlay.h"
#include "widgets/progress_button.h"
#include "widgets/text_field.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace admintest;

// Each test drives the admin children register through a harness on the shared school, or through
// a refusing or freezing front. It then checks the stored children rows read back with rowOf.
class AdminChildrenTest : public AdminScreenTest {
    Q_OBJECT

    AdminChildrenScreen* registerPage(testsupport::ScreenHarness& desk) {
        auto* page = desk.show<AdminChildrenScreen>();
        // On failure QTRY_VERIFY returns from the function it is in, which needs a void function,
        // hence the lambda.
        [&] {
            QTRY_VERIFY(page->body()->state() == AsyncBody::State::data);
            // The cards take the parents once they arrive.
            QTRY_VERIFY(texts(page, u"parentLabel"_s).contains(u"👤 Test Parent"_s));
        }();
        return page;
    }
    ListTile* card(AdminChildrenScreen* page, const QString& name) { return named<ListTile>(page, name); }
    // Returns the first text of the labels with that name inside the card, or an empty string when
    // there is none. An absent notes line therefore compares equal to QString().
    QString cardLine(AdminChildrenScreen* page, const QString& name, const QString& line) {
        const QStringList found = texts(card(page, name), line);
        return found.isEmpty() ? QString() : found.first();
    }
    QStringList cardNames(AdminChildrenScreen* page) { return texts(page, u"childNameLabel"_s); }
    EditChildDialog* openEditor(testsupport::ScreenHarness& desk, AdminChildrenScreen* page,
                                const QString& name) {
        EditChildDialog* sheet = nullptr;
        // Picks "Modifica Dati" from the menu named "Azioni per " plus the child's name, then
        // waits for the editor. It returns null if either step fails.
        [&] {
            QVERIFY(chooseFromMenu(page, u"Azioni per "_s + name, u"Modifica Dati"_s));
            QTRY_VERIFY((sheet = desk.window()->findChild<EditChildDialog*>()));
        }();
        return sheet;
    }
    // An empty object means the row no longer exists; the removal and deletion tests rely on this.
    QJsonObject child(const QString& id) { return rowOf(*m_server, u"children"_s, id); }

private Q_SLOTS:
    void initTestCase() { startServer(); }
    // Besides the shared school's Anna (class A) and Bruno (no class): Carla without a class, Dario in a
    // class that is gone and with an unknown parent, Elena in class A with the notes "Nessuna".
    void init() {
        const QString school = schoolId();
        QJsonObject elena =
            kidRow(u"k_elena"_s, school, m_school->parent.id, m_school->classA, u"Elena"_s, u"Verdi"_s);
        elena.insert(u"allergies_and_notes"_s, u"Nessuna"_s);
        // The fiscal code is stored with spaces around it so the editor test can see it trimmed.
        // The second guardian must survive that edit.
        elena.insert(u"fiscal_code"_s, u" VRDLNE21C45F205X "_s);
        elena.insert(u"guardian_ids"_s, QJsonArray{m_school->parent.id, m_school->delegate.id});
        m_server->seed(u"children"_s, QJsonArray{kidRow(u"k_carla"_s, school, m_school->parent.id, QString(),
                                                        u"Carla"_s, u"Gialli"_s),
                                                 kidRow(u"k_dario"_s, school, u"p_unknown"_s, u"class_gone"_s,
                                                        u"Dario"_s, u"Blu"_s, u"M"_s),
                                                 elena});
    }

    void cardsShowClassParentAndNotes() {
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = registerPage(desk);
        // Two children have no class: Bruno from the shared school, and Carla. Dario has a class
        // id, even though it names no class.
        QTRY_COMPARE(texts(page, u"withoutClassCountLabel"_s), QStringList{u"2 bambini senza classe"_s});
        const QStringList names = cardNames(page);
        // The classless children come first. Their order among themselves is not asserted, hence
        // the sort.
        QCOMPARE(testsupport::sorted(names.mid(0, 2)), (QStringList{u"Bruno Rossi"_s, u"Carla Gialli"_s}));
        QTRY_COMPARE(cardLine(page, u"Elena Verdi"_s, u"classPillLabel"_s), u"🏫 Sezione A"_s);
        QCOMPARE(cardLine(page, u"Carla Gialli"_s, u"classPillLabel"_s),
                 u"⚠️ Nessuna classe assegnata"_s);
        // A class id that names no class: among the children with a class, with the grey pill.
        QVERIFY(names.indexOf(u"Dario Blu"_s) >= 2);
        QCOMPARE(cardLine(page, u"Dario Blu"_s, u"classPillLabel"_s), u"🏫 Senza Classe"_s);
        QCOMPARE(cardLine(page, u"Dario Blu"_s, u"parentLabel"_s), u"👤 Genitore Sconosciuto"_s);
        QCOMPARE(cardLine(page, u"Carla Gialli"_s, u"parentLabel"_s), u"👤 Test Parent"_s);
        // Stored notes are shown as they are, "Nessuna" included.
        QCOMPARE(cardLine(page, u"Elena Verdi"_s, u"notesLabel"_s), u"⚠️ Nessuna"_s);
        QCOMPARE(cardLine(page, u"Carla Gialli"_s, u"notesLabel"_s), QString());
        // Carla, without a class, is offered the warning-marked assign entry and not the change
        // entry. Elena, who has a class, gets the change entry.
        auto* carlaMenu = named<MenuButton>(page, u"Azioni per Carla Gialli"_s);
        QVERIFY(carlaMenu && carlaMenu->entry(u"Assegna Classe ⚠️"_s) &&
                !carlaMenu->entry(u"Cambia Classe"_s));
        auto* elenaMenu = named<MenuButton>(page, u"Azioni per Elena Verdi"_s);
        QVERIFY(elenaMenu && elenaMenu->entry(u"Cambia Classe"_s));
    }

    void searchAndNotice_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("notice");
        QTest::addColumn<QStringList>("nothingFound");
        // The typed text is trimmed and compared without case, so "  CARLA " finds Carla. The
        // notice counts only the classless children among the results.
        QTest::newRow("spaces and capitals") << u"  CARLA "_s << QStringList{u"Carla Gialli"_s}
                                             << QStringList{u"1 bambino senza classe"_s} << QStringList{};
        // "rossi" matches two last names, with classless Bruno listed before Anna of class A. Only
        // Bruno is counted in the notice.
        QTest::newRow("a last name of several")
            << u"rossi"_s << QStringList{u"Bruno Rossi"_s, u"Anna Rossi"_s}
            << QStringList{u"1 bambino senza classe"_s} << QStringList{};
        // A first and last name typed together match no child. The list and the notice are both
        // empty, and the not-found label quotes the typed text.
        QTest::newRow("across first and last name")
            << u"elena verdi"_s << QStringList{} << QStringList{}
            << QStringList{u"Nessun bambino trovato per \"elena verdi\""_s};
    }
    void searchAndNotice() {
        QFETCH(QString, typed);
        QFETCH(QStringList, names);
        QFETCH(QStringList, notice);
        QFETCH(QStringList, nothingFound);
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = registerPage(desk);
        // keyClicks feeds the search key by key, and the filtered list is awaited.
        QTest::keyClicks(page->searchField()->lineEdit(), typed);
        QTRY_COMPARE(cardNames(page), names);
        QCOMPARE(texts(page, u"withoutClassCountLabel"_s), notice);
        QCOMPARE(texts(page, u"noChildFoundLabel"_s), nothingFound);
    }

    // The notice's count and hint are drawn whole, inside the notice and the page's width.
    void noticeIsShownWhole() {
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = registerPage(desk);
        QWidget* notice = page->findChild<QWidget*>(u"withoutClassNotice"_s);
        QTRY_VERIFY(notice && notice->isVisible());
        const QList<QLabel*> labels = notice->findChildren<QLabel*>();
        QVERIFY(labels.size() >= 2);
        // Each label must be tall enough for its text: heightForWidth at its current width when
        // wrapped, sizeHint otherwise. An unwrapped label must also be as wide as its hint, and
        // every label must sit inside the notice. QTRY allows the layout to settle.
        for (QLabel* label : labels) {
            QTRY_VERIFY2(label->height() >= (label->wordWrap() ? label->heightForWidth(label->width())
                                                               : label->sizeHint().height()),
                         qPrintable(label->text()));
            if (!label->wordWrap())
                QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->text()));
            QVERIFY(notice->rect().contains(QRect(label->mapTo(notice, QPoint()), label->size())));
        }
        QVERIFY(page->rect().contains(QRect(notice->mapTo(page, QPoint()), notice->size())));
    }

    // Only the class is written: a change made elsewhere meanwhile stays.
    void classDialogWritesTheClassAlone() {
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = registerPage(desk);
        // The page has already loaded Carla. Her row now gets notes "Lattosio" behind its back,
        // which the dialog's copy does not hold.
        m_server->seed(u"children"_s, QJsonArray{QJsonObject{{u"id"_s, u"k_carla"_s},
                                                             {u"school_id"_s, schoolId()},
                                                             {u"allergies_and_notes"_s, u"Lattosio"_s}}});
        QVERIFY(chooseFromMenu(page, u"Azioni per Carla Gialli"_s, u"Assegna Classe ⚠️"_s));
        AssignClassDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = desk.window()->findChild<AssignClassDialog*>()));
        // A child without a class is not offered "Nessuna classe".
        QVERIFY(!named<QRadioButton>(dialog, u"Nessuna classe"_s));
        named<QRadioButton>(dialog, u"Sezione B"_s)->click();
        QTest::mouseClick(shownButton(desk.window(), u"saveButton"_s), Qt::LeftButton);
        QTRY_COMPARE(desk.messages(), QStringList{u"Carla assegnata a Sezione B"_s});
        // The class is B and the unseen notes are still there, so the write carried the class and
        // nothing else.
        QCOMPARE(child(u"k_carla"_s).value(u"assigned_class_id"_s).toString(), m_school->classB);
        QCOMPARE(child(u"k_carla"_s).value(u"allergies_and_notes"_s).toString(), u"Lattosio"_s);
        QTRY_COMPARE(cardLine(page, u"Carla Gialli"_s, u"classPillLabel"_s), u"🏫 Sezione B"_s);
    }

    void noClassChoiceClearsTheClass() {
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = registerPage(desk);
        // Dario's class id names a missing class, yet he counts as having one. The menu therefore
        // offers "Cambia Classe", and the dialog offers "Nessuna classe".
        QVERIFY(chooseFromMenu(page, u"Azioni per Dario Blu"_s, u"Cambia Classe"_s));
        AssignClassDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = desk.window()->findChild<AssignClassDialog*>()));
        named<QRadioButton>(dialog, u"Nessuna classe"_s)->click();
        QTest::mouseClick(shownButton(desk.window(), u"saveButton"_s), Qt::LeftButton);
        QTRY_COMPARE(desk.messages(), QStringList{u"Dario assegnato a Nessuna"_s});
        // Choosing no class stores null for assigned_class_id.
        QVERIFY(child(u"k_dario"_s).value(u"assigned_class_id"_s).isNull());
    }

    void refusedClassWriteIsShown() {
        // The front refuses every PATCH whose path ends in /children; other requests still reach
        // the server.
        testsupport::RefusingFront front(*m_server, [](const server::HttpExchange& e) {
            return e.method == "PATCH" && e.path.endsWith(u"/children"_s);
        });
        auto desk = adminThrough(front);
        auto* page = registerPage(*desk);
        QVERIFY(chooseFromMenu(page, u"Azioni per Carla Gialli"_s, u"Assegna Classe ⚠️"_s));
        AssignClassDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = desk->window()->findChild<AssignClassDialog*>()));
        named<QRadioButton>(dialog, u"Sezione A"_s)->click();
        QTest::mouseClick(shownButton(desk->window(), u"saveButton"_s), Qt::LeftButton);
        QTRY_COMPARE(desk->messages().size(), 1);
        // Exactly one message, and it is not a success: both "assegnata" and "assegnato" contain
        // "assegnat".
        QVERIFY(!desk->messages().first().contains(u"assegnat"_s));
        QVERIFY(child(u"k_carla"_s).value(u"assigned_class_id"_s).isNull());
    }

    void removeEnrolmentAsksFirst() {
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = registerPage(desk);
        QVERIFY(chooseFromMenu(page, u"Azioni per Carla Gialli"_s, u"Rimuovi Iscrizione"_s));
        QPushButton* cancel = nullptr;
        QTRY_VERIFY((cancel = shownButton(desk.window(), u"confirmDialogCancelButton"_s)));
        QCOMPARE(texts(desk.window(), u"confirmDialogTextLabel"_s),
                 QStringList{u"Sei sicuro di voler rimuovere l'iscrizione di Carla?"_s});
        QTest::mouseClick(cancel, Qt::LeftButton);
        // After cancelling, pending work is settled and the row must still exist.
        testsupport::settle(*m_server);
        QVERIFY(!child(u"k_carla"_s).isEmpty());

        QVERIFY(chooseFromMenu(page, u"Azioni per Carla Gialli"_s, u"Rimuovi Iscrizione"_s));
        QPushButton* confirm = nullptr;
        QTRY_VERIFY((confirm = shownButton(desk.window(), u"confirmDialogConfirmButton"_s)));
        // The second time, the confirm button labelled "Rimuovi" deletes the row, and the card
        // leaves the list.
        QCOMPARE(confirm->text(), u"Rimuovi"_s);
        QTest::mouseClick(confirm, Qt::LeftButton);
        QTRY_COMPARE(desk.messages(), QStringList{u"Iscrizione rimossa."_s});
        QVERIFY(child(u"k_carla"_s).isEmpty());
        QTRY_VERIFY(!cardNames(page).contains(u"Carla Gialli"_s));
    }

    // "Nessuna" opens as an empty field and is written back; the fiscal code is trimmed; the guardians and
    // the class stay; a picked day replaces the birth date within 2015 and today.
    void editorSavesBirthDateAndKeepsTheRest() {
        // Today is fixed at 15/12/2026 so the picker's upper bound can be checked against it.
        Clock::setNow(QDateTime(QDate(2026, 12, 15), QTime(9, 0)));
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = registerPage(desk);
        EditChildDialog* sheet = openEditor(desk, page, u"Elena Verdi"_s);
        // The notes take two lines, under their caption with its medical icon.
        QPlainTextEdit* notes = sheet->notesEdit();
        QVERIFY(notes);
        QCOMPARE(notes->toPlainText(), QString());
        QCOMPARE(notes->accessibleName(), u"Allergie o Note Mediche (Opz.)"_s);
        // The notes box must be at least two line spacings tall, and less than three line spacings
        // plus 40 pixels.
        QVERIFY(notes->height() >= 2 * notes->fontMetrics().lineSpacing());
        QVERIFY(notes->height() < 3 * notes->fontMetrics().lineSpacing() + 40);
        QCOMPARE(sheet->field(u"firstName"_s)->text(), u"Elena"_s);
        QTRY_VERIFY(sheet->parentPicker());
        QCOMPARE(sheet->parentPicker()->currentText(), u"Test Parent"_s);
        QCOMPARE(sheet->birthDateLabel()->text(), u"05/03/2021"_s);

        QTest::mouseClick(sheet->changeDateButton(), Qt::LeftButton);
        QCalendarWidget* calendar = nullptr;
        QTRY_VERIFY((calendar = desk.window()->findChild<QCalendarWidget*>(u"pickerCalendar"_s)));
        // The earliest birth date that can be picked is 01/01/2015, and the latest is today.
        QCOMPARE(calendar->minimumDate(), QDate(2015, 1, 1));
        QCOMPARE(calendar->maximumDate(), QDate(2026, 12, 15));
        calendar->setSelectedDate(QDate(2022, 1, 9));
        QTest::mouseClick(shownButton(desk.window(), u"pickerOkButton"_s), Qt::LeftButton);
        QTRY_COMPARE(sheet->birthDateLabel()->text(), u"09/01/2022"_s);

        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!desk.window()->findChild<EditChildDialog*>());
        QCOMPARE(desk.messages(), QStringList{u"Bambino aggiornato con successo!"_s});
        const ChildProfile stored = ChildProfile::fromJson(child(u"k_elena"_s));
        QCOMPARE(stored.childInfo.dateOfBirth.date(), QDate(2022, 1, 9));
        // The empty notes field is written back as "Nessuna" and the fiscal code is stored
        // trimmed. The class, both guardians and the parent stay as they were.
        QCOMPARE(stored.childInfo.allergiesAndNotes, u"Nessuna"_s);
        QCOMPARE(stored.childInfo.fiscalCode, std::optional<QString>(u"VRDLNE21C45F205X"_s));
        QCOMPARE(stored.assignedClassId, std::optional<QString>(m_school->classA));
        QCOMPARE(stored.guardianIds, (QStringList{m_school->parent.id, m_school->delegate.id}));
        QCOMPARE(stored.parentId, m_school->parent.id);
    }

    // A tap on the child's own class chip leaves the child without a class.
    void currentClassChipClears() {
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = registerPage(desk);
        EditChildDialog* sheet = openEditor(desk, page, u"Elena Verdi"_s);
        // Chips appear once the classes load, hence the QTRY. Elena's class A chip starts checked.
        QTRY_VERIFY(sheet->classChips() && sheet->classChips()->chipFor(m_school->classA));
        Chip* own = sheet->classChips()->chipFor(m_school->classA);
        QVERIFY(own->isChecked());
        QTest::mouseClick(own, Qt::LeftButton);
        // The click unchecks the chip and no other chip takes its place, so the save writes a null
        // class.
        QVERIFY(!own->isChecked());
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!desk.window()->findChild<EditChildDialog*>());
        QVERIFY(child(u"k_elena"_s).value(u"assigned_class_id"_s).isNull());
    }

    // A parent that is not approved is not offered: the editor asks for one and writes nothing.
    void parentMustBeChosen() {
        // A parent account created with the last flag false, and a child that points to it.
        const auto waiting =
            m_server->createUser(schoolId(), u"PARENT"_s, u"waiting@girasoli.it"_s, u"password123"_s, false);
        m_server->seed(u"children"_s, QJsonArray{kidRow(u"k_fede"_s, schoolId(), waiting.id, QString(),
                                                        u"Fede"_s, u"Neri"_s, u"M"_s)});
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = registerPage(desk);
        EditChildDialog* sheet = openEditor(desk, page, u"Fede Neri"_s);
        QTRY_VERIFY(sheet->parentPicker());
        // No entry is selected (-1), because the child's own parent is not among those offered.
        QCOMPARE(sheet->parentPicker()->currentIndex(), -1);
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(sheet->parentError()->isVisible());
        QCOMPARE(sheet->parentError()->text(), u"Seleziona un genitore"_s);
        // Pending work is settled, and then the sheet must still be open with parent_id unchanged.
        testsupport::settle(*m_server);
        QVERIFY(desk.window()->findChild<EditChildDialog*>());
        QCOMPARE(child(u"k_fede"_s).value(u"parent_id"_s).toString(), waiting.id);
    }

    // The editor's copy is older than the row: a delegate linked and a photo set meanwhile stay, and a
    // child deleted meanwhile is said once, no success: the editor closes with the typed notes on the
    // clipboard, and the child leaves the reloaded list.
    void editorSavesOverChangesMadeMeanwhile_data() {
        QTest::addColumn<bool>("deleted");
        QTest::newRow("guardian and photo added") << false;
        QTest::newRow("child deleted") << true;
    }
    void editorSavesOverChangesMadeMeanwhile() {
        QFETCH(bool, deleted);
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = registerPage(desk);
        EditChildDialog* sheet = openEditor(desk, page, u"Carla Gialli"_s);
        QTRY_VERIFY(sheet->parentPicker());
        // The change goes straight to the server with its service key, after the editor has
        // already read the row.
        const QByteArray key = m_server->serviceKey().toUtf8();
        if (deleted) {
            m_server->send("DELETE", u"/rest/v1/children?id=eq.k_carla"_s,
                           {{"apikey", key}, {"authorization", "Bearer " + key}});
        } else {
            // Applied on top of the current row: a second guardian and a photo path the editor
            // never saw.
            QJsonObject changed = child(u"k_carla"_s);
            changed.insert(u"guardian_ids"_s, QJsonArray{m_school->parent.id, m_school->delegate.id});
            changed.insert(u"profile_photo_path"_s, u"carla.jpg"_s);
            m_server->seed(u"children"_s, QJsonArray{changed});
        }
        // Both the name and the notes change, so the deleted case has typed notes to copy.
        sheet->field(u"firstName"_s)->lineEdit()->setText(u"Carlotta"_s);
        sheet->notesEdit()->setPlainText(u"Allergia al kiwi"_s);
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(desk.messages().size(), 1);
        if (deleted) {
            // Deleted case: a single explaining message, the sheet closes, the notes are on the
            // clipboard, the card leaves the reloaded list, and the save did not recreate the row.
            QCOMPARE(
                desk.messages().first(),
                u"Il bambino è stato eliminato nel frattempo da qualcun altro: la scheda si chiude e le note "
                "scritte sono state copiate negli appunti."_s);
            QTRY_VERIFY(!desk.window()->findChild<EditChildDialog*>());
            QCOMPARE(QGuiApplication::clipboard()->text(), u"Allergia al kiwi"_s);
            QTRY_VERIFY(!cardNames(page).contains(u"Carla Gialli"_s));
            QVERIFY(child(u"k_carla"_s).isEmpty());
            return;
        }
        QCOMPARE(desk.messages().first(), u"Bambino aggiornato con successo!"_s);
        const QJsonObject stored = child(u"k_carla"_s);
        // The new name is stored, while the photo and both guardians written meanwhile remain.
        QCOMPARE(stored.value(u"first_name"_s).toString(), u"Carlotta"_s);
        QCOMPARE(stored.value(u"profile_photo_path"_s).toString(), u"carla.jpg"_s);
        QCOMPARE(stored.value(u"guardian_ids"_s).toArray().size(), 2);
    }

    // The office PC hangs while the editor saves. Within the (short) limit the sheet says the server does
    // not answer, keeps what was typed and the keyboard: Escape asks before it is lost. The server wakes and
    // stores that save; saved again, the edit is saved, not called somebody else's change.
    void editorSaveGivenUpOnThenSavedAgain() {
        desktop_input::install(); // the app's keys: Escape on a sheet, what counts as typed
        testsupport::FrozenFront front(*m_server);
        auto client = front.client(m_school->admin);
        // A 400 ms request timeout makes the give-up quick. The 3000 ms bound below leaves ample
        // margin above it.
        client->setRequestTimeout(std::chrono::milliseconds(400));
        testsupport::ScreenHarness desk(client);
        auto* page = registerPage(desk);
        // The window is made active so that focus and the Escape key reach the sheet.
        QApplication::setActiveWindow(desk.window());
        QVERIFY(QTest::qWaitForWindowActive(desk.window()));
        EditChildDialog* sheet = openEditor(desk, page, u"Carla Gialli"_s);
        QTRY_VERIFY(sheet->parentPicker());
        QLineEdit* name = sheet->field(u"firstName"_s)->lineEdit();
        // Focus and a full selection make keyClicks replace "Carla" with "Carlotta" as real typing
        // would.
        name->setFocus(Qt::MouseFocusReason);
        name->selectAll();
        QTest::keyClicks(name, u"Carlotta"_s);

        // From here the front holds requests without answering them.
        front.freeze();
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(desk.messages().size(), 1);
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        // The save is given up with the unreachable message. The button is enabled again and holds
        // the focus.
        QCOMPARE(desk.messages().first(), ErrorHandler::serverUnreachableMessage());
        QVERIFY(sheet->saveButton()->isEnabled());
        QCOMPARE(QApplication::focusWidget(), sheet->saveButton());
        // Escape on a sheet with typed changes asks "Uscire senza salvare?". "Resta" closes only
        // that question.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        ModalOverlay* question = AppUI::topmostOverlay(desk.window());
        QVERIFY(question);
        QCOMPARE(question->accessibleName(), u"Uscire senza salvare?"_s);
        const QList<QPushButton*> answers = question->findChildren<QPushButton*>();
        // The "Resta" answer is found by matching button texts through a projection on
        // QPushButton::text.
        const auto stay = std::ranges::find(answers, u"Resta"_s, &QPushButton::text);
        QVERIFY(stay != answers.end());
        (*stay)->click();
        QTRY_VERIFY(AppUI::topmostOverlay(desk.window()) != question);
        QCOMPARE(name->text(), u"Carlotta"_s);

        // Once woken, the held save reaches the server and stores "Carlotta".
        front.wake();
        QTRY_COMPARE(child(u"k_carla"_s).value(u"first_name"_s).toString(), u"Carlotta"_s);
        // Clearing the log makes the PATCH count below cover only the second save.
        clearLog();
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!desk.window()->findChild<EditChildDialog*>());
        QCOMPARE(desk.messages().last(), u"Bambino aggiornato con successo!"_s);
        for (const QString& shown : desk.messages())
            QVERIFY2(!shown.contains(u"Nel frattempo"_s), qPrintable(shown));
        // The retry's write, guarded by the name the sheet opened with, matched nothing; the row read then
        // held the name already, and nothing more was sent.
        QCOMPARE(requests(u"PATCH"_s, u"children"_s), 1);
        QCOMPARE(child(u"k_carla"_s).value(u"first_name"_s).toString(), u"Carlotta"_s);
    }

    // A page opened while the office PC hangs says so within the (short) limit instead of waiting.
    void pageOpenedWhileTheServerHangsSaysSo() {
        testsupport::FrozenFront front(*m_server);
        auto client = front.client(m_school->admin);
        client->setRequestTimeout(std::chrono::milliseconds(400));
        testsupport::ScreenHarness desk(client);
        // Signed in and known, as at any page after the first.
        QVERIFY(testsupport::await(desk.container().future(currentUserProfileProvider)));
        front.freeze();
        QElapsedTimer clock;
        clock.start();
        auto* page = desk.show<AdminChildrenScreen>();
        // The body must reach its error state within the limit, and its text must end with the
        // unreachable message.
        QTRY_COMPARE(page->body()->state(), AsyncBody::State::error);
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY2(page->body()->errorText().endsWith(ErrorHandler::serverUnreachableMessage()),
                 qPrintable(page->body()->errorText()));
        front.wake();
    }

    void refusedEditKeepsTheSheet() {
        testsupport::RefusingFront front(*m_server, [](const server::HttpExchange& e) {
            return e.method == "PATCH" && e.path.endsWith(u"/children"_s);
        });
        auto desk = adminThrough(front);
        auto* page = registerPage(*desk);
        EditChildDialog* sheet = openEditor(*desk, page, u"Carla Gialli"_s);
        // The name is changed before the parent picker is awaited; the save happens only once the
        // picker exists.
        sheet->field(u"firstName"_s)->lineEdit()->setText(u"Carlotta"_s);
        QTRY_VERIFY(sheet->parentPicker());
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        // One message for the refusal. The sheet stays open with the typed name, the save button
        // is enabled again, and the stored name is still "Carla".
        QTRY_COMPARE(desk->messages().size(), 1);
        QVERIFY(desk->window()->findChild<EditChildDialog*>());
        QCOMPARE(sheet->field(u"firstName"_s)->text(), u"Carlotta"_s);
        QTRY_VERIFY(sheet->saveButton()->isEnabled());
        QCOMPARE(child(u"k_carla"_s).value(u"first_name"_s).toString(), u"Carla"_s);
    }
};

PIMBROOK_TEST_CLASS(AdminChildrenTest)
#include "test_admin_children.moc"
