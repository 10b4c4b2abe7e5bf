// Issuing fees against the in-process server: the generation sheet (its defaults, recipients by family,
// select-all over hidden children, the refusals, the IBAN that must be there, one request all or nothing)
// and the fee settings (the template dialog, the automation rows and filter, the forced run that issues
// once a month and writes nothing when refused).
//
// The school: Anna (class A) and Ugo (class B) of the Esposito family, Bruno (no class) of another
// family whose parent is called "Parent"; the clock stands on 30 January 2025.

#include "accessible_walk.h"
#include "frozen_front.h"
#include "people_fixture.h"
#include "screens/admin/fees/fee_automations_tab.h"
#include "screens/admin/fees/fee_generation_sheet.h"
#include "screens/admin/fees/fee_settings_sheet.h"
#include "screens/admin/fees/fee_template_dialog.h"
#include "screens/admin/fees/fee_templates_tab.h"
#include "screens/admin/fees/force_automations_dialog.h"
#include "services/platform/app_paths.h"
#include "services/providers/signed_in_school.h"
#include "test_registry.h"
#include "utils/clock.h"
#include "utils/run_detached.h"
#include "widgets/async_body.h"
#include "widgets/error_handler.h"
#include "widgets/expansion_card.h"
#include "widgets/icon_combo_box.h"
#include "widgets/list_tile.h"
#include "widgets/progress_button.h"
#include "widgets/school_ui_components.h"
#include "widgets/text_field.h"

#include <QAccessible>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

using namespace admintest;
using testsupport::sorted;

namespace {
// Id of the child seeded in `initTestCase`; tests use it as a key into `selectedIds`, automation
// rows and fee texts.
const QString ugo = u"k_ugo"_s;
// Written into the school by `init`. The generation sheet is expected to fill its IBAN field with
// it, and issued fees carry it.
const QString iban = u"IT60X0542811101000000123456"_s;
// `init` sets the clock here and `cleanup` resets it. Expected dates are derived from it: the
// generation default due date is this plus 30 days, and the due-date picker opens 6 days after it.
const QDateTime now(QDate(2025, 1, 30), QTime(10, 15));
} // namespace

class AdminFeeIssuingTest : public AdminScreenTest {
    Q_OBJECT

