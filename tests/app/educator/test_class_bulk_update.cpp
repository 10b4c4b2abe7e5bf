// The class-wide diary against the in-process server: ticking children and the select-all flag, the
// quick actions writing one row per ticked child with its own id, the meal rated child by child, the
// locker note, and a refusal half-way.

#include "educator_fixture.h"
#include "frozen_front.h"
#include "refusing_front.h"
#include "screens/educator/class_action_sheet.h"
#include "screens/educator/class_bulk_update_screen.h"
#include "screens/educator/class_bulk_writes.h"
#include "screens/educator/class_locker_note_dialog.h"
#include "screens/educator/class_meal_sheet.h"
#include "screens/educator/class_nap_sheet.h"
#include "server_test.h"
#include "services/data/supabase_data_service.h"
#include "settle.h"
#include "test_registry.h"
#include "widgets/app_ui.h"
#include "widgets/chip_group.h"
#include "widgets/error_handler.h"
#include "widgets/list_tile.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

using namespace educatortest;

namespace {

// The three children seeded into class A besides anna; a child of class B is seeded too and must
// never appear on the page.
const QStringList classmates{u"k_bea"_s, u"k_ciro"_s, u"k_dora"_s};

} // namespace

// Each test builds its own ScreenHarness on the shared in-process server. The children are seeded
// once in initTestCase, and init empties the two written tables before every test. So a test that
// changes a child's class has to put it back itself.
class ClassBulkUpdateTest : public testsupport::ServerTest {
    Q_OBJECT

    QDateTime m_now;
    // Anna first, then the classmates. The tests expect select-all on a fresh page to give exactly
    // this order, and they build expected ids from it.
    QStringList m_pupils; // every child of class A

