// The locker part of a child's page against the in-process server: the child's notes and their states, the
// educator's confirmation of what the family brought, deleting an open note, and the new-note sheet (also
// pressed again after a write given up on while the server hung).

#include "educator_fixture.h"
#include "frozen_front.h"
#include "models/iso_date_time.h"
#include "refusing_front.h"
#include "screens/educator/child_locker_section.h"
#include "screens/educator/locker_note_card.h"
#include "screens/educator/locker_note_sheet.h"
#include "server_test.h"
#include "services/data/guarded_write.h"
#include "services/data/supabase_data_service.h"
#include "services/providers/attendance_providers.h"
#include "settle.h"
#include "test_registry.h"
#include "widgets/app_ui.h"
#include "widgets/error_handler.h"
#include "widgets/progress_button.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

using namespace educatortest;

namespace {

// Builds one locker_notes row as the server stores it. With the defaults, brought and resolved are
// both false, so the row is an open note. The moment is written as local ISO text through
// models::toIsoLocalText, so the section parses the seeded dates the same way it parses its own.
QJsonObject noteRow(const QString& id, const QString& school, const QString& child, const QString& educator,
                    const QString& text, const QDateTime& added, bool brought = false,
                    bool resolved = false) {
    return {{u"id"_s, id},
            {u"school_id"_s, school},
            {u"child_id"_s, child},
            {u"educator_id"_s, educator},
            {u"note"_s, text},
            {u"date_added"_s, models::toIsoLocalText(added)},
            {u"is_brought_by_parent"_s, brought},
            {u"is_resolved"_s, resolved}};
}

// The cards on screen, top to bottom.
QList<LockerNoteCard*> cardsOf(const QWidget* section) {
    // Only cards visible in the window count, so a card that is built but hidden is treated as
    // absent by every check below.
    QList<LockerNoteCard*> shown;
    for (LockerNoteCard* card : section->findChildren<LockerNoteCard*>())
        if (card->isVisibleTo(section->window())) shown.append(card);
    // findChildren gives no on-screen order. Sorting by each card's top edge, mapped into the
    // section, makes list comparisons follow what the educator sees, from top to bottom.
    std::sort(shown.begin(), shown.end(), [section](const QWidget* a, const QWidget* b) {
        return a->mapTo(section, QPoint()).y() < b->mapTo(section, QPoint()).y();
    });
    return shown;
}

// Gathers each visible card's lockerNoteTextLabel text in screen order. These lists are what the
// tests compare against the expected newest-first order.
QStringList noteTexts(const QWidget* section) {
    QStringList found;
    for (const LockerNoteCard* card : cardsOf(section))
        found += texts(card, u"lockerNoteTextLabel"_s);
    return found;
}

// Every text the section shows.
QString shownText(const QWidget* section) {
    // Joins the text of every visible label in the section with newlines, so a test can look for a
    // word such as "Errore" anywhere on the page.
    QStringList all;
    for (const QLabel* label : section->findChildren<QLabel*>())
        if (label->isVisibleTo(section->window())) all.append(label->text());
    return all.join(u'\n');
}

// Returns the visible card whose note has this id, or nullptr when none shows. Because it searches
// only cardsOf, a hidden card also yields nullptr.
LockerNoteCard* cardOf(const QWidget* section, const QString& noteId) {
    for (LockerNoteCard* card : cardsOf(section))
        if (card->note().id == noteId) return card;
    return nullptr;
}

} // namespace

// Runs the child's locker section against the in-process server of ServerTest. initTestCase seeds
// a second child, and init reseeds the same four notes before each test. Each test builds its own
// desk, sometimes through a refusing or frozen front, then drives the section, the cards and the
// new-note sheet with clicks. It checks both the widgets and the rows the server holds.
class ChildLockerTest : public testsupport::ServerTest {
    Q_OBJECT

    const QDate m_day{2025, 3, 4};
    // Anna's classmate from initTestCase. Her note n_lea checks that Anna's page neither shows nor
    // touches another child's notes.
    const QString m_lea = u"child_lea"_s;