    // Opens a sheet made from the desk's context over a blank home page and hands it back once shown.
    template <typename Sheet> Sheet* openOver(testsupport::ScreenHarness& desk) {
        // Routes "/home" and the school profile are registered, so the sheet's link to the profile
        // has somewhere to go.
        desk.open({}, u"/home"_s, {u"/home"_s, AppPaths::adminSchoolProfile});
        QWidget* home = desk.page<QWidget>();
        // `runDetached` starts the sheet coroutine without awaiting it, so the helper can keep
        // going and look for the shown sheet.
        runDetached(home, openSheet<Sheet>(home, desk.context()));
        Sheet* sheet = nullptr;
        // QTRY_VERIFY returns from the enclosing function on failure, so it is wrapped in a void
        // lambda. On a timeout the failure is recorded and `sheet` stays null, while the helper
        // can still return a value.
        [&] { QTRY_VERIFY((sheet = desk.window()->findChild<Sheet*>())); }();
        return sheet;
    }
    // A desk whose requests pass `front`, signed in (its profile read) while the front is awake.
    std::unique_ptr<testsupport::ScreenHarness> deskThrough(testsupport::FrozenFront& front) {
        auto client = front.client(m_school->admin);
        // A short 400 ms timeout, so a request stuck in a frozen front gives up quickly and shows
        // the "server unreachable" message within the test.
        client->setRequestTimeout(std::chrono::milliseconds(400));
        auto desk = std::make_unique<testsupport::ScreenHarness>(client);
        // The profile is read before the test freezes the front, so the sign-in itself is never
        // caught by the freeze.
        if (!testsupport::await(signedInSchool(desk->container())))
            qFatal("the administrator has no profile");
        return desk;
    }
    // The one message said so far, once it is the server not answering.
    static bool saidUnanswered(testsupport::ScreenHarness& desk) {
        // Exactly one message so far, and it ends with the server-unreachable text; any other or
        // extra message makes this false.
        return desk.messages().size() == 1 &&
               desk.messages().first().endsWith(ErrorHandler::serverUnreachableMessage());
    }
    FeeGenerationSheet* generationSheet(testsupport::ScreenHarness& desk) {
        auto* sheet = openOver<FeeGenerationSheet>(desk);
        // Waits for all three children (Anna, Ugo, Bruno) to be shown, so every test starts from a
        // loaded recipient list.
        [&] { QTRY_COMPARE(sheet->shownChildCount(), 3); }();
        return sheet;
    }
    // The family tiles opened: their children's rows are made and shown.
    static void openTiles(QWidget* root) {
        // Family tiles start closed and do not build their child rows until expanded (one test
        // checks `body()` is null). Rows must be opened before a child's box can be found.
        for (ExpansionCard* tile : root->findChildren<ExpansionCard*>(u"recipientFamilyTile"_s))
            tile->setExpanded(true);
    }
    void tick(QWidget* root, const QString& name) {
        openTiles(root);
        // Looks the child's box up by the name passed in, such as "Anna Rossi".
        auto* box = named<QCheckBox>(root, name);
        QVERIFY2(box, qPrintable(name));
        box->click();
    }
    void wipe(const QString& table) {
        // Deletes the school's rows from a REST table through the server's service key. Any status
        // of 300 or more stops the whole run, since later counts would be wrong.
        const auto reply = m_server->send("DELETE", u"/rest/v1/"_s + table + u"?school_id=eq."_s + schoolId(),
                                          m_server->headersFor(m_server->serviceKey()));
        if (reply.status >= 300) qFatal("cannot empty %s", qPrintable(table));
    }
    // `order=id` keeps the row order stable between calls, so id lists taken at different moments
    // compare directly.
    QJsonArray storedFees() { return m_server->rows(u"school_fees"_s, u"order=id"_s); }
    QStringList storedFeeIds() {
        QStringList ids;
        for (const auto& row : storedFees())
            ids.append(row[u"id"_s].toString());
        return ids;
    }
    QStringList feeTexts() {
        QStringList texts;
        for (const auto& row : storedFees()) {
            const QJsonObject fee = row.toObject();
            // Each fee becomes "child|description|date", with `left(10)` keeping just the date
            // part of the due date. The result is sorted, so comparisons ignore insert order.
            texts.append(fee[u"child_id"_s].toString() + u'|' + fee[u"description"_s].toString() + u'|' +
                         fee[u"due_date"_s].toString().left(10));
        }
        return sorted(texts);
    }
    void seedTemplates(const QJsonArray& automations) {
        // Two templates, both issued on day 1: "t_base" for 270 due on the 5th, with a "{Mese}"
        // placeholder in its description, and "t_mensa" for 85.5 due on the 10th, whose
        // description has no placeholder.
        m_server->seed(u"school_fee_templates"_s,
                       QJsonArray{QJsonObject{{u"id"_s, u"t_base"_s},
                                              {u"school_id"_s, schoolId()},
                                              {u"name"_s, u"Retta Base"_s},
                                              {u"amount"_s, 270},
                                              {u"description"_s, u"Retta di {Mese}"_s},
                                              {u"issue_day_of_month"_s, 1},
                                              {u"due_day_of_month"_s, 5}},
                                  QJsonObject{{u"id"_s, u"t_mensa"_s},
                                              {u"school_id"_s, schoolId()},
                                              {u"name"_s, u"Mensa"_s},
                                              {u"amount"_s, 85.5},
                                              {u"description"_s, u"Mensa"_s},
                                              {u"issue_day_of_month"_s, 1},
                                              {u"due_day_of_month"_s, 10}}});
        // An empty array seeds templates only; the tests use `seedTemplates({})` for a school with
        // templates but no automations.
        if (!automations.isEmpty()) m_server->seed(u"school_fee_automations"_s, automations);
    }
    // An automation row tying one child to one template id; the id may name a template that does
    // not exist, like "t_gone".
    QJsonObject automation(const QString& id, const QString& childId, const QString& templateId) {
        return {{u"id"_s, id},
                {u"school_id"_s, schoolId()},
                {u"child_id"_s, childId},
                {u"template_id"_s, templateId}};
    }
    FeeAutomationsTab* automationsOf(FeeSettingsSheet* sheet) {
        // Index 1 is the automations tab; index 0 holds the templates, as the template test
        // switches back to it.
        sheet->tabBar()->setCurrentIndex(1);
        return sheet->automationsTab();
    }
    ForceAutomationsDialog* openForce(testsupport::ScreenHarness& desk, FeeAutomationsTab* tab) {
        // The force button appears only once the tab has loaded, so the helper waits for it to
        // exist and be visible before clicking.
        [&] { QTRY_VERIFY(tab->forceButton() && tab->forceButton()->isVisible()); }();
        QTest::mouseClick(tab->forceButton(), Qt::LeftButton);
        ForceAutomationsDialog* dialog = nullptr;
        [&] { QTRY_VERIFY((dialog = desk.window()->findChild<ForceAutomationsDialog*>())); }();
        return dialog;
    }
    // Picks `day` in the date picker the tile opens.
    void pickDue(testsupport::ScreenHarness& desk, ForceAutomationsDialog* dialog, const QDate& day) {
        QTest::mouseClick(dialog->dueTile(), Qt::LeftButton);
        QCalendarWidget* calendar = nullptr;
        QTRY_VERIFY(
            (calendar =
                 AppUI::topmostOverlay(desk.window())->findChild<QCalendarWidget*>(u"pickerCalendar"_s)));
        // The picker checks come before the choice. It opens on the clock plus 6 days and only
        // allows days from the clock's day to 365 days later, so the picked day must fall in that
        // range.
        QCOMPARE(calendar->selectedDate(), now.date().addDays(6));
        QCOMPARE(calendar->minimumDate(), now.date());
        QCOMPARE(calendar->maximumDate(), now.date().addDays(365));
        calendar->setSelectedDate(day);
        QTest::mouseClick(AppUI::topmostOverlay(desk.window())->findChild<QPushButton*>(u"pickerOkButton"_s),
                          Qt::LeftButton);
        // The dialog takes the day only after the picker's OK; QTRY covers the overlay closing
        // first.
        QTRY_COMPARE(dialog->dueDay(), std::optional<QDate>(day));
    }

private Q_SLOTS:
    // Ugo shares the fixture's parent, and that parent gets the last name Esposito. This is what
    // makes one family tile hold two children, titled "Famiglia Esposito".
    void initTestCase() {
        startServer();
        m_server->seed(u"children"_s, QJsonArray{kidRow(ugo, schoolId(), m_school->parent.id,
                                                        m_school->classB, u"Ugo"_s, u"Verdi"_s, u"M"_s)});
        QJsonObject parent = rowOf(*m_server, u"profiles"_s, m_school->parent.id);
        parent.insert(u"last_name"_s, u"Esposito"_s);
        m_server->seed(u"profiles"_s, QJsonArray{parent});
    }
    void init() {
        // Before every test: the school gets the IBAN, all three fee tables are emptied, and the
        // clock is frozen. The request log is cleared, so `requests()` counts only this test's
        // calls.
        resetSchool({{u"iban"_s, iban}});
        wipe(u"school_fees"_s);
        wipe(u"school_fee_automations"_s);
        wipe(u"school_fee_templates"_s);
        Clock::setNow(now);
        clearLog();
    }
    // Runs after every test, failed or not, so the frozen clock never leaks into the next one.
    void cleanup() { Clock::reset(); }

    // ---- the generation sheet ----

    void generationSheetStartsWithItsDefaults() {
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* sheet = generationSheet(desk);
        QCOMPARE(sheet->reasonField()->text(), u"Retta Mensile"_s);
        QCOMPARE(sheet->amountField()->text(), u"270"_s);
        QCOMPARE(sheet->dueField()->text(), u"01/03/2025"_s);
        QCOMPARE(sheet->dueDate(), now.addDays(30));
        QTRY_COMPARE(sheet->ibanField()->text(), iban);
        QVERIFY(!sheet->ibanNote()->isVisible());
        // The button's count follows the number of selected children; nobody is ticked at first.
        QCOMPARE(sheet->generateButton()->text(), u"GENERA E INVIA 0 RETTE"_s);
        QCOMPARE(sheet->selectAllButton()->text(), u"Seleziona Tutti"_s);
        // Two family tiles, closed; opened, each child with its class by name.
        QTRY_COMPARE(texts(sheet, u"familyTitleLabel"_s),
                     (QStringList{u"Famiglia Esposito"_s, u"Famiglia Parent"_s}));
        // Closed tiles have not built their children's rows, so no class label exists until
        // `openTiles`.
        QVERIFY(texts(sheet, u"recipientClassLabel"_s).isEmpty());
        openTiles(sheet);
        QTRY_COMPARE(sorted(texts(sheet, u"recipientClassLabel"_s)),
                     (QStringList{u"Classe: Nessuna"_s, u"Classe: Sezione A"_s, u"Classe: Sezione B"_s}));
    }