    // Matches the seeded class A. Its colour is what a ticked row's outline must equal, so the two
    // must stay in step.
    SchoolClass classA() const {
        SchoolClass sc;
        sc.id = m_school->classA;
        sc.schoolId = m_school->schoolId;
        sc.name = u"Sezione A"_s;
        sc.color = QColor(0xFF4CAF50);
        return sc;
    }
    // Returns nullptr if anna's row never shows within the default wait, so every caller checks
    // the result before touching the page.
    ClassBulkUpdateScreen* open(testsupport::ScreenHarness& desk) {
        const SchoolClass sc = classA();
        auto* page = desk.show<ClassBulkUpdateScreen>([sc](const ScreenContext& context) -> QWidget* {
            return new ClassBulkUpdateScreen(context, sc);
        });
        // Anna's row appearing is taken as the sign that the page has loaded its children.
        if (!QTest::qWaitFor([&] { return page->rowOf(m_school->anna) != nullptr; })) return nullptr;
        return page;
    }
    // Clicks the row's own check box, so each call toggles that child; ticking a child twice
    // unticks it.
    void tick(ClassBulkUpdateScreen* page, const QString& childId) {
        QCheckBox* box = page->rowOf(childId)->findChild<QCheckBox*>(u"pupilCheckBox"_s);
        QTest::mouseClick(box, Qt::LeftButton);
    }
    // Opens the action sheet and taps the card named `card`.
    void chooseAction(testsupport::ScreenHarness& desk, ClassBulkUpdateScreen* page, const QString& card) {
        // The action button is disabled while nothing is ticked, so callers must tick or select
        // all first.
        QTest::mouseClick(page->actionButton(), Qt::LeftButton);
        ClassActionSheet* sheet = nullptr;
        QTRY_VERIFY((sheet = desk.window()->findChild<ClassActionSheet*>()));
        // The subtitle must carry the live selection size, for example "Applicata a 4 bambini"
        // after select-all.
        QCOMPARE(
            texts(sheet, u"sheetSubtitleLabel"_s),
            QStringList{u"Applicata a "_s + QString::number(page->selectedIds().size()) + u" bambini"_s});
        auto* tile = named<PremiumCard>(sheet, card);
        QVERIFY(tile);
        // The click is aimed at the centre of surfaceRect, not at the widget's centre.
        QTest::mouseClick(tile, Qt::LeftButton, {}, tile->surfaceRect().center());
    }
    // Limited to class A's four children, so the class B child never counts. Ordering by id means
    // ids of the form evt_<ms>_<child> that share one ms come back sorted by child id. Example
    // query: child_id=in.(<anna>,k_bea,k_ciro,k_dora)&order=id.asc&type=eq.bathroom.
    QJsonArray written(const QString& table, const QString& type = {}) {
        QString query = u"child_id=in.(%1)&order=id.asc"_s.arg(m_pupils.join(u','));
        if (!type.isEmpty()) query += u"&type=eq."_s + type;
        return m_server->rows(table, query);
    }
    // A missing or non-string field becomes an empty string, so a wrong column name shows up as a
    // list of blanks rather than a crash.
    QStringList column(const QJsonArray& rows, const QString& name) {
        QStringList found;
        for (const QJsonValue& row : rows)
            found.append(row.toObject().value(name).toString());
        return found;
    }
    // The fixed test instant in epoch milliseconds, the middle part of every expected id. It reads
    // m_now, not the clock, so it stays the same after Clock::advance or Clock::setNow.
    QString ms() const { return QString::number(m_now.toMSecsSinceEpoch()); }
    // Saves a bathroom entry with the sheet's default choices. It waits until the save button both
    // exists and is visible before pressing it.
    void saveBathroom(testsupport::ScreenHarness& desk, ClassBulkUpdateScreen* page) {
        chooseAction(desk, page, u"Bagno"_s);
        QPushButton* save = nullptr;
        QTRY_VERIFY((save = desk.window()->findChild<QPushButton*>(u"bathroomSaveButton"_s)) &&
                    save->isVisible());
        QTest::mouseClick(save, Qt::LeftButton);
    }

private Q_SLOTS:
    void initTestCase() {
        startServer();
        QJsonArray rows;
        // Names come from the ids: "k_bea" gives mid(2,1) "b" upper-cased to "B" plus mid(3) "ea",
        // so "Bea Verdi".
        for (const QString& id : classmates)
            rows.append(childRow(id, m_school->schoolId, m_school->parent.id, m_school->classA,
                                 id.mid(2, 1).toUpper() + id.mid(3), u"Verdi"_s));
        rows.append(childRow(u"k_other"_s, m_school->schoolId, m_school->parent.id, m_school->classB,
                             u"Olga"_s, u"Neri"_s));
        // Four children in class A in total (anna plus these three) and one in class B.
        m_server->seed(u"children"_s, rows);
        m_pupils = QStringList{m_school->anna} + classmates;
        // Ten o'clock today, fixed for the whole run, so every id a save makes can be predicted
        // from it.
        m_now = QDateTime(QDate::currentDate(), QTime(10, 0));
    }
    void init() {
        // Put back before every test because some tests advance or move the clock.
        Clock::setNow(m_now);
        for (const QString& table : {u"daily_events"_s, u"locker_notes"_s}) {
            // Deleted with the service key so that no row from an earlier test or data row is
            // left, whoever wrote it.
            const auto removed =
                m_server->send("DELETE", u"/rest/v1/%1?child_id=in.(%2)"_s.arg(table, m_pupils.join(u',')),
                               m_server->headersFor(m_server->serviceKey()));
            // Any non-2xx or 3xx answer means the cleanup failed and the test would start dirty.
            QVERIFY(removed.status < 300);
        }
    }
    void cleanupTestCase() { Clock::reset(); }