    // Reads the row straight from the server's table, bypassing the app. When the row is gone it
    // yields an empty object, which the delete tests use as the sign that the note was removed.
    QJsonObject storedNote(const QString& id) {
        const QJsonArray rows = m_server->rows(u"locker_notes"_s, u"id=eq."_s + id);
        return rows.isEmpty() ? QJsonObject() : rows.first().toObject();
    }
    // The section is built by the harness from its screen context, for the given child id.
    ChildLockerSection* showSection(testsupport::ScreenHarness& desk, const QString& childId) {
        return desk.show<ChildLockerSection>(
            [childId](const ScreenContext& c) -> QWidget* { return new ChildLockerSection(c, childId); });
    }
    // The child's notes as the desk's provider holds them; -1 before they have loaded.
    static int listedNotes(testsupport::ScreenHarness& desk, const QString& childId) {
        const auto notes = desk.container().read(supabaseChildLockerNotesProvider(childId));
        // A reload in flight also yields -1 even when an older value is held, so a caller waiting
        // for 0 sees only a finished read.
        return notes.hasValue() && !notes.isLoading() ? int(notes.value().size()) : -1;
    }
    LockerNoteSheet* openSheet(testsupport::ScreenHarness& desk, ChildLockerSection* section) {
        // Presses the section's add button, then waits for the sheet to appear anywhere under the
        // desk's window.
        QTest::mouseClick(section->addButton(), Qt::LeftButton);
        LockerNoteSheet* sheet = nullptr;
        // The QTRY macros return from the enclosing function on failure, which must return void,
        // so they run inside a lambda. If the sheet never appears, the test has already failed and
        // nullptr is returned.
        [&] { QTRY_VERIFY((sheet = desk.window()->findChild<LockerNoteSheet*>())); }();
        return sheet;
    }
    // A desk whose requests pass a front that refuses what `refuse` picks.
    std::unique_ptr<testsupport::ScreenHarness> deskThrough(testsupport::RefusingFront& front) {
        // The harness gets the front's client signed in as the educator, so every request of the
        // desk passes the front's filter.
        return std::make_unique<testsupport::ScreenHarness>(front.client(m_school->educator));
    }

private Q_SLOTS:
    void initTestCase() {
        // The server and the seeded children live for the whole class; init clears only
        // locker_notes.
        startServer();
        // Anna's classmate, so the educator reads her notes too.
        m_server->seed(u"children"_s, QJsonArray{childRow(m_lea, m_school->schoolId, m_school->parent.id,
                                                          m_school->classA, u"Lea"_s, u"Rossi"_s)});
    }

    // Every test starts from the same four notes: three of Anna's, one of her classmate's.
    void init() {
        // Clears every locker note of the school with the service key's headers. Any status of 300
        // or above stops the test before seeding, so no duplicate ids are added on top of old
        // rows.
        const auto cleared =
            m_server->send("DELETE", u"/rest/v1/locker_notes?school_id=eq."_s + m_school->schoolId,
                           m_server->headersFor(m_server->serviceKey()));
        QVERIFY(cleared.status < 300);
        // The four notes: n_open is open and dated on m_day; n_brought is brought, one day later;
        // n_done is brought and resolved, twenty days earlier; n_lea is Lea's, two days later and
        // newer than all of Anna's.
        const QString s = m_school->schoolId, edu = m_school->educator.id;
        m_server->seed(
            u"locker_notes"_s,
            QJsonArray{
                noteRow(u"n_open"_s, s, m_school->anna, edu, u"Pannolini"_s, QDateTime(m_day, QTime(8, 15))),
                noteRow(u"n_brought"_s, s, m_school->anna, edu, u"Bavaglino"_s,
                        QDateTime(m_day.addDays(1), QTime(9, 5)), true),
                noteRow(u"n_done"_s, s, m_school->anna, edu, u"Crema"_s,
                        QDateTime(m_day.addDays(-20), QTime(17, 40)), true, true),
                noteRow(u"n_lea"_s, s, m_lea, edu, u"Calzini"_s, QDateTime(m_day.addDays(2), QTime(10, 0)))});
        // Empties the request log, so m_log holds only the requests of the test that follows.
        clearLog();
        // Today is the notes' day (the desk's destructor puts the clock back).
        Clock::setNow(QDateTime(m_day, QTime(12, 0)));
    }