    // The search finds children by their own names and by their parent's; select-all covers the
    // children it hides.
    void searchAndSelectAll() {
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* sheet = generationSheet(desk);
        QTRY_COMPARE(texts(sheet, u"familyTitleLabel"_s).size(), 2);
        // The search is trimmed and ignores case: " ESPO " matches the parent's last name and
        // shows Anna and Ugo. "bru" then matches Bruno by his own name.
        sheet->searchField()->setText(u" ESPO "_s);
        QTRY_COMPARE(sheet->shownChildCount(), 2);
        QCOMPARE(texts(sheet, u"familyTitleLabel"_s), QStringList{u"Famiglia Esposito"_s});
        // Searching, the tiles are open.
        QCOMPARE(texts(sheet, u"recipientClassLabel"_s).size(), 2);
        sheet->searchField()->setText(u"bru"_s);
        QTRY_COMPARE(sheet->shownChildCount(), 1);
        sheet->searchField()->setText(u"nessuno"_s);
        QTRY_COMPARE(texts(sheet, u"noRecipientsLabel"_s), QStringList{u"Nessun bambino trovato."_s});

        sheet->searchField()->setText(u"Ugo"_s);
        QTRY_COMPARE(sheet->shownChildCount(), 1);
        // With the search narrowed to Ugo alone, select-all still selects all three children,
        // including the two hidden.
        QTest::mouseClick(sheet->selectAllButton(), Qt::LeftButton);
        QCOMPARE(sorted(sheet->selectedIds()), sorted({m_school->anna, m_school->bruno, ugo}));
        QCOMPARE(sheet->generateButton()->text(), u"GENERA E INVIA 3 RETTE"_s);
        QCOMPARE(sheet->selectAllButton()->text(), u"Deseleziona Tutti"_s);
        sheet->searchField()->setText(QString());
        QTRY_COMPARE(sheet->shownChildCount(), 3);
        // Once the search is cleared, every recipient box must show as ticked, the hidden ones
        // included.
        for (QCheckBox* box : sheet->findChildren<QCheckBox*>(u"recipientCheckBox"_s))
            QVERIFY2(box->isChecked(), qPrintable(box->accessibleName()));
        QTest::mouseClick(sheet->selectAllButton(), Qt::LeftButton);
        QVERIFY(sheet->selectedIds().isEmpty());
        QCOMPARE(sheet->generateButton()->text(), u"GENERA E INVIA 0 RETTE"_s);
    }

    // A family's tile ticks all the children it shows at once, partly ticked when only some are; the
    // generation button's spoken name follows its count.
    void familyTileTicksItsChildren() {
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* sheet = generationSheet(desk);
        ExpansionCard* pair = nullptr;
        // The two-child family is found by its subtitle, since only that tile says "2 Bambini".
        for (ExpansionCard* tile : sheet->findChildren<ExpansionCard*>(u"recipientFamilyTile"_s))
            if (tile->subtitleLabel()->text() == u"2 Bambini - Seleziona singolarmente per importi diversi"_s)
                pair = tile;
        QVERIFY(pair);
        QVERIFY(!pair->isExpanded());
        QVERIFY(!pair->body());
        auto* family = pair->findChild<QCheckBox*>(u"familyCheckBox"_s);
        QCOMPARE(family->accessibleName(), u"Seleziona "_s + pair->titleLabel()->text());
        // The sheet's tree holds what the tile draws, and the family's tick.
        QCOMPARE(a11ytest::unspoken(sheet, {pair->titleLabel()->text(),
                                            u"2 Bambini - Seleziona singolarmente per importi diversi"_s,
                                            family->accessibleName()}),
                 QStringList());
        // Ticking the family on its closed tile selects both children, though their rows do not
        // exist yet.
        family->click();
        QCOMPARE(sheet->selectedIds().size(), 2);
        QCOMPARE(family->checkState(), Qt::Checked);
        QCOMPARE(sheet->generateButton()->text(), u"GENERA E INVIA 2 RETTE"_s);
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(sheet->generateButton());
        QCOMPARE(spoken->text(QAccessible::Name), u"GENERA E INVIA 2 RETTE"_s);

        pair->setExpanded(true);
        const QList<QCheckBox*> rows = pair->findChildren<QCheckBox*>(u"recipientCheckBox"_s);
        QCOMPARE(rows.size(), 2);
        QVERIFY(rows[0]->isChecked() && rows[1]->isChecked());
        // Unticking one child leaves the family box partly checked, and the button's spoken name
        // drops to 1.
        rows[0]->click();
        QCOMPARE(family->checkState(), Qt::PartiallyChecked);
        QCOMPARE(spoken->text(QAccessible::Name), u"GENERA E INVIA 1 RETTE"_s);
        // A click on the partly checked family selects both children again; the next click clears
        // them both.
        family->click();
        QCOMPARE(sheet->selectedIds().size(), 2);
        QVERIFY(rows[0]->isChecked());
        family->click();
        QVERIFY(sheet->selectedIds().isEmpty());
        QVERIFY(!rows[1]->isChecked());
    }

    void generationIssuesOneFeePerChildInOneRequest() {
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* sheet = generationSheet(desk);
        QTRY_COMPARE(sheet->ibanField()->text(), iban);
        tick(sheet, u"Anna Rossi"_s);
        tick(sheet, u"Bruno Rossi"_s);
        tick(sheet, u"Ugo Verdi"_s);
        QCOMPARE(sheet->generateButton()->text(), u"GENERA E INVIA 3 RETTE"_s);
        // The reason is stored trimmed, and the comma decimal "12,50" is read as 12.5.
        sheet->reasonField()->setText(u"  Gita al museo "_s);
        sheet->amountField()->setText(u"12,50"_s);
        QTest::mouseClick(sheet->generateButton(), Qt::LeftButton);
        QTRY_VERIFY(!desk.window()->findChild<FeeGenerationSheet*>());
        QCOMPARE(desk.messages(), QStringList{u"Generate 3 nuove rette!"_s});
        // Three fees, one POST: the whole batch goes in a single request.
        QCOMPARE(requests(u"POST"_s, u"school_fees"_s), 1);

        const QJsonArray rows = storedFees();
        QCOMPARE(rows.size(), 3);
        QStringList children;
        for (const auto& value : rows) {
            const SchoolFee fee = SchoolFee::fromJson(value.toObject());
            // Every id starts with "fee_" and ends with "_" plus the child's id.
            QVERIFY2(fee.id.startsWith(u"fee_"_s) && fee.id.endsWith(u'_' + fee.childId), qPrintable(fee.id));
            QCOMPARE(fee.description, u"Gita al museo"_s);
            QCOMPARE(fee.amount, 12.5);
            QCOMPARE(fee.iban, iban);
            // No due date was chosen, so each fee takes the default: the clock plus 30 days.
            QCOMPARE(fee.dueDate, now.addDays(30));
            QVERIFY(!fee.isPaidByParent && !fee.isConfirmedByAdmin && !fee.receiptPath);
            children.append(fee.childId);
        }
        QCOMPARE(sorted(children), sorted({m_school->anna, m_school->bruno, ugo}));
    }