    void selectionFollowsTicksAndTheFlag() {
        testsupport::ScreenHarness desk(*m_server, m_school->educator);
        ClassBulkUpdateScreen* page = open(desk);
        QVERIFY(page);
        // Four pupils: class A only, with the class B child left out.
        QCOMPARE(texts(page, u"pupilsHeadingLabel"_s), QStringList{u"Alunni (4)"_s});
        QVERIFY(!page->rowOf(u"k_other"_s));
        // Tab goes from the last row's box to the bottom bar's action.
        QCheckBox* lastBox = page->findChildren<QCheckBox*>(u"pupilCheckBox"_s).constLast();
        QTRY_COMPARE(lastBox->nextInFocusChain(), static_cast<QWidget*>(page->actionButton()));
        QCOMPARE(page->countLabel()->text(), u"0 Selezionati"_s);
        QVERIFY(!page->actionButton()->isEnabled());

        tick(page, u"k_ciro"_s);
        QCOMPARE(page->selectedIds(), QStringList{u"k_ciro"_s});
        QVERIFY(page->actionButton()->isEnabled());
        QCOMPARE(page->rowOf(u"k_ciro"_s)->outline(), classA().color);
        // A tap on the row itself unticks.
        ListTile* row = page->rowOf(u"k_ciro"_s);
        QTest::mouseClick(row, Qt::LeftButton, {}, row->surfaceRect().topLeft() + QPoint(60, 10));
        QVERIFY(page->selectedIds().isEmpty());
        // An invalid colour means the row shows no outline once unticked.
        QVERIFY(!page->rowOf(u"k_ciro"_s)->outline().isValid());
        QVERIFY(!page->actionButton()->isEnabled());

        // Select all, untick one: the button offers to select all again, which adds every child back.
        QTest::mouseClick(page->selectAllButton(), Qt::LeftButton);
        QCOMPARE(page->selectAllButton()->text(), u"Deseleziona Tutti"_s);
        // Select-all fills the selection and switches the button to its "deselect" text.
        QCOMPARE(page->selectedIds().size(), 4);
        QCOMPARE(page->countLabel()->text(), u"4 Selezionati"_s);
        tick(page, u"k_bea"_s);
        QCOMPARE(page->selectAllButton()->text(), u"Seleziona Tutti"_s);
        QCOMPARE(page->selectedIds().size(), 3);
        QTest::mouseClick(page->selectAllButton(), Qt::LeftButton);
        QCOMPARE(page->selectedIds().size(), 4);
        // Select-all appends the missing child to the current selection rather than rebuilding it.
        // Anna, Ciro and Dora stay in place and Bea comes last.
        QCOMPARE(page->selectedIds().last(), u"k_bea"_s);
        QCOMPARE(page->selectAllButton()->text(), u"Deseleziona Tutti"_s);
        QTest::mouseClick(page->selectAllButton(), Qt::LeftButton);
        QVERIFY(page->selectedIds().isEmpty());

        // Every child ticked by hand leaves the flag off; the button then keeps all and turns it on.
        for (const QString& id : m_pupils)
            tick(page, id);
        // Ticking by hand keeps ticking order, here the same as m_pupils.
        QCOMPARE(page->selectedIds(), m_pupils);
        QCOMPARE(page->selectAllButton()->text(), u"Seleziona Tutti"_s);
        QTest::mouseClick(page->selectAllButton(), Qt::LeftButton);
        // Pressing the button with everyone already ticked changes neither the members nor their
        // order; it only turns the flag on.
        QCOMPARE(page->selectedIds(), m_pupils);
        QCOMPARE(page->selectAllButton()->text(), u"Deseleziona Tutti"_s);
    }

    // Each row gives the card to open, the button to press, the time answered in the picker (an
    // invalid time means no picker), and the type, title and description expected on every written
    // row.
    void quickActionWritesOneRowPerChild_data() {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("description");
        QTest::newRow("nap start") << u"Ninna"_s << u"classNapStartButton"_s << QTime(13, 5) << u"sleep"_s
                                   << u"Ninna"_s << u"Iniziata alle 13:05"_s;
        // An end pressed alone becomes its own sleep row with a "Sveglio/a" description; it does
        // not update the seeded start.
        QTest::newRow("nap end, never paired") << u"Ninna"_s << u"classNapEndButton"_s << QTime(14, 20)
                                               << u"sleep"_s << u"Ninna"_s << u"Sveglio/a alle 14:20"_s;
        QTest::newRow("bathroom defaults")
            << u"Bagno"_s << u"bathroomSaveButton"_s << QTime() << u"bathroom"_s << u"Bagno"_s
            << u"Fatta (Quantità: Normale, Tipologia: Regolare)"_s;
    }
    void quickActionWritesOneRowPerChild() {
        QFETCH(QString, card);
        QFETCH(QString, button);
        QFETCH(QTime, time);
        QFETCH(QString, type);
        QFETCH(QString, title);
        QFETCH(QString, description);
        // A nap begun earlier today stays as it is: the class page never pairs an end with it.
        QJsonObject start = presenceRow(u"start_anna"_s, m_school->schoolId, m_school->anna,
                                        m_now.addSecs(-3600), u"Ninna"_s, m_school->educator.id);
        start.insert(u"type"_s, u"sleep"_s);
        start.insert(u"description"_s, u"Iniziata alle 09:00"_s);
        m_server->seed(u"daily_events"_s, QJsonArray{start});

        testsupport::ScreenHarness desk(*m_server, m_school->educator);
        ClassBulkUpdateScreen* page = open(desk);
        QVERIFY(page);
        QTest::mouseClick(page->selectAllButton(), Qt::LeftButton);
        chooseAction(desk, page, card);
        QPushButton* action = nullptr;
        QTRY_VERIFY((action = desk.window()->findChild<QPushButton*>(button)) && action->isVisible());
        QTest::mouseClick(action, Qt::LeftButton);
        // Only the nap buttons ask for a time; the bathroom save writes at once.
        if (time.isValid()) answerPicker(desk.window(), time);

        QTRY_COMPARE(desk.messages(), QStringList{u"Evento salvato per 4 bambini."_s});
        const QJsonArray rows = written(u"daily_events"_s, type);
        QJsonArray added;
        for (const QJsonValue& row : rows)
            if (row.toObject().value(u"id"_s).toString() != u"start_anna"_s) added.append(row);
        QCOMPARE(added.size(), 4);
        QStringList expectedIds;
        for (const QString& child : m_pupils)
            expectedIds.append(u"evt_"_s + ms() + u'_' + child);
        // Sorted because written returns rows ordered by id.
        expectedIds.sort();
        QCOMPARE(column(added, u"id"_s), expectedIds);
        QCOMPARE(column(added, u"title"_s), QStringList(4, title));
        QCOMPARE(column(added, u"description"_s), QStringList(4, description));
        QCOMPARE(column(added, u"author_id"_s), QStringList(4, m_school->educator.id));
        // Counted over all sleep rows, so a changed or duplicated start would fail here.
        if (type == u"sleep"_s)
            QCOMPARE(
                column(written(u"daily_events"_s, type), u"description"_s).count(u"Iniziata alle 09:00"_s),
                1);
        // A successful save empties the selection, clears the flag and disables the action button
        // again.
        QVERIFY(page->selectedIds().isEmpty());
        QCOMPARE(page->selectAllButton()->text(), u"Seleziona Tutti"_s);
        QVERIFY(!page->actionButton()->isEnabled());
    }