    // The dates read "dd mmm HH:mm". For example, n_done is 4 March 2025 minus 20 days, which is
    // 12 February since 2025 has a 28-day February, and it shows as "12 feb 17:40". Lea's note,
    // dated 6 March, would be first in a school-wide list.
    void notesOfTheChildNewestFirst_data() {
        QTest::addColumn<QString>("child");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("dates");
        QTest::newRow("three notes, another child's newer one left out")
            << m_school->anna << QStringList{u"Bavaglino"_s, u"Pannolini"_s, u"Crema"_s}
            << QStringList{u"05 mar 09:05"_s, u"04 mar 08:15"_s, u"12 feb 17:40"_s};
        QTest::newRow("the other child")
            << m_lea << QStringList{u"Calzini"_s} << QStringList{u"06 mar 10:00"_s};
        QTest::newRow("a child without notes") << u"child_nobody"_s << QStringList{} << QStringList{};
    }
    // Each row opens the section for one child and compares the card texts and dates against the
    // expected newest-first order.
    void notesOfTheChildNewestFirst() {
        QFETCH(QString, child);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, dates);
        testsupport::ScreenHarness desk(*m_server, m_school->educator);
        auto* section = showSection(desk, child);
        QCOMPARE(texts(section, u"lockerTitleLabel"_s), QStringList{u"Armadietto"_s});
        QCOMPARE(section->addButton()->accessibleName(), u"Aggiungi nota"_s);
        // With no expected notes, the test waits for the provider to report 0, since the empty
        // label alone cannot tell "not loaded" from "loaded and empty".
        if (shown.isEmpty()) {
            // Once the child's notes have arrived, the list still reads as empty.
            QTRY_COMPARE(listedNotes(desk, child), 0);
            // Gives any pending repaint or late reply its chance before the empty label and the
            // missing cards are checked.
            testsupport::letNothingHappen();
            QCOMPARE(texts(section, u"noLockerNotesLabel"_s), QStringList{u"Nessuna nota presente."_s});
            QVERIFY(cardsOf(section).isEmpty());
            return;
        }
        // The notes arrive asynchronously, so the test waits until the whole ordered list matches.
        QTRY_COMPARE(noteTexts(section), shown);
        QStringList shownDates;
        for (const LockerNoteCard* card : cardsOf(section))
            shownDates += texts(card, u"lockerNoteDateLabel"_s);
        QCOMPARE(shownDates, dates);
        QVERIFY(texts(section, u"noLockerNotesLabel"_s).isEmpty());
    }

    // The page asks the backend for its child's notes alone, never for the school's whole list.
    void readsOnlyItsChildsNotes() {
        // Opens Lea's page and waits for her one note before reading the log.
        testsupport::ScreenHarness desk(*m_server, m_school->educator);
        auto* section = showSection(desk, m_lea);
        QTRY_COMPARE(noteTexts(section), QStringList{u"Calzini"_s});
        QStringList reads;
        for (const QString& line : std::as_const(m_log))
            if (line.startsWith(u"GET /rest/v1/locker_notes?"_s)) reads.append(line.section(u' ', 1, 1));
        QVERIFY(!reads.isEmpty());
        for (const QString& read : std::as_const(reads))
            QCOMPARE(read, u"/rest/v1/locker_notes?select=…&school_id=…&child_id=…&or=…&order=…"_s);
        QCOMPARE(desk.container().read(supabaseChildLockerNotesProvider(m_lea)).value().size(), 1);
        // Nobody on this page watches the school's list: it is never read.
        QVERIFY(!desk.container().read(supabaseLockerNotesProvider).hasValue());
    }

    // The list is never an error on the page: not loaded reads as empty, a failed reload keeps the notes.
    void failedLoadsShowNoError() {
        // The flag is shared between the lambda and the test body. Flipping it turns refusal on
        // and off without building a new front or desk.
        auto refuse = std::make_shared<bool>(true);
        testsupport::RefusingFront front(*m_server, [refuse](const server::HttpExchange& e) {
            return *refuse && e.method == "GET" && e.path.endsWith(u"/locker_notes"_s);
        });
        auto desk = deskThrough(front);
        // On the child's page the profile is known already, so the very first read of the notes fails.
        QVERIFY(testsupport::await(desk->container().future(currentUserProfileProvider)));
        auto* section = showSection(*desk, m_school->anna);
        const auto& annas = supabaseChildLockerNotesProvider(m_school->anna);
        // Waits until the provider holds the error, then lets events run, so any error text the
        // page might draw has had time to appear.
        QTRY_VERIFY(desk->container().read(annas).hasError());
        testsupport::letNothingHappen();
        QCOMPARE(texts(section, u"noLockerNotesLabel"_s), QStringList{u"Nessuna nota presente."_s});
        QVERIFY(!shownText(section).contains(u"Errore"_s));

        *refuse = false;
        // With refusal off, invalidating forces a fresh read, and the three notes show in order.
        desk->container().invalidate(annas);
        QTRY_COMPARE(noteTexts(section), (QStringList{u"Bavaglino"_s, u"Pannolini"_s, u"Crema"_s}));
        *refuse = true;
        desk->container().invalidate(annas);
        // With refusal back on, the test waits for the read to finish with an error. An error
        // still loading would pass the checks before the page had reacted.
        QTRY_VERIFY(desk->container().read(annas).hasError() && !desk->container().read(annas).isLoading());
        testsupport::letNothingHappen();
        // The failed reload keeps the last good list on screen, without the empty label and
        // without any message.
        QCOMPARE(noteTexts(section), (QStringList{u"Bavaglino"_s, u"Pannolini"_s, u"Crema"_s}));
        QVERIFY(texts(section, u"noLockerNotesLabel"_s).isEmpty());
        QVERIFY(desk->messages().isEmpty());
    }

    // What each state offers: only an open note can go, only a brought one can be confirmed.
    void eachStateOffersItsAction() {
        testsupport::ScreenHarness desk(*m_server, m_school->educator);
        auto* section = showSection(desk, m_school->anna);
        // Waits for all three of Anna's cards before inspecting each one by id.
        QTRY_COMPARE(cardsOf(section).size(), 3);

        const LockerNoteCard* open = cardOf(section, u"n_open"_s);
        // An open note offers only an enabled delete button, named and tooltipped "Elimina nota".
        QVERIFY(open->deleteButton() && open->deleteButton()->isEnabled());
        QCOMPARE(open->deleteButton()->accessibleName(), u"Elimina nota"_s);
        QCOMPARE(open->deleteButton()->toolTip(), u"Elimina nota"_s);
        QVERIFY(!open->confirmButton());

        const LockerNoteCard* brought = cardOf(section, u"n_brought"_s);
        QVERIFY(brought->confirmButton());
        QCOMPARE(brought->confirmButton()->text(), u"CONFERMA"_s);
        QVERIFY(!brought->deleteButton());
        QVERIFY(!named(brought, u"Elimina nota"_s));

        // A resolved note offers no action. It shows the resolved mark and a struck-through text,
        // which the other two states must not have.
        const LockerNoteCard* done = cardOf(section, u"n_done"_s);
        QVERIFY(!done->confirmButton() && !done->deleteButton());
        QVERIFY(done->findChild<QWidget*>(u"lockerNoteResolvedMark"_s));
        QVERIFY(done->findChild<QLabel*>(u"lockerNoteTextLabel"_s)->font().strikeOut());
        QVERIFY(!open->findChild<QLabel*>(u"lockerNoteTextLabel"_s)->font().strikeOut());
        QVERIFY(!brought->findChild<QLabel*>(u"lockerNoteTextLabel"_s)->font().strikeOut());
    }

    void confirmResolvesABroughtNote() {
        testsupport::ScreenHarness desk(*m_server, m_school->educator);
        auto* section = showSection(desk, m_school->anna);
        // The brought card is looked up again after the wait, since the list is built
        // asynchronously.
        QTRY_VERIFY(cardOf(section, u"n_brought"_s));
        QTest::mouseClick(cardOf(section, u"n_brought"_s)->confirmButton(), Qt::LeftButton);

        // The success message is awaited before the row is read, so the PATCH has finished on the
        // server.
        QTRY_COMPARE(desk.messages(), QStringList{u"Ricezione confermata!"_s});
        const QJsonObject stored = storedNote(u"n_brought"_s);
        // Confirming sets is_resolved and leaves is_brought_by_parent true.
        QCOMPARE(stored.value(u"is_resolved"_s), QJsonValue(true));
        QCOMPARE(stored.value(u"is_brought_by_parent"_s), QJsonValue(true));
        // The list reloads: the note is now final, checked and struck through.
        QTRY_VERIFY(cardOf(section, u"n_brought"_s) && !cardOf(section, u"n_brought"_s)->confirmButton());
        const LockerNoteCard* card = cardOf(section, u"n_brought"_s);
        QVERIFY(card->findChild<QWidget*>(u"lockerNoteResolvedMark"_s));
        QVERIFY(card->findChild<QLabel*>(u"lockerNoteTextLabel"_s)->font().strikeOut());
        QVERIFY(!card->deleteButton());
        // The order is unchanged, since confirming does not touch date_added.
        QCOMPARE(noteTexts(section), (QStringList{u"Bavaglino"_s, u"Pannolini"_s, u"Crema"_s}));
    }

    void refusedConfirmationLeavesTheNoteBrought() {
        // Only the PATCH of locker_notes is refused; reads pass, so the list still loads.
        testsupport::RefusingFront front(*m_server, [](const server::HttpExchange& e) {
            return e.method == "PATCH" && e.path.endsWith(u"/locker_notes"_s);
        });
        auto desk = deskThrough(front);
        auto* section = showSection(*desk, m_school->anna);
        QTRY_VERIFY(cardOf(section, u"n_brought"_s));
        // The button is kept before the click, so the same widget can be checked for busy and
        // enabled afterwards.
        ProgressButton* confirm = cardOf(section, u"n_brought"_s)->confirmButton();
        QTest::mouseClick(confirm, Qt::LeftButton);

        QTRY_COMPARE(desk->messages().size(), 1);
        QCOMPARE(desk->messages().first(),
                 u"Errore database: qualcosa è andato storto. Riprova più tardi. (Codice: PGRST200)"_s);
        // The refused write leaves the server row unresolved.
        QCOMPARE(storedNote(u"n_brought"_s).value(u"is_resolved"_s), QJsonValue(false));
        // Still offered, and ready for another try.
        QTRY_VERIFY(confirm->isEnabled() && !confirm->isBusy());
        QVERIFY(cardOf(section, u"n_brought"_s)->confirmButton());
    }

    void openNoteGoesWithoutAQuestion_data() {
        // The filter lambda captures refused by value, so each data row gets its own front.
        QTest::addColumn<bool>("refused");
        QTest::newRow("deleted") << false;
        QTest::newRow("refused: the note stays, nothing is said") << true;
    }
    void openNoteGoesWithoutAQuestion() {
        QFETCH(bool, refused);
        testsupport::RefusingFront front(*m_server, [refused](const server::HttpExchange& e) {
            return refused && e.method == "DELETE" && e.path.endsWith(u"/locker_notes"_s);
        });
        auto desk = deskThrough(front);
        auto* section = showSection(*desk, m_school->anna);
        QTRY_VERIFY(cardOf(section, u"n_open"_s));
        QTest::mouseClick(cardOf(section, u"n_open"_s)->deleteButton(), Qt::LeftButton);
        // No confirmation dialog is put in between.
        QVERIFY(!AppUI::topmostOverlay(desk->window()));

        if (refused) {
            // On refusal, the delete button becomes enabled again, the row stays and the list is
            // unchanged.
            QTRY_VERIFY(cardOf(section, u"n_open"_s)->deleteButton()->isEnabled());
            QVERIFY(!storedNote(u"n_open"_s).isEmpty());
            QCOMPARE(noteTexts(section), (QStringList{u"Bavaglino"_s, u"Pannolini"_s, u"Crema"_s}));
        } else {
            // On success, n_open disappears from the list, leaving Bavaglino and Crema in order.
            QTRY_COMPARE(noteTexts(section), (QStringList{u"Bavaglino"_s, u"Crema"_s}));
            QVERIFY(storedNote(u"n_open"_s).isEmpty());
        }
        QVERIFY(!AppUI::topmostOverlay(desk->window()));
        // Neither outcome shows a message, and Lea's note survives in both.
        QVERIFY(desk->messages().isEmpty());
        QVERIFY(!storedNote(u"n_lea"_s).isEmpty());
    }

    // Maria presses "PORTATO" after the educator's list was drawn: the educator's "Elimina nota" says the
    // note changed meanwhile, the list reloads showing it brought (with "CONFERMA"), and the family's
    // report stays.
    void noteBroughtMeanwhileIsNotDeleted() {
        testsupport::ScreenHarness desk(*m_server, m_school->educator);
        auto* section = showSection(desk, m_school->anna);
        QTRY_VERIFY(cardOf(section, u"n_open"_s));
        // The parent's own client marks n_open as brought after the educator's list has drawn it
        // open, so the educator's card is out of date when delete is pressed.
        auto family = testsupport::clientFor(*m_server, m_school->parent);
        testsupport::await(SupabaseDataService(*family).updateLockerNote(u"n_open"_s, true, std::nullopt));

        QTest::mouseClick(cardOf(section, u"n_open"_s)->deleteButton(), Qt::LeftButton);
        // The delete is refused with StaleWriteError's message instead of removing the row.
        QTRY_COMPARE(desk.messages(), QStringList{StaleWriteError::message()});
        QCOMPARE(storedNote(u"n_open"_s).value(u"is_brought_by_parent"_s), QJsonValue(true));
        // The reload redraws n_open as brought, with confirm and without delete.
        QTRY_VERIFY(cardOf(section, u"n_open"_s) && cardOf(section, u"n_open"_s)->confirmButton());
        QVERIFY(!cardOf(section, u"n_open"_s)->deleteButton());
    }

    void blankNoteWritesNothing_data() {
        // Empty text, spaces, and a mix of spaces, line breaks and a tab all count as blank.
        QTest::addColumn<QString>("typed");
        QTest::newRow("nothing typed") << QString();
        QTest::newRow("only spaces") << u"     "_s;
        QTest::newRow("spaces and line breaks") << u"  \n \n\t"_s;
    }
    void blankNoteWritesNothing() {
        QFETCH(QString, typed);
        testsupport::ScreenHarness desk(*m_server, m_school->educator);
        auto* section = showSection(desk, m_school->anna);
        QTRY_COMPARE(cardsOf(section).size(), 3);
        LockerNoteSheet* sheet = openSheet(desk, section);
        // Before typing, the sheet's title, its overlay, the field and the button are checked for
        // their Italian names.
        QCOMPARE(texts(sheet, u"sheetTitleLabel"_s), QStringList{u"Nuova Nota Armadietto"_s});
        QCOMPARE(ModalOverlay::of(sheet)->accessibleName(), u"Nuova Nota Armadietto"_s);
        QCOMPARE(sheet->textEdit()->accessibleName(), u"Cosa manca? (es. Pannolini, Bavaglino)"_s);
        QCOMPARE(sheet->addButton()->text(), u"AGGIUNGI NOTA"_s);
        sheet->textEdit()->setPlainText(typed);
        QTest::mouseClick(sheet->addButton(), Qt::LeftButton);
        // Lets the server handle anything sent, so a POST that went out would show in the count
        // below.
        testsupport::settle(*m_server);
        // A blank note keeps the same sheet open with its button enabled, sends no POST, shows no
        // message and leaves four rows.
        QCOMPARE(desk.window()->findChild<LockerNoteSheet*>(), sheet);
        QVERIFY(sheet->addButton()->isEnabled());
        QCOMPARE(requests(u"POST"_s, u"locker_notes"_s), 0);
        QVERIFY(desk.messages().isEmpty());
        QCOMPARE(m_server->rows(u"locker_notes"_s).size(), 4);
    }

    void addedNoteIsWrittenAndShown() {
        testsupport::ScreenHarness desk(*m_server, m_school->educator);
        // The clock is fixed to the millisecond, because the new note's id and date_added both
        // come from it.
        const QDateTime now(m_day.addDays(3), QTime(11, 20, 5, 125));
        Clock::setNow(now);
        auto* section = showSection(desk, m_school->anna);
        QTRY_COMPARE(cardsOf(section).size(), 3);
        LockerNoteSheet* sheet = openSheet(desk, section);
        // The surrounding spaces are typed on purpose; the stored text must come back trimmed.
        QTest::keyClicks(sheet->textEdit(), u"  Pannolini taglia 4 "_s);
        QTest::mouseClick(sheet->addButton(), Qt::LeftButton);

        QTRY_VERIFY(!desk.window()->findChild<LockerNoteSheet*>());
        QCOMPARE(desk.messages(), QStringList{u"Nota aggiunta all'armadietto!"_s});
        // The id is "lock_" followed by the press moment in milliseconds since the epoch, so a
        // fixed clock gives a known id.
        const QString id = u"lock_"_s + QString::number(now.toMSecsSinceEpoch());
        const QJsonObject stored = storedNote(id);
        QCOMPARE(stored.value(u"note"_s), QJsonValue(u"Pannolini taglia 4"_s));
        QCOMPARE(stored.value(u"child_id"_s), QJsonValue(m_school->anna));
        QCOMPARE(stored.value(u"educator_id"_s), QJsonValue(m_school->educator.id));
        QCOMPARE(stored.value(u"school_id"_s), QJsonValue(m_school->schoolId));
        QCOMPARE(stored.value(u"is_resolved"_s), QJsonValue(false));
        QCOMPARE(stored.value(u"is_brought_by_parent"_s), QJsonValue(false));
        // Parsing with milliseconds and comparing to now shows that date_added keeps the 125 ms.
        QCOMPARE(QDateTime::fromString(stored.value(u"date_added"_s).toString(), Qt::ISODateWithMs), now);
        // The locker reloads at once, the new note on top and open.
        QTRY_COMPARE(noteTexts(section),
                     (QStringList{u"Pannolini taglia 4"_s, u"Bavaglino"_s, u"Pannolini"_s, u"Crema"_s}));
        QVERIFY(cardOf(section, id)->deleteButton());
        // m_day plus three is 7 March, and the label drops the seconds: "07 mar 11:20".
        QCOMPARE(texts(cardOf(section, id), u"lockerNoteDateLabel"_s), QStringList{u"07 mar 11:20"_s});
    }

    // Closed while its write runs: the note is stored all the same, the locker reloads at once and the page
    // says so (not a minute later, when the educator may have added it again).
    void noteWrittenAfterTheSheetClosed() {
        testsupport::ScreenHarness desk(*m_server, m_school->educator);
        // Later than every seeded note, so the new one is the newest.
        Clock::setNow(QDateTime(m_day.addDays(3), QTime(9, 30)));
        auto* section = showSection(desk, m_school->anna);
        QTRY_COMPARE(cardsOf(section).size(), 3);
        // A QPointer, so the test can wait for the sheet to be destroyed without holding a
        // dangling pointer.
        QPointer<LockerNoteSheet> sheet = openSheet(desk, section);
        // The field has the focus as the sheet opens: the first keystrokes go in.
        QCOMPARE(QApplication::focusWidget(), sheet->textEdit());
        QTest::keyClicks(QApplication::focusWidget(), u"Crema solare"_s);
        QTest::mouseClick(sheet->addButton(), Qt::LeftButton);
        // The Escape is sent while the write is still busy.
        QVERIFY(sheet->addButton()->isBusy());
        // The busy button gave the focus away (to the next control, or to none).
        QWidget* focused = QApplication::focusWidget();
        // With no focused widget, the key goes to the sheet itself.
        QTest::keyClick(focused ? focused : sheet.data(), Qt::Key_Escape);
        QTRY_VERIFY(!sheet);

        // After the sheet is gone, the note still lands on top, the message shows once and the
        // table holds five rows.
        QTRY_COMPARE(noteTexts(section),
                     (QStringList{u"Crema solare"_s, u"Bavaglino"_s, u"Pannolini"_s, u"Crema"_s}));
        QCOMPARE(desk.messages(), QStringList{u"Nota aggiunta all'armadietto!"_s});
        QCOMPARE(m_server->rows(u"locker_notes"_s).size(), 5);
    }

    void failedNoteKeepsTheSheetOpen_data() {
        // Both failures put "Errore durante l'aggiunta: " before the cause.
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("message");
        QTest::newRow("insert refused")
            << true
            << u"Errore durante l'aggiunta: Errore database: qualcosa è andato storto. Riprova più tardi. "
               "(Codice: PGRST200)"_s;
        QTest::newRow("nobody signed in")
            << false
            << u"Errore durante l'aggiunta: Profilo utente non disponibile. Accedi di nuovo e riprova."_s;
    }
    void failedNoteKeepsTheSheetOpen() {
        QFETCH(bool, signedIn);
        QFETCH(QString, message);
        testsupport::RefusingFront front(*m_server, [](const server::HttpExchange& e) {
            return e.method == "POST" && e.path.endsWith(u"/locker_notes"_s);
        });
        // The signed-out desk is built on the server with no user, so it never passes the refusing
        // front.
        auto desk = signedIn ? deskThrough(front) : std::make_unique<testsupport::ScreenHarness>(*m_server);
        auto* section = showSection(*desk, m_school->anna);
        LockerNoteSheet* sheet = openSheet(*desk, section);
        sheet->textEdit()->setPlainText(u"Bavaglino pulito"_s);
        QTest::mouseClick(sheet->addButton(), Qt::LeftButton);

        QTRY_COMPARE(desk->messages(), QStringList{message});
        // Once the button is no longer busy, the same sheet is still open and not closing, keeps
        // the typed text, and no row has been added.
        QTRY_VERIFY(!sheet->addButton()->isBusy());
        QCOMPARE(desk->window()->findChild<LockerNoteSheet*>(), sheet);
        QVERIFY(!ModalOverlay::of(sheet)->isClosing());
        QCOMPARE(sheet->textEdit()->toPlainText(), u"Bavaglino pulito"_s);
        QCOMPARE(m_server->rows(u"locker_notes"_s).size(), 4);
    }

    // A note given up on while the server hung (it stored the note once it woke), added again: one note,
    // under the first press's id and moment, with the text written now; the page says it was added.
    void noteGivenUpOnIsStoredOnce_data() {
        QTest::addColumn<QString>("again");
        QTest::newRow("as it was") << u"Salviette"_s;
        QTest::newRow("text changed") << u"Salviette e crema"_s;
    }
    void noteGivenUpOnIsStoredOnce() {
        QFETCH(QString, again);
        // The frozen front holds requests until wake() is called.
        testsupport::FrozenFront front(*m_server);
        auto client = front.client(m_school->educator);
        // The 400 ms timeout makes the client give up on the held insert quickly, while the server
        // still has it.
        client->setRequestTimeout(std::chrono::milliseconds(400));
        testsupport::ScreenHarness desk(client);
        const QDateTime pressed(m_day.addDays(3), QTime(10, 5));
        Clock::setNow(pressed);
        auto* section = showSection(desk, m_school->anna);
        QTRY_COMPARE(cardsOf(section).size(), 3);
        LockerNoteSheet* sheet = openSheet(desk, section);
        sheet->textEdit()->setPlainText(u"Salviette"_s);
        // Frozen only after the list loaded, so just the insert is held.
        front.freeze();
        QTest::mouseClick(sheet->addButton(), Qt::LeftButton);
        QTRY_COMPARE(desk.messages(), QStringList{u"Errore durante l'aggiunta: "_s +
                                                  ErrorHandler::serverUnreachableMessage()});
        QTRY_VERIFY(!sheet->addButton()->isBusy());

        // Once awake, the server stores the held insert under the first press's id.
        front.wake();
        const QString id = u"lock_"_s + QString::number(pressed.toMSecsSinceEpoch());
        QTRY_VERIFY(!storedNote(id).isEmpty());
        // The clock moves 40 seconds, yet the retry must reuse the first press's id and moment,
        // not the new time.
        Clock::advance(40 * 1000);
        sheet->textEdit()->setPlainText(again);
        QTest::mouseClick(sheet->addButton(), Qt::LeftButton);

        QTRY_VERIFY(desk.messages().contains(u"Nota aggiunta all'armadietto!"_s));
        QTRY_VERIFY(!desk.window()->findChild<LockerNoteSheet*>());
        const QJsonArray annas = m_server->rows(u"locker_notes"_s, u"child_id=eq."_s + m_school->anna);
        // Anna's three seeded notes plus one, so the retry did not add a second row.
        QCOMPARE(annas.size(), 4);
        const QJsonObject stored = storedNote(id);
        // The stored text is the one typed for the retry, while date_added stays at the first
        // press.
        QCOMPARE(stored.value(u"note"_s), QJsonValue(again));
        QCOMPARE(QDateTime::fromString(stored.value(u"date_added"_s).toString(), Qt::ISODateWithMs), pressed);
    }
};

PIMBROOK_TEST_CLASS(ChildLockerTest)
#include "test_child_locker.moc"