    // The same fee issued again for the same month: only the child who lacked it gets one, and the sheet
    // says how many it really made and how many were there already.
    void sameMonthIssuedTwiceMakesOnlyTheNew() {
        // Each issue builds a fresh harness and sheet, so no selection or message carries over
        // between rounds.
        const auto issue = [&](const QStringList& names, const QString& message) {
            testsupport::ScreenHarness desk(*m_server, m_school->admin);
            auto* sheet = generationSheet(desk);
            QTRY_COMPARE(sheet->ibanField()->text(), iban);
            for (const QString& name : names)
                tick(sheet, name);
            QTest::mouseClick(sheet->generateButton(), Qt::LeftButton);
            QTRY_VERIFY(!desk.window()->findChild<FeeGenerationSheet*>());
            QCOMPARE(desk.messages(), QStringList{message});
        };
        issue({u"Anna Rossi"_s, u"Bruno Rossi"_s}, u"Generate 2 nuove rette!"_s);
        Clock::setNow(now.addSecs(3600)); // an hour later: new ids, the same month
        issue({u"Anna Rossi"_s, u"Bruno Rossi"_s, u"Ugo Verdi"_s},
              u"Generate 1 nuove rette! 2 esistevano già per questo mese."_s);
        Clock::setNow(now.addSecs(7200));
        issue({u"Ugo Verdi"_s}, u"Nessuna nuova retta: 1 esisteva già per questo mese."_s);
        // The default reason and due date make every fee of a child identical in text. After three
        // rounds and six ticks there is exactly one fee per child.
        const QString month = u"|Retta Mensile|2025-03-01"_s;
        QCOMPARE(feeTexts(), sorted({m_school->anna + month, m_school->bruno + month, ugo + month}));
    }

    // Issued while the server hangs: "non risponde", the sheet open as it was; the server wakes and
    // stores the fees; pressed again (the amount changed meanwhile): the fees count as issued by this
    // press, one per child, under the first press's ids and with the new amount.
    void generationGivenUpOnIsIssuedOnce() {
        // The frozen front lets a request reach the server late, after the client has already
        // given up on it.
        testsupport::FrozenFront front(*m_server);
        const auto desk = deskThrough(front);
        auto* sheet = generationSheet(*desk);
        QTRY_COMPARE(sheet->ibanField()->text(), iban);
        tick(sheet, u"Anna Rossi"_s);
        tick(sheet, u"Ugo Verdi"_s);
        // The front freezes only after the recipients and IBAN are loaded, so just the generation
        // request hangs.
        front.freeze();
        QTest::mouseClick(sheet->generateButton(), Qt::LeftButton);
        // The 400 ms client timeout ends the press with the unreachable message. The sheet keeps
        // its two selected children and the button comes back.
        QTRY_VERIFY(saidUnanswered(*desk));
        QTRY_VERIFY(sheet->generateButton()->isEnabled());
        QCOMPARE(sheet->selectedIds().size(), 2);

        front.wake();
        // The request the client gave up on still lands once the front wakes: two fees stored.
        QTRY_COMPARE(storedFees().size(), 2);
        const QStringList ids = storedFeeIds();
        // The clock moves 40 seconds and the amount changes, so the second press is clearly a
        // different request.
        Clock::setNow(now.addSecs(40));
        sheet->amountField()->setText(u"280"_s);
        QTest::mouseClick(sheet->generateButton(), Qt::LeftButton);
        QTRY_VERIFY(!desk->window()->findChild<FeeGenerationSheet*>());
        // Two messages in total: the earlier unreachable one and this success.
        QCOMPARE(desk->messages().last(), u"Generate 2 nuove rette!"_s);
        QCOMPARE(desk->messages().size(), 2);
        const QJsonArray rows = storedFees();
        QCOMPARE(rows.size(), 2);
        for (const auto& row : rows) {
            // No fee id is new and every amount is 280: the second press wrote over the late fees
            // instead of adding more.
            QVERIFY(ids.contains(row[u"id"_s].toString()));
            QCOMPARE(row[u"amount"_s].toDouble(), 280.0);
        }
    }

    void generationRefusals_data() {
        QTest::addColumn<bool>("tickAnna");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("typedIban");
        QTest::addColumn<QString>("message");
        const QString badAmount = u"Importo non valido."_s;
        QTest::newRow("nobody ticked") << false << u"270"_s << iban << u"Seleziona almeno un bambino."_s;
        QTest::newRow("zero") << true << u"0"_s << iban << badAmount;
        QTest::newRow("negative") << true << u"-5"_s << iban << badAmount;
        QTest::newRow("empty amount") << true << QString() << iban << badAmount;
        QTest::newRow("words") << true << u"duecento"_s << iban << badAmount;
        // An IBAN of spaces only counts as missing.
        QTest::newRow("IBAN emptied") << true << u"270"_s << u"   "_s
                                      << u"Manca l'IBAN di accredito: inseriscilo nel Profilo Scuola."_s;
    }
    void generationRefusals() {
        QFETCH(bool, tickAnna);
        QFETCH(QString, amount);
        QFETCH(QString, typedIban);
        QFETCH(QString, message);
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* sheet = generationSheet(desk);
        QTRY_COMPARE(sheet->ibanField()->text(), iban);
        if (tickAnna) tick(sheet, u"Anna Rossi"_s);
        sheet->amountField()->setText(amount);
        sheet->ibanField()->setText(typedIban);
        QTest::mouseClick(sheet->generateButton(), Qt::LeftButton);
        // Exactly one message, and the sheet stays open.
        QTRY_COMPARE(desk.messages(), QStringList{message});
        QVERIFY(desk.window()->findChild<FeeGenerationSheet*>());
        QCOMPARE(requests(u"POST"_s, u"school_fees"_s), 0);
    }