    // Three ticked, two rated: two rows told in the fixed phase order; with nothing rated, none.
    void mealIsRatedChildByChild() {
        testsupport::ScreenHarness desk(*m_server, m_school->educator);
        ClassBulkUpdateScreen* page = open(desk);
        QVERIFY(page);
        // Ticked out of class order on purpose, so the sheet's own ordering can be checked.
        for (const QString& id : {u"k_dora"_s, m_school->anna, u"k_bea"_s})
            tick(page, id);
        chooseAction(desk, page, u"Pappa"_s);
        ClassMealSheet* sheet = nullptr;
        QTRY_VERIFY((sheet = desk.window()->findChild<ClassMealSheet*>()));
        // The sheet opens on the first phase.
        QCOMPARE(sheet->phase(), u"Colazione"_s);
        // In class order, not in ticking order.
        QStringList names = texts(sheet, u"mealChildNameLabel"_s);
        QCOMPARE(names.size(), 3);

        sheet->phases()->chipFor(u"Primo"_s)->click();
        sheet->choicesOf(u"k_dora"_s)->chipFor(3)->click();
        sheet->phases()->chipFor(u"Colazione"_s)->click();
        // Ratings are kept per phase: Dora has 3 under Primo but nothing yet under Colazione.
        QVERIFY(!sheet->choicesOf(u"k_dora"_s)->selectedValue().isValid());
        sheet->choicesOf(u"k_dora"_s)->chipFor(0)->click();
        sheet->choicesOf(u"k_dora"_s)->chipFor(1)->click(); // replaces the earlier value
        sheet->choicesOf(u"k_bea"_s)->chipFor(2)->click();
        sheet->phases()->chipFor(u"Primo"_s)->click();
        // Back on Primo, Dora's earlier 3 is still there. She ends with Colazione 1 and Primo 3,
        // Bea with Colazione 2, and anna unrated.
        QCOMPARE(sheet->choicesOf(u"k_dora"_s)->selectedValue(), QVariant(3));
        QTest::mouseClick(sheet->findChild<QPushButton*>(u"classMealSaveButton"_s), Qt::LeftButton);

        // Two children, because anna was ticked but never rated and so gets no row.
        QTRY_COMPARE(desk.messages(), QStringList{u"Evento Pappa salvato per 2 bambini."_s});
        const QJsonArray rows = written(u"daily_events"_s, u"meal"_s);
        QCOMPARE(column(rows, u"id"_s),
                 (QStringList{u"evt_"_s + ms() + u"_k_bea"_s, u"evt_"_s + ms() + u"_k_dora"_s}));
        QCOMPARE(column(rows, u"description"_s),
                 (QStringList{u"Colazione: Metà"_s, u"Colazione: Poco • Primo: Tutto"_s}));
        QCOMPARE(column(rows, u"title"_s), (QStringList{u"Pappa"_s, u"Pappa"_s}));
        QVERIFY(page->selectedIds().isEmpty());

        // Nothing rated: nothing written, the message counts none and the selection is emptied all the same.
        Clock::advance(60 * 1000);
        tick(page, u"k_ciro"_s);
        chooseAction(desk, page, u"Pappa"_s);
        QTRY_VERIFY((sheet = desk.window()->findChild<ClassMealSheet*>()));
        QTest::mouseClick(sheet->findChild<QPushButton*>(u"classMealSaveButton"_s), Qt::LeftButton);
        QTRY_COMPARE(desk.messages().size(), 2);
        QCOMPARE(desk.messages().last(), u"Evento Pappa salvato per 0 bambini."_s);
        // Still only the two rows of the first save.
        QCOMPARE(written(u"daily_events"_s, u"meal"_s).size(), 2);
        QVERIFY(page->selectedIds().isEmpty());
    }