    // A school without an IBAN: no placeholder in the field, and the note leads to the school profile.
    void schoolWithoutIbanPointsToItsProfile() {
        // The school's IBAN is null, not an empty string, for this test.
        resetSchool({{u"iban"_s, QJsonValue::Null}});
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* sheet = generationSheet(desk);
        // Waits for the school to load, so an empty field shows the missing IBAN rather than a
        // read still running.
        QTRY_VERIFY(desk.container().read(currentSchoolTenantProvider).hasValue());
        QCOMPARE(sheet->ibanField()->text(), QString());
        QVERIFY(sheet->ibanNote()->isVisible());
        // Any text in the field hides the note, and clearing it brings the note back before the
        // link is used.
        sheet->ibanField()->lineEdit()->setText(u"IT"_s);
        QVERIFY(!sheet->ibanNote()->isVisible());
        sheet->ibanField()->lineEdit()->clear();
        // The profile button closes the sheet and goes to the school profile, the route `openOver`
        // registered.
        QTest::mouseClick(sheet->ibanNote()->findChild<QPushButton*>(u"openSchoolProfileButton"_s),
                          Qt::LeftButton);
        QTRY_VERIFY(!desk.window()->findChild<FeeGenerationSheet*>());
        QTRY_COMPARE(desk.location(), AppPaths::adminSchoolProfile);
    }

    // The recipients refused (the children, or their parents): an error card with its retry, neither tiles
    // nor "Nessun bambino trovato."; the retry once the refusal ends lists every child.
    void refusedRecipientsAreAnError_data() {
        // The "genitori" row refuses only profile reads whose query contains "role=in.", so other
        // profile reads (the signed-in profile among them) still pass.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QByteArray>("query");
        QTest::newRow("bambini") << u"/children"_s << QByteArray();
        QTest::newRow("genitori") << u"/profiles"_s << QByteArray("role=in.");
    }
    void refusedRecipientsAreAnError() {
        QFETCH(QString, table);
        QFETCH(QByteArray, query);
        // A shared bool lets the test lift the refusal after the front has already taken its copy
        // of the filter.
        auto refusing = std::make_shared<bool>(true);
        testsupport::RefusingFront front(*m_server, [refusing, table, query](const server::HttpExchange& e) {
            return *refusing && e.method == "GET" && e.path.endsWith(table) && e.rawQuery.contains(query);
        });
        auto desk = adminThrough(front);
        auto* sheet = openOver<FeeGenerationSheet>(*desk);
        // On a refused read the body shows its error state, and none of the following exist: a
        // recipients widget, an empty-list label, shown children.
        QTRY_COMPARE(sheet->recipientsBody()->state(), AsyncBody::State::error);
        QVERIFY(!sheet->recipients());
        QVERIFY(!sheet->findChild<QWidget*>(u"noRecipientsLabel"_s));
        QCOMPARE(sheet->shownChildCount(), 0);
        auto* error = qobject_cast<SchoolErrorWidget*>(sheet->recipientsBody()->view());
        QVERIFY(error);
        *refusing = false;
        error->retryButton()->click();
        QTRY_COMPARE(sheet->shownChildCount(), 3);
        QTest::mouseClick(sheet->selectAllButton(), Qt::LeftButton);
        QCOMPARE(sheet->selectedIds().size(), 3);
    }

    // One refused request: nothing written, the sheet open as it was, the button ready again.
    void refusedGenerationWritesNothing() {
        // Every POST to "school_fees" is refused; reads pass.
        testsupport::RefusingFront front(*m_server, [](const server::HttpExchange& e) {
            return e.method == "POST" && e.path.endsWith(u"/school_fees"_s);
        });
        auto desk = adminThrough(front);
        auto* sheet = generationSheet(*desk);
        QTRY_COMPARE(sheet->ibanField()->text(), iban);
        QTest::mouseClick(sheet->selectAllButton(), Qt::LeftButton);
        QTest::mouseClick(sheet->generateButton(), Qt::LeftButton);
        // Only the error message is said. The selection of three stays and the button comes back,
        // ready for another try.
        QTRY_COMPARE(desk->messages().size(), 1);
        QVERIFY(desk->window()->findChild<FeeGenerationSheet*>());
        QCOMPARE(sheet->selectedIds().size(), 3);
        QTRY_VERIFY(sheet->generateButton()->isEnabled());
        QCOMPARE(storedFees().size(), 0);
    }

    // ---- templates ----

    // A refused read of the templates is an error with its retry, never a tab without templates; the retry
    // lists them, under the search typed meanwhile.
    void refusedTemplatesReadIsAnError() {
        // Templates only; the refused read below is the templates list itself.
        seedTemplates({});
        auto refusing = std::make_shared<bool>(true);
        testsupport::RefusingFront front(*m_server, [refusing](const server::HttpExchange& e) {
            return *refusing && e.method == "GET" && e.path.endsWith(u"/school_fee_templates"_s);
        });
        auto desk = adminThrough(front);
        auto* sheet = openOver<FeeSettingsSheet>(*desk);
        FeeTemplatesTab* tab = sheet->templatesTab();
        QTRY_COMPARE(tab->body()->state(), AsyncBody::State::error);
        QVERIFY(!tab->list());
        QVERIFY(tab->findChildren<ListTile*>(u"templateRow"_s).isEmpty());
        auto* error = qobject_cast<SchoolErrorWidget*>(tab->body()->view());
        QVERIFY(error);
        // The search is typed while the tab shows its error. After the retry the list holds both
        // templates but shows one result, "Mensa".
        tab->setSearchText(u"mensa"_s);
        *refusing = false;
        error->retryButton()->click();
        QTRY_VERIFY(tab->list());
        QCOMPARE(tab->list()->items().size(), 2);
        QCOMPARE(tab->list()->resultCount(), 1);
    }