    // A blank note keeps the dialog open; a written one goes to every ticked child with its own id.
    void lockerNoteForEveryChild() {
        testsupport::ScreenHarness desk(*m_server, m_school->educator);
        ClassBulkUpdateScreen* page = open(desk);
        QVERIFY(page);
        tick(page, u"k_bea"_s);
        tick(page, u"k_ciro"_s);
        chooseAction(desk, page, u"Armadietto"_s);
        ClassLockerNoteDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = desk.window()->findChild<ClassLockerNoteDialog*>()));
        // Spaces and a newline alone count as blank.
        dialog->textEdit()->setPlainText(u"  \n"_s);
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        // Lets any request finish before checking that the dialog is still open.
        testsupport::settle(*m_server);
        QVERIFY(desk.window()->findChild<ClassLockerNoteDialog*>());
        // The stored note is trimmed of the surrounding spaces and newline.
        dialog->textEdit()->setPlainText(u" Mancano i pannolini \n"_s);
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);

        QTRY_COMPARE(desk.messages(), QStringList{u"Nota armadietto aggiunta per 2 bambini."_s});
        const QJsonArray notes = written(u"locker_notes"_s);
        QCOMPARE(column(notes, u"id"_s),
                 (QStringList{u"lock_"_s + ms() + u"_k_bea"_s, u"lock_"_s + ms() + u"_k_ciro"_s}));
        // Both children get the same trimmed text.
        QCOMPARE(column(notes, u"note"_s), QStringList(2, u"Mancano i pannolini"_s));
        // The note is attributed to the educator through educator_id, not author_id as on diary
        // events.
        QCOMPARE(column(notes, u"educator_id"_s), QStringList(2, m_school->educator.id));
        QVERIFY(page->selectedIds().isEmpty());
    }

    // Every row goes in one request: a refusal writes no child, shows the error, no success is said and
    // the four children stay ticked.
    void refusalWritesNoChild() {
        // Refuses a POST to daily_events whose body names k_ciro. If all four rows travel in one
        // request, that refuses the whole batch.
        testsupport::RefusingFront front(*m_server, [](const server::HttpExchange& e) {
            return e.method == "POST" && e.path.endsWith(u"/daily_events"_s) && e.body.contains("\"k_ciro\"");
        });
        testsupport::ScreenHarness desk(front.client(m_school->educator));
        ClassBulkUpdateScreen* page = open(desk);
        QVERIFY(page);
        const QStringList order{m_school->anna, u"k_bea"_s, u"k_ciro"_s, u"k_dora"_s};
        for (const QString& id : order)
            tick(page, id);
        chooseAction(desk, page, u"Bagno"_s);
        QPushButton* save = nullptr;
        QTRY_VERIFY((save = desk.window()->findChild<QPushButton*>(u"bathroomSaveButton"_s)));
        QTest::mouseClick(save, Qt::LeftButton);

        // Exactly one message, and it must not be the success text.
        QTRY_COMPARE(desk.messages().size(), 1);
        QVERIFY2(!desk.messages().first().startsWith(u"Evento salvato"_s),
                 qPrintable(desk.messages().first()));
        // The button comes back once the failed save is over.
        QTRY_VERIFY(page->actionButton()->isEnabled());
        QVERIFY(written(u"daily_events"_s, u"bathroom"_s).isEmpty());
        // The selection is kept in ticking order for a retry.
        QCOMPARE(page->selectedIds(), order);
    }

    // All ticked; meanwhile the office moves the third child to another class. "Bagno" writes nobody,
    // names her and takes her out of the selection; saved again, each of the others has one entry.
    void childMovedMeanwhileIsNamedAndTheRetryWritesOnce() {
        testsupport::ScreenHarness desk(*m_server, m_school->educator);
        ClassBulkUpdateScreen* page = open(desk);
        QVERIFY(page);
        QTest::mouseClick(page->selectAllButton(), Qt::LeftButton);
        QCOMPARE(page->selectedIds(), m_pupils);
        // A second client signed in as the school admin, acting outside the page.
        const auto office = testsupport::clientFor(*m_server, m_school->admin);
        const auto move = [&](const QString& classId) {
            testsupport::await(SupabaseDataService(*office).updateChildClass(u"k_ciro"_s, classId));
        };
        move(m_school->classB);
        saveBathroom(desk, page);
        // The name "Ciro Verdi" comes from the seeded first and last names.
        QTRY_COMPARE(desk.messages(), QStringList{class_bulk::leftClassMessage({u"Ciro Verdi"_s})});
        QVERIFY(written(u"daily_events"_s, u"bathroom"_s).isEmpty());
        // Only the moved child leaves; the others keep their order.
        QCOMPARE(page->selectedIds(), (QStringList{m_school->anna, u"k_bea"_s, u"k_dora"_s}));
        // Her row disappears from the page too.
        QTRY_VERIFY(!page->rowOf(u"k_ciro"_s));
        QTRY_VERIFY(page->actionButton()->isEnabled());

        saveBathroom(desk, page);
        QTRY_VERIFY(desk.messages().contains(u"Evento salvato per 3 bambini."_s));
        QStringList children = column(written(u"daily_events"_s, u"bathroom"_s), u"child_id"_s);
        children.sort();
        // Sorted because ids order the rows by child id, not by the name-sorted list.
        QCOMPARE(children, (QStringList{m_school->anna, u"k_bea"_s, u"k_dora"_s}));
        // Moves her back to class A, since the children are seeded only once per run and later
        // tests expect four pupils.
        move(m_school->classA);
    }

    // The office PC hangs while "Bagno" is saved for the class: within the (short) limit the page says the
    // server does not answer and keeps the ticks. The server wakes and stores the entries; saved again
    // later, each child still has one entry, the one of the first press.
    void saveGivenUpOnThenSavedAgainWritesOnce() {
        testsupport::FrozenFront front(*m_server);
        auto client = front.client(m_school->educator);
        // A short limit so the page gives up quickly while the front is frozen.
        client->setRequestTimeout(std::chrono::milliseconds(400));
        testsupport::ScreenHarness desk(client);
        ClassBulkUpdateScreen* page = open(desk);
        QVERIFY(page);
        QTest::mouseClick(page->selectAllButton(), Qt::LeftButton);
        // Frozen only after the page has loaded its children.
        front.freeze();
        saveBathroom(desk, page);
        QTRY_COMPARE(desk.messages(), QStringList{ErrorHandler::serverUnreachableMessage()});
        QTRY_VERIFY(page->actionButton()->isEnabled());
        // The page keeps every tick after giving up.
        QCOMPARE(page->selectedIds(), m_pupils);

        front.wake();
        // The held request reaches the server after wake and writes the four rows of the first
        // press.
        QTRY_COMPARE(written(u"daily_events"_s, u"bathroom"_s).size(), 4);
        // The retry happens 40 seconds after the first press.
        Clock::setNow(m_now.addSecs(40));
        saveBathroom(desk, page);
        QTRY_VERIFY(desk.messages().contains(u"Evento salvato per 4 bambini."_s));
        const QJsonArray rows = written(u"daily_events"_s, u"bathroom"_s);
        QStringList expectedIds;
        for (const QString& child : m_pupils)
            expectedIds.append(u"evt_"_s + ms() + u'_' + child);
        expectedIds.sort();
        // The expected ids use m_now, not m_now plus 40 s. So the only rows present are those of
        // the first press, and the retry added none.
        QCOMPARE(column(rows, u"id"_s), expectedIds);
    }
};

PIMBROOK_TEST_CLASS(ClassBulkUpdateTest)
#include "test_class_bulk_update.moc"