    void templateDialogCreatesAndEdits() {
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* sheet = openOver<FeeSettingsSheet>(desk);
        FeeAutomationsTab* automations = automationsOf(sheet);
        // Without templates the automations tab is empty and says so. Later, once a template is
        // saved, its content appears without reopening the sheet.
        QTRY_COMPARE(automations->body()->state(), AsyncBody::State::empty);
        QVERIFY(automations->findChild<QLabel*>(u"noTemplatesLabel"_s)->isVisible());
        QVERIFY(!automations->content());
        sheet->tabBar()->setCurrentIndex(0);

        QTest::mouseClick(sheet->templatesTab()->createButton(), Qt::LeftButton);
        FeeTemplateDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = desk.window()->findChild<FeeTemplateDialog*>()));
        // 31 days in each box, so index 30 is day 31. New templates start with issue day 1 and due
        // day 5.
        QCOMPARE(dialog->issueDayBox()->count(), 31);
        QCOMPARE(dialog->dueDayBox()->itemText(30), u"Entro il 31 del mese"_s);
        QCOMPARE(dialog->issueDayBox()->currentData().toInt(), 1);
        QCOMPARE(dialog->dueDayBox()->currentData().toInt(), 5);
        dialog->nameField()->setText(u"Retta Base"_s);
        // Amount "0" is refused on the field itself; the dialog stays open with its text.
        dialog->amountField()->setText(u"0"_s);
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QCOMPARE(dialog->amountField()->errorText(), u"Importo non valido."_s);
        dialog->amountField()->setText(u"270,5"_s);
        dialog->descriptionField()->setText(u"Retta di {Mese}"_s);
        // Index 9 is day 10; the stored template must carry due day 10.
        dialog->dueDayBox()->setCurrentIndex(9);
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!desk.window()->findChild<FeeTemplateDialog*>());
        // The amount "270,5" is saved as 270.5 and listed with two decimals and "€"; a whole 280
        // is later listed with no decimals.
        QTRY_COMPARE(texts(sheet, u"templateAmountLabel"_s), QStringList{u"270.50€"_s});
        const QJsonArray rows = m_server->rows(u"school_fee_templates"_s);
        QCOMPARE(rows.size(), 1);
        const FeeTemplate stored = FeeTemplate::fromJson(rows.first().toObject());
        // The whole stored template is compared, taking its server-made id as it is.
        QCOMPARE(stored,
                 (FeeTemplate{stored.id, schoolId(), u"Retta Base"_s, 270.5, u"Retta di {Mese}"_s, 1, 10}));
        QTRY_VERIFY(automations->content());
        QVERIFY(!automations->findChild<QLabel*>(u"noTemplatesLabel"_s));

        // The edit button is found by "Modifica " plus the template's name.
        named<QToolButton>(sheet, u"Modifica Retta Base"_s)->click();
        QTRY_VERIFY((dialog = desk.window()->findChild<FeeTemplateDialog*>()));
        QCOMPARE(dialog->saveButton()->text(), u"Aggiorna"_s);
        // Editing shows the amount with a dot and two decimals, whatever was typed at creation.
        QCOMPARE(dialog->amountField()->text(), u"270.50"_s);
        QCOMPARE(dialog->dueDayBox()->currentData().toInt(), 10);
        dialog->amountField()->setText(u"280"_s);
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(texts(sheet, u"templateAmountLabel"_s), QStringList{u"280€"_s});
        // Saving the edit updates the row; there is still just one template.
        QCOMPARE(m_server->rows(u"school_fee_templates"_s).size(), 1);
    }

    // ---- automations ----

    // Counted over every child; "Aggiungi" links the first template, a choice changes it, the close
    // button removes it after the question; the filter keeps the children it names.
    void automationRowsAndFilter() {
        // Anna has two automations, and Bruno one on a template that does not exist; Ugo has none.
        seedTemplates({automation(u"a_anna"_s, m_school->anna, u"t_base"_s),
                       automation(u"a_anna2"_s, m_school->anna, u"t_mensa"_s),
                       automation(u"a_bruno"_s, m_school->bruno, u"t_gone"_s)});
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* sheet = openOver<FeeSettingsSheet>(desk);
        FeeAutomationsTab* tab = automationsOf(sheet);
        // The counts are per child, not per automation: 3 children, 2 with an automation, 1
        // without. Anna's two automations count once, and the list has one row per child.
        QTRY_COMPARE(tab->counts(), (QStringList{u"3"_s, u"2"_s, u"1"_s}));
        QTRY_COMPARE(tab->list()->resultCount(), 3);
        // Four filter entries; the last one names the "Mensa" template.
        QCOMPARE(tab->filterBox()->count(), 4);
        QCOMPARE(tab->filterBox()->itemText(3), u"Modello: Mensa"_s);

        // Bruno's automation points at a deleted template: no choice shown.
        auto* bruno = qobject_cast<ListTile*>(tab->list()->rowFor(m_school->bruno));
        QVERIFY(bruno);
        QCOMPARE(bruno->findChild<QComboBox*>(u"automationTemplateComboBox"_s)->currentIndex(), -1);

        tab->filterBox()->setCurrentIndex(1);
        // `setCurrentIndex` does not emit `activated`, so the test emits it itself, as a user's
        // choice would.
        Q_EMIT tab->filterBox()->activated(1);
        QTRY_COMPARE(tab->list()->resultCount(), 1);
        QVERIFY(tab->list()->rowFor(ugo)->isVisible());
        tab->filterBox()->setCurrentIndex(3);
        Q_EMIT tab->filterBox()->activated(3);
        QTRY_COMPARE(tab->list()->resultCount(), 1);
        QVERIFY(tab->list()->rowFor(m_school->anna)->isVisible());
        tab->filterBox()->setCurrentIndex(0);
        Q_EMIT tab->filterBox()->activated(0);
        QTRY_COMPARE(tab->list()->resultCount(), 3);

        // "Aggiungi" on Ugo links the first template, "t_base"; the counts move to 3 with and 0
        // without.
        named<QPushButton>(sheet, u"Aggiungi automazione a Ugo Verdi"_s)->click();
        QTRY_COMPARE(tab->counts(), (QStringList{u"3"_s, u"3"_s, u"0"_s}));
        QJsonArray rows = m_server->rows(u"school_fee_automations"_s, u"child_id=eq."_s + ugo);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first()[u"template_id"_s].toString(), u"t_base"_s);

        QComboBox* choice = nullptr;
        QTRY_VERIFY(
            (choice = tab->list()->rowFor(ugo)->findChild<QComboBox*>(u"automationTemplateComboBox"_s)));
        // Each choice lists its template's name with issue and due days.
        QCOMPARE(choice->itemText(1), u"Mensa (Emissione: 1, Scade il 10)"_s);
        choice->setCurrentIndex(1);
        Q_EMIT choice->activated(1);
        QTRY_COMPARE(m_server->rows(u"school_fee_automations"_s, u"child_id=eq."_s + ugo)
                         .first()[u"template_id"_s]
                         .toString(),
                     u"t_mensa"_s);

        QToolButton* drop = nullptr;
        QTRY_VERIFY((drop = tab->list()->rowFor(ugo)->findChild<QToolButton*>(u"removeAutomationButton"_s)));
        drop->click();
        QPushButton* confirm = nullptr;
        // Removing asks first; the row goes only after the confirm button.
        QTRY_VERIFY((confirm = shownButton(desk.window(), u"confirmDialogConfirmButton"_s)));
        confirm->click();
        QTRY_COMPARE(tab->counts(), (QStringList{u"3"_s, u"2"_s, u"1"_s}));
        QVERIFY(m_server->rows(u"school_fee_automations"_s, u"child_id=eq."_s + ugo).isEmpty());
    }

    // "Aggiungi" while the server hangs, then again once it stored the first: one automation, no error
    // the second time, and the row shows it.
    void automationAddedAgainAfterAGiveUpIsOne() {
        // No automations at first, so the counts start at 3, 0, 3.
        seedTemplates({});
        testsupport::FrozenFront front(*m_server);
        const auto desk = deskThrough(front);
        auto* sheet = openOver<FeeSettingsSheet>(*desk);
        FeeAutomationsTab* tab = automationsOf(sheet);
        QTRY_COMPARE(tab->counts(), (QStringList{u"3"_s, u"0"_s, u"3"_s}));
        front.freeze();
        named<QPushButton>(sheet, u"Aggiungi automazione a Ugo Verdi"_s)->click();
        QTRY_VERIFY(saidUnanswered(*desk));
        // After the give-up the button is enabled again for another press.
        QTRY_VERIFY(named<QPushButton>(sheet, u"Aggiungi automazione a Ugo Verdi"_s)->isEnabled());

        front.wake();
        const auto ugos = [this] {
            return m_server->rows(u"school_fee_automations"_s, u"child_id=eq."_s + ugo);
        };
        // Waits until the late insert has landed before the second press.
        QTRY_COMPARE(ugos().size(), 1);
        // Pressed after the first insert landed, this press adds nothing: still one row on
        // "t_base". The counts pick it up, and no new message appears.
        named<QPushButton>(sheet, u"Aggiungi automazione a Ugo Verdi"_s)->click();
        QTRY_COMPARE(tab->counts(), (QStringList{u"3"_s, u"1"_s, u"2"_s}));
        QCOMPARE(ugos().size(), 1);
        QCOMPARE(ugos().first()[u"template_id"_s].toString(), u"t_base"_s);
        QCOMPARE(desk->messages().size(), 1);

        // Answered, the next press is a new automation.
        named<QPushButton>(sheet, u"Aggiungi automazione a Ugo Verdi"_s)->click();
        QTRY_COMPARE(ugos().size(), 2);
    }

    // Any of the tab's reads refused: an error card with its retry, neither the tab nor "Crea prima un
    // modello preimpostato."; the retry once the refusal ends shows the counts, under the search typed
    // meanwhile.
    void refusedAutomationReadsAreAnError_data() {
        // Each of the tab's four reads is refused in turn; any one of them must turn the whole tab
        // into the error card.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QByteArray>("query");
        QTest::newRow("modelli") << u"/school_fee_templates"_s << QByteArray();
        QTest::newRow("automazioni") << u"/school_fee_automations"_s << QByteArray();
        QTest::newRow("bambini") << u"/children"_s << QByteArray();
        QTest::newRow("genitori") << u"/profiles"_s << QByteArray("role=in.");
    }
    void refusedAutomationReadsAreAnError() {
        QFETCH(QString, table);
        QFETCH(QByteArray, query);
        seedTemplates({automation(u"a_anna"_s, m_school->anna, u"t_base"_s)});
        auto refusing = std::make_shared<bool>(true);
        testsupport::RefusingFront front(*m_server, [refusing, table, query](const server::HttpExchange& e) {
            return *refusing && e.method == "GET" && e.path.endsWith(table) && e.rawQuery.contains(query);
        });
        auto desk = adminThrough(front);
        auto* sheet = openOver<FeeSettingsSheet>(*desk);
        FeeAutomationsTab* tab = automationsOf(sheet);
        QTRY_COMPARE(tab->body()->state(), AsyncBody::State::error);
        QVERIFY(!tab->content());
        QVERIFY(!tab->findChild<QLabel*>(u"noTemplatesLabel"_s));
        // While in error the tab shows no counts at all.
        QVERIFY(tab->counts().isEmpty());
        auto* error = qobject_cast<SchoolErrorWidget*>(tab->body()->view());
        QVERIFY(error);
        // The search is typed during the error. After the retry, "anna" leaves one result, and the
        // force button is available.
        tab->setSearchText(u"anna"_s);
        *refusing = false;
        error->retryButton()->click();
        QTRY_COMPARE(tab->counts(), (QStringList{u"3"_s, u"1"_s, u"2"_s}));
        QCOMPARE(tab->list()->resultCount(), 1);
        QVERIFY(tab->forceButton()->isVisibleTo(tab));
    }

    // Two children with automations get one fee each, named after the due month; a second run for the
    // same month issues none. An automation of a deleted template gives nothing.
    void forcedRunIssuesOncePerMonth() {
        // Ugo's automation names a missing template; the run must give no fee for it.
        seedTemplates({automation(u"a_anna"_s, m_school->anna, u"t_base"_s),
                       automation(u"a_bruno"_s, m_school->bruno, u"t_base"_s),
                       automation(u"a_ugo"_s, ugo, u"t_gone"_s)});
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* sheet = openOver<FeeSettingsSheet>(desk);
        FeeAutomationsTab* tab = automationsOf(sheet);

        ForceAutomationsDialog* dialog = openForce(desk, tab);
        // With no day chosen the tile asks for one, and running is refused with a message.
        QCOMPARE(dialog->dueTile()->subtitles(), QStringList{u"Tocca per selezionare"_s});
        QTest::mouseClick(dialog->runButton(), Qt::LeftButton);
        QTRY_COMPARE(desk.messages(), QStringList{u"Seleziona la data di scadenza."_s});
        pickDue(desk, dialog, QDate(2025, 2, 5));
        // The tile shows the picked day as d/M/yyyy, without leading zeros.
        QCOMPARE(dialog->dueTile()->subtitles(), QStringList{u"5/2/2025"_s});
        QTest::mouseClick(dialog->runButton(), Qt::LeftButton);
        QVERIFY(!dialog->cancelButton()->isEnabled()); // while the run goes
        QTRY_VERIFY(!desk.window()->findChild<ForceAutomationsDialog*>());
        QTRY_VERIFY(desk.messages().contains(u"Completato! Generate 2 rette."_s));
        // The "{Mese}" in the template's description becomes the due month's name, and the picked
        // day is the due date.
        QCOMPARE(feeTexts(), (QStringList{m_school->anna + u"|Retta di Febbraio|2025-02-05"_s,
                                          m_school->bruno + u"|Retta di Febbraio|2025-02-05"_s}));
        // Both fees go in one POST.
        QCOMPARE(requests(u"POST"_s, u"school_fees"_s), 1);
        const SchoolFee fee = SchoolFee::fromJson(storedFees().first().toObject());
        QCOMPARE(fee.amount, 270.0);
        QCOMPARE(fee.iban, iban);
        // The fee id ends with the child's id followed by "_a_ann", a prefix of the automation's
        // id.
        QVERIFY(fee.id.endsWith(u'_' + m_school->anna + u"_a_ann"_s));

        // Another day of the same month: nothing new.
        dialog = openForce(desk, tab);
        // Another day of the same month adds nothing, and the run still reports 0 fees.
        pickDue(desk, dialog, QDate(2025, 2, 27));
        QTest::mouseClick(dialog->runButton(), Qt::LeftButton);
        QTRY_VERIFY(desk.messages().contains(u"Completato! Generate 0 rette."_s));
        QCOMPARE(storedFees().size(), 2);
    }

    // A forced run whose fees were sent while the server hung (its reads answered): "non risponde", the
    // dialog open; the server wakes and stores them; run again from the same dialog: they are no fees
    // "held already" but this run's, said as issued, one per automation under the first run's ids.
    void forcedRunGivenUpOnIsIssuedOnce() {
        seedTemplates({automation(u"a_anna"_s, m_school->anna, u"t_base"_s),
                       automation(u"a_bruno"_s, m_school->bruno, u"t_mensa"_s)});
        testsupport::FrozenFront front(*m_server);
        const auto desk = deskThrough(front);
        auto* sheet = openOver<FeeSettingsSheet>(*desk);
        ForceAutomationsDialog* dialog = openForce(*desk, automationsOf(sheet));
        pickDue(*desk, dialog, QDate(2025, 2, 5));
        // Only the fee insert hangs; the reads that come before it are answered.
        front.freezeAt("POST /rest/v1/school_fees");
        QTest::mouseClick(dialog->runButton(), Qt::LeftButton);
        QTRY_VERIFY(saidUnanswered(*desk));
        QTRY_VERIFY(dialog->runButton()->isEnabled());
        QVERIFY(desk->window()->findChild<ForceAutomationsDialog*>());

        front.wake();
        QTRY_COMPARE(storedFees().size(), 2);
        const QStringList ids = storedFeeIds();
        // The clock moves 40 seconds, and the run starts again from the same dialog with the same
        // picked day.
        Clock::setNow(now.addSecs(40));
        QTest::mouseClick(dialog->runButton(), Qt::LeftButton);
        QTRY_VERIFY(!desk->window()->findChild<ForceAutomationsDialog*>());
        QTRY_COMPARE(desk->messages().last(), u"Completato! Generate 2 rette."_s);
        // The fees keep the first run's ids: the second run added no rows.
        QCOMPARE(storedFeeIds(), ids);
        // Bruno's template description "Mensa" has no placeholder, yet it still comes out with the
        // month name added.
        QCOMPARE(feeTexts(), (QStringList{m_school->anna + u"|Retta di Febbraio|2025-02-05"_s,
                                          m_school->bruno + u"|Mensa di Febbraio|2025-02-05"_s}));
    }

    void forcedRunRefusals_data() {
        QTest::addColumn<bool>("withAutomations");
        QTest::addColumn<bool>("withIban");
        QTest::addColumn<QString>("message");
        // Both refusals reach the user with the prefix "Errore: Exception: ".
        QTest::newRow("no automation")
            << false << true << u"Errore: Exception: Non ci sono automazioni configurate."_s;
        QTest::newRow("no school IBAN")
            << true << false
            << u"Errore: Exception: La scuola non ha un IBAN: inseriscilo nel Profilo Scuola."_s;
    }
    void forcedRunRefusals() {
        QFETCH(bool, withAutomations);
        QFETCH(bool, withIban);
        QFETCH(QString, message);
        // The IBAN is an empty string here, unlike the null used in the generation sheet test.
        if (!withIban) resetSchool({{u"iban"_s, u""_s}});
        seedTemplates(withAutomations ? QJsonArray{automation(u"a_anna"_s, m_school->anna, u"t_base"_s)}
                                      : QJsonArray{});
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* sheet = openOver<FeeSettingsSheet>(desk);
        ForceAutomationsDialog* dialog = openForce(desk, automationsOf(sheet));
        pickDue(desk, dialog, QDate(2025, 2, 5));
        QTest::mouseClick(dialog->runButton(), Qt::LeftButton);
        QTRY_COMPARE(desk.messages(), QStringList{message});
        QVERIFY(desk.window()->findChild<ForceAutomationsDialog*>());
        // After the refusal the dialog stays usable and keeps the picked day.
        QVERIFY(dialog->cancelButton()->isEnabled());
        QCOMPARE(dialog->dueDay(), std::optional<QDate>(QDate(2025, 2, 5)));
        QCOMPARE(storedFees().size(), 0);
    }

    // The insert refused: no fee at all, the dialog open and ready for another try.
    void refusedRunWritesNothing() {
        seedTemplates({automation(u"a_anna"_s, m_school->anna, u"t_base"_s),
                       automation(u"a_bruno"_s, m_school->bruno, u"t_mensa"_s)});
        // Every fee insert is refused; the reads before it pass.
        testsupport::RefusingFront front(*m_server, [](const server::HttpExchange& e) {
            return e.method == "POST" && e.path.endsWith(u"/school_fees"_s);
        });
        auto desk = adminThrough(front);
        auto* sheet = openOver<FeeSettingsSheet>(*desk);
        ForceAutomationsDialog* dialog = openForce(*desk, automationsOf(sheet));
        pickDue(*desk, dialog, QDate(2025, 2, 5));
        QTest::mouseClick(dialog->runButton(), Qt::LeftButton);
        QTRY_COMPARE(desk->messages().size(), 1);
        // The one message starts with "Errore: ".
        QVERIFY(desk->messages().first().startsWith(u"Errore: "_s));
        QVERIFY(desk->window()->findChild<ForceAutomationsDialog*>());
        QTRY_VERIFY(dialog->runButton()->isEnabled());
        QVERIFY(dialog->cancelButton()->isEnabled());
        QCOMPARE(storedFees().size(), 0);
        // After the failure, cancel still closes the dialog.
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!desk->window()->findChild<ForceAutomationsDialog*>());
    }
};

PIMBROOK_TEST_CLASS(AdminFeeIssuingTest)
#include "test_admin_fee_issuing.moc"
