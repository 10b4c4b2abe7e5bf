// The administrator's fees against the in-process server: which tab lists a fee by its two flags, the
// shared search (the lists also search the amount, the overview does not), the month overview and its
// month bar, the payment confirmation with its invoice (also after a refused upload, and for a fee no
// longer listed), the two deletions, and the tour, whose end closes the page.

#include "admin_fixture.h"
#include "double_click.h"
#include "recording_speech_engine.h"
#include "refusing_front.h"
#include "screen_lookup.h"
#include "screens/admin/fees/admin_fees_screen.h"
#include "screens/admin/fees/fee_generation_sheet.h"
#include "screens/admin/fees/fee_settings_sheet.h"
#include "settle.h"
#include "test_registry.h"
#include "tour_lookup.h"
#include "utils/run_detached.h"
#include "widgets/app_ui.h"
#include "widgets/async_body.h"
#include "widgets/count_tab_bar.h"
#include "widgets/desktop_input.h"
#include "widgets/floating_action_button.h"
#include "widgets/list_tile.h"
#include "widgets/modal_overlay.h"
#include "widgets/school_ui_components.h"
#include "widgets/snackbar.h"
#include "widgets/system_opener.h"
#include "widgets/text_field.h"
#include "widgets/tour_overlay.h"
#include "widgets/tour_step_card.h"
#include "widgets/tutorial_session.h"

#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QToolButton>

using namespace admintest;
using testsupport::overlayButton;

namespace {

// The values are the tab bar's indexes in order: tabsListFeesByTheirFlags checks that index 0 is
// "Da Verificare" and index 2 is "Riepilogo Mensile". showTab passes them straight to
// setCurrentIndex, so reordering the enum would point every tab switch at the wrong tab.
enum TabIndex { toVerifyTab, toPayTab, monthlyTab };

// The fixture's moment: the overview opens on March 2025.
const QDateTime feesToday(QDate(2025, 3, 15), QTime(10, 0));

// Builds one school_fees row in the shape the server stores it. The due date gets "T00:00:00"
// appended, so callers pass a bare ISO date such as "2025-03-05". receipt_path and invoice_number
// start as null, which the confirmation tests later compare against; a caller that needs a
// document inserts receipt_path afterwards, as seedFees and receiptOpens do.
QJsonObject feeRow(const QString& id, const QString& child, const QString& description, double amount,
                   const QString& due, bool paid, bool confirmed) {
    // The two last arguments become is_paid_by_parent and is_confirmed_by_admin, which decide the
    // tab. For example, (true, false) goes to the verify tab, (false, either) goes to the to-pay
    // tab, and (true, true) appears only in the overview. school_id is fixed, so every row built
    // here belongs to the same school.
    return {{u"id"_s, id},
            {u"school_id"_s, u"school_girasoli"_s},
            {u"child_id"_s, child},
            {u"description"_s, description},
            {u"amount"_s, amount},
            {u"due_date"_s, due + u"T00:00:00"_s},
            {u"iban"_s, u"IT60X0542811101000000123456"_s},
            {u"is_paid_by_parent"_s, paid},
            {u"is_confirmed_by_admin"_s, confirmed},
            {u"receipt_path"_s, QJsonValue::Null},
            {u"invoice_number"_s, QJsonValue::Null}};
}

// Collects the text of each QLabel under root that has the given objectName and is visible
// relative to root, so labels of filtered rows or hidden tab pages are left out. A null root
// yields an empty list, so a missing card makes the comparison fail instead of crashing.
QStringList visibleTexts(const QWidget* root, const QString& name) {
    QStringList found;
    if (!root) return found;
    for (const QLabel* label : root->findChildren<QLabel*>(name))
        if (label->isVisibleTo(root)) found.append(label->text());
    return found;
}

} // namespace

// init() rebuilds the school and the fee table before every slot, so each test starts from the
// five rows of seedFees. The helpers declared before private Q_SLOTS are not slots, so QtTest does
// not run them as tests.
class AdminFeesTest : public AdminScreenTest {
    Q_OBJECT

    // Anna's and Bruno's fees of March, and one of April whose child the school no longer lists.
    void seedFees() {
        // The enrolment is the only seeded row with a receipt_path, so in March's overview only
        // its card should carry invoicePdfButton. Because it is paid and confirmed, it appears in
        // neither of the two lists.
        QJsonObject enrolment =
            feeRow(u"fee_c"_s, m_school->anna, u"Iscrizione"_s, 150, u"2025-03-01"_s, true, true);
        enrolment.insert(u"receipt_path"_s, u"https://files.example/inv_c.pdf"_s);
        // Worked counts for March, the month the fixture opens on: fee_a through fee_d give 4
        // fees. fee_c and fee_d are confirmed, giving 2 paid and 2 to pay, which yields "2 su 4
        // rette pagate • 50%". fee_e is due in April, so it stays out of March's figures.
        m_server->seed(
            u"school_fees"_s,
            QJsonArray{
                feeRow(u"fee_a"_s, m_school->anna, u"Retta Marzo"_s, 270, u"2025-03-05"_s, true, false),
                feeRow(u"fee_b"_s, m_school->bruno, u"Mensa"_s, 85.5, u"2025-03-10"_s, false, false),
                enrolment,
                feeRow(u"fee_d"_s, m_school->bruno, u"Materiale didattico"_s, 270, u"2025-03-20"_s, false,
                       true),
                feeRow(u"fee_e"_s, u"child_gone"_s, u"Gita"_s, 30, u"2025-04-02"_s, false, false)});
    }
    // Reads the server's stored row directly rather than the screen. An empty object means no row
    // has that id, which the deletion checks rely on. When rows are found, only the first match is
    // returned.
    QJsonObject storedFee(const QString& id) {
        const QJsonArray rows = m_server->rows(u"school_fees"_s, u"id=eq."_s + id);
        return rows.isEmpty() ? QJsonObject() : rows.first().toObject();
    }

    // Waits until the verify tab lists exactly fee_a's description, which can only happen once the
    // lists have loaded. The QTRY macro sits in an immediately invoked lambda because QtTest's
    // macros return from their function on failure and need a void one, while open returns a
    // pointer.
    AdminFeesScreen* open(testsupport::ScreenHarness& desk) {
        auto* page = desk.show<AdminFeesScreen>();
        // Loaded once Anna's reported fee is listed.
        [&] { QTRY_COMPARE(descriptions(page), QStringList{u"Retta Marzo"_s}); }();
        return page;
    }
    // processEvents lets the events posted by the tab change be handled before the caller reads
    // the content.
    void showTab(AdminFeesScreen* page, int tab) {
        page->tabBar()->setCurrentIndex(tab);
        QCoreApplication::processEvents();
    }
    // The descriptions the current tab lists, in order.
    QStringList descriptions(AdminFeesScreen* page) {
        // Two kinds of card are read. List cards are titled by the description. Overview cards
        // carry it as their first subtitle, and their title is the child's name, as checked for
        // "Iscrizione". The result is all visible feeCard titles followed by all visible
        // monthFeeCard subtitles.
        QStringList shown;
        QWidget* content = page->content();
        // Only the rows shown: the rows a search leaves out are kept, hidden.
        for (ListTile* card : content->findChildren<ListTile*>(u"feeCard"_s))
            if (card->isVisibleTo(content)) shown.append(card->title());
        for (ListTile* card : content->findChildren<ListTile*>(u"monthFeeCard"_s))
            if (card->isVisibleTo(content)) shown.append(card->subtitles().constFirst());
        return shown;
    }
    // Returns the first ListTile whose title, or whose first subtitle on an overview card, equals
    // the description. Visibility is not checked, so a card that a search has hidden is still
    // found. It returns nullptr when none matches, which the final check of deletion waits for.
    ListTile* card(AdminFeesScreen* page, const QString& description) {
        for (ListTile* tile : page->content()->findChildren<ListTile*>())
            if (tile->title() == description ||
                (tile->objectName() == u"monthFeeCard"_s && tile->subtitles().constFirst() == description))
                return tile;
        return nullptr;
    }
    // Joins every label of the topmost overlay with '|' so that one contains() check can match
    // text from any label. With no overlay open it returns an empty string.
    QString dialogText(testsupport::ScreenHarness& desk) {
        ModalOverlay* overlay = AppUI::topmostOverlay(desk.window());
        QStringList texts;
        if (overlay)
            for (QLabel* label : overlay->findChildren<QLabel*>())
                texts.append(label->text());
        return texts.join(u'|');
    }
    // Clicks the card's confirm button, waits for the dialog's "SÌ, CONFERMA", checks the
    // bank-credit question and presses yes. It does not wait for the outcome, so each caller waits
    // for its own message.
    void pressConfirm(testsupport::ScreenHarness& desk, AdminFeesScreen* page, const QString& description) {
        ListTile* tile = card(page, description);
        QVERIFY(tile);
        QTest::mouseClick(tile->findChild<QPushButton*>(u"confirmPaymentButton"_s), Qt::LeftButton);
        QPushButton* yes = nullptr;
        // The assignment inside QTRY_VERIFY is retried until the overlay holds a button with that
        // text. The double parentheses mark the assignment as intended rather than a comparison.
        QTRY_VERIFY((yes = overlayButton(desk, u"SÌ, CONFERMA"_s)));
        QVERIFY(dialogText(desk).contains(
            u"L'accredito è effettivamente visibile sul conto bancario della scuola?"_s));
        QTest::mouseClick(yes, Qt::LeftButton);
    }

private Q_SLOTS:
    // The server is started once for the whole class; init() resets its data before each test.
    void initTestCase() { startServer(); }
    void init() {
        // A new RecordingSpeechEngine is installed before each test, so no speech record is shared
        // between tests.
        TutorialSession::setSpeechEngine(std::make_shared<RecordingSpeechEngine>());
        resetSchool();
        // The filter "id not null" matches every row with an id, so this empties the fee table
        // using the service key both as apikey and as bearer token. Without it, rows seeded or
        // deleted by an earlier test (fee_june, a deleted fee_b) would leak into the next one.
        m_server->send("DELETE", u"/rest/v1/school_fees?id=not.is.null"_s,
                       {{"apikey", m_server->serviceKey().toLatin1()},
                        {"authorization", "Bearer " + m_server->serviceKey().toLatin1()}});
        seedFees();
        // Fixes "now" at 15 March 2025 so the overview opens on March. cleanup() resets the clock,
        // since the new-year test moves it.
        Clock::setNow(feesToday);
    }
    // Undoes the process-wide switches some tests turn on: the fixed clock and SystemOpener's
    // recording, which receiptOpens enables.
    void cleanup() {
        Clock::reset();
        SystemOpener::setRecording(false);
    }

    // By the two flags: reported and not confirmed to verify, not reported to pay (confirmed or not), both
    // only in the overview; a fee whose child is not listed has no card in the two lists.
    void tabsListFeesByTheirFlags() {
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = open(desk);
        // There are three tabs; only the first and last labels are checked here.
        QCOMPARE(page->tabBar()->count(), 3);
        QCOMPARE(page->tabBar()->tabText(0), u"Da Verificare"_s);
        QCOMPARE(page->tabBar()->tabText(2), u"Riepilogo Mensile"_s);
        ListTile* reported = card(page, u"Retta Marzo"_s);
        // The list shows the due date as "05 mar 2025", while the overview writes "01/03/2025"
        // together with the amount (see the enrolment check below).
        QCOMPARE(reported->subtitles(), (QStringList{u"Anna Rossi"_s, u"Scadenza: 05 mar 2025"_s}));
        // The amount 270 is shown with the euro sign and two decimals.
        QCOMPARE(visibleTexts(reported, u"feeAmountLabel"_s), QStringList{u"€270.00"_s});
        QVERIFY(reported->findChild<QPushButton*>(u"confirmPaymentButton"_s));
        // fee_a has a null receipt_path, so its card offers no receiptButton.
        QVERIFY(!reported->findChild<QPushButton*>(u"receiptButton"_s));

        showTab(page, toPayTab);
        // fee_b (unpaid, unconfirmed) and fee_d (unpaid, confirmed) are both listed. Only fee_d's
        // card carries confirmedLine.
        QCOMPARE(descriptions(page), (QStringList{u"Mensa"_s, u"Materiale didattico"_s}));
        QVERIFY(!card(page, u"Mensa"_s)->findChild<QWidget*>(u"confirmedLine"_s));
        QVERIFY(card(page, u"Materiale didattico"_s)->findChild<QWidget*>(u"confirmedLine"_s));
        // No card in the to-pay tab offers a confirmation, not even the one already confirmed.
        QVERIFY(!page->content()->findChild<QPushButton*>(u"confirmPaymentButton"_s));

        showTab(page, monthlyTab);
        QCOMPARE(visibleTexts(page->content(), u"monthTitleLabel"_s), QStringList{u"Marzo 2025"_s});
        // March's four fees appear; fee_e is due 2 April and is excluded.
        QCOMPARE(descriptions(page),
                 (QStringList{u"Retta Marzo"_s, u"Mensa"_s, u"Iscrizione"_s, u"Materiale didattico"_s}));
        // Paid means confirmed by the school: the enrolment and the material, not the reported fee.
        QCOMPARE(visibleTexts(page->content(), u"totalFigure"_s), QStringList{u"4"_s});
        QCOMPARE(visibleTexts(page->content(), u"paidFigure"_s), QStringList{u"2"_s});
        // To pay is total minus confirmed: 4 - 2 = 2. The summary's 50% is 2 of 4.
        QCOMPARE(visibleTexts(page->content(), u"toPayFigure"_s), QStringList{u"2"_s});
        QCOMPARE(visibleTexts(page->content(), u"monthSummaryLabel"_s),
                 QStringList{u"2 su 4 rette pagate  •  50%"_s});
        ListTile* enrolment = card(page, u"Iscrizione"_s);
        QCOMPARE(enrolment->title(), u"Anna Rossi"_s);
        QCOMPARE(enrolment->subtitles().at(1), u"Scadenza: 01/03/2025  •  €150.00"_s);
        // Only the enrolment has a receipt_path, so only its card gets the PDF button; fee_b's
        // card has none.
        QVERIFY(enrolment->findChild<QToolButton*>(u"invoicePdfButton"_s));
        QVERIFY(!card(page, u"Mensa"_s)->findChild<QToolButton*>(u"invoicePdfButton"_s));

        // April: the trip of a child the school no longer lists, only here.
        QTest::mouseClick(page->content()->findChild<QToolButton*>(u"nextMonthButton"_s), Qt::LeftButton);
        // One step forward from March lands on April 2025.
        QCOMPARE(visibleTexts(page->content(), u"monthTitleLabel"_s), QStringList{u"Aprile 2025"_s});
        QCOMPARE(descriptions(page), QStringList{u"Gita"_s});
        // "child_gone" matches no listed child, so the card's title falls back to "Bambino
        // sconosciuto" instead of a name.
        QCOMPARE(card(page, u"Gita"_s)->title(), u"Bambino sconosciuto"_s);
    }

    // A fee's document opens with the system; an address it cannot open is told on a list's card only.
    void receiptOpens_data() {
        // canOpen is handed to SystemOpener's recorded result. messages is the snackbar list
        // expected after clicking the list's receipt button: none when opening succeeds, one error
        // when it fails.
        QTest::addColumn<bool>("canOpen");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("opened") << true << QStringList();
        QTest::newRow("cannot be opened") << false << QStringList{u"Impossibile aprire il documento."_s};
    }
    void receiptOpens() {
        QFETCH(bool, canOpen);
        QFETCH(QStringList, messages);
        const QString address = u"https://files.example/inv_d.pdf"_s;
        QJsonObject material =
            feeRow(u"fee_d"_s, m_school->bruno, u"Materiale didattico"_s, 270, u"2025-03-20"_s, false, true);
        material.insert(u"receipt_path"_s, address);
        // fee_d is seeded again with a receipt_path, so its card in the to-pay tab carries
        // receiptButton.
        m_server->seed(u"school_fees"_s, QJsonArray{material});
        // Recording is switched on before the screen opens and switched off again in cleanup().
        // The recorded URL list is cleared so only this test's click is compared.
        SystemOpener::setRecording(true);
        SystemOpener::clearOpenedUrls();
        SystemOpener::setRecordedResult(canOpen, canOpen);
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = open(desk);
        showTab(page, toPayTab);
        QPushButton* receipt =
            card(page, u"Materiale didattico"_s)->findChild<QPushButton*>(u"receiptButton"_s);
        QVERIFY(receipt);
        QCOMPARE(receipt->text(), u"Scarica / Apri Documento"_s);
        QTest::mouseClick(receipt, Qt::LeftButton);
        // The stored address must reach the opener unchanged, whether or not the opening succeeds.
        QCOMPARE(SystemOpener::openedUrls(), QList<QUrl>{QUrl(address)});
        QCOMPARE(desk.messages(), messages);
        // The overview's PDF button says nothing either way.
        showTab(page, monthlyTab);
        // Snackbars from the list's click are cleared, so the empty check below concerns only the
        // overview's button.
        Snackbar::clearAll(desk.window());
        QTest::mouseClick(
            card(page, u"Materiale didattico"_s)->findChild<QToolButton*>(u"invoicePdfButton"_s),
            Qt::LeftButton);
        QVERIFY(desk.messages().isEmpty());
    }

    void search_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("toVerify");
        QTest::addColumn<QStringList>("toPay");
        QTest::addColumn<QStringList>("monthly");
        // The overview's order with nothing typed; the rows below reuse it wherever a query keeps
        // all four March fees.
        const QStringList march{u"Retta Marzo"_s, u"Mensa"_s, u"Iscrizione"_s, u"Materiale didattico"_s};
        QTest::newRow("nothing typed") << QString() << QStringList{u"Retta Marzo"_s}
                                       << QStringList{u"Mensa"_s, u"Materiale didattico"_s} << march;
        // "270" matches fee_a and fee_d by amount in the two lists. The overview does not search
        // amounts, so it shows nothing.
        QTest::newRow("an amount: the lists only") << u"270"_s << QStringList{u"Retta Marzo"_s}
                                                   << QStringList{u"Materiale didattico"_s} << QStringList();
        // "85.5" matches fee_b's amount as written with a dot.
        QTest::newRow("a fraction as written by the amount")
            << u"85.5"_s << QStringList() << QStringList{u"Mensa"_s} << QStringList();
        // The comma form matches no amount, name or description, so every tab falls back to its
        // empty label.
        QTest::newRow("a comma finds no amount")
            << u"270,00"_s << QStringList() << QStringList() << QStringList();
        // Blanks are trimmed and case is ignored. Only the second child's two fees match, and
        // neither of them is in the verify tab.
        QTest::newRow("a first name, blanks and case ignored")
            << u"  BRUNO "_s << QStringList() << QStringList{u"Mensa"_s, u"Materiale didattico"_s}
            << QStringList{u"Mensa"_s, u"Materiale didattico"_s};
        // Both seeded children match "rossi", so every tab looks as if nothing were typed.
        QTest::newRow("a surname finds every fee")
            << u"rossi"_s << QStringList{u"Retta Marzo"_s}
            << QStringList{u"Mensa"_s, u"Materiale didattico"_s} << march;
        // Only "Retta Marzo" contains "marzo". The month title is not searched, so the overview
        // keeps just that card.
        QTest::newRow("a word of the description")
            << u"marzo"_s << QStringList{u"Retta Marzo"_s} << QStringList() << QStringList{u"Retta Marzo"_s};
    }
    void search() {
        QFETCH(QString, typed);
        QFETCH(QStringList, toVerify);
        QFETCH(QStringList, toPay);
        QFETCH(QStringList, monthly);
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = open(desk);
        page->searchField()->lineEdit()->setText(typed);
        // The clear button is visible exactly while the field holds text.
        QCOMPARE(page->searchField()->clearButton()->isVisibleTo(page), !typed.isEmpty());
        const QList<QPair<int, QStringList>> tabs{
            {toVerifyTab, toVerify}, {toPayTab, toPay}, {monthlyTab, monthly}};
        // The query is set once and then checked on every tab, so it must hold across tab
        // switches.
        for (const auto& [tab, expected] : tabs) {
            showTab(page, tab);
            QCOMPARE(descriptions(page), expected);
            // The empty label's wording depends on the tab: the overview speaks of the month, the
            // lists of the category.
            const QString empty = tab == monthlyTab ? u"Nessuna retta per questo mese."_s
                                                    : u"Nessuna retta in questa categoria."_s;
            QCOMPARE(visibleTexts(page->content(), u"emptyFeesLabel"_s),
                     expected.isEmpty() ? QStringList{empty} : QStringList());
        }
        // The cross empties the field and the search.
        if (!typed.isEmpty()) {
            // The loop ended on the overview, so clearing brings back March's 4 cards there.
            QTest::mouseClick(page->searchField()->clearButton(), Qt::LeftButton);
            QCOMPARE(page->searchField()->text(), QString());
            QCOMPARE(descriptions(page).size(), 4);
        }
    }

    // While the lists load, and after a refused read (here the children's), the page says so and offers
    // a retry: never "no fees". The retry once the refusal ends reads again. (Through this front the live
    // fee list has no realtime channel, so the retried page shows the lists as they stand.)
    void refusedReadIsAnErrorWithRetry() {
        // The flag lives in a shared_ptr captured by value, so setting it false later is seen by
        // the predicate. While it is true, every GET whose path ends in /children is refused.
        auto refusing = std::make_shared<bool>(true);
        testsupport::RefusingFront front(*m_server, [refusing](const server::HttpExchange& e) {
            return *refusing && e.method == "GET" && e.path.endsWith(u"/children"_s);
        });
        auto desk = adminThrough(front);
        auto* page = desk->show<AdminFeesScreen>();
        // Right after show the body is still loading, and no "no fees" label may appear yet.
        QCOMPARE(page->body()->state(), AsyncBody::State::loading);
        QCOMPARE(visibleTexts(page, u"emptyFeesLabel"_s), QStringList());
        QTRY_COMPARE(page->body()->state(), AsyncBody::State::error);
        // Even after the refusal the empty label stays absent; the body's view is the error widget
        // instead.
        QCOMPARE(visibleTexts(page, u"emptyFeesLabel"_s), QStringList());
        auto* error = qobject_cast<SchoolErrorWidget*>(page->body()->view());
        QVERIFY(error);
        QVERIFY(error->isVisibleTo(page));
        *refusing = false;
        error->retryButton()->click();
        QTRY_COMPARE(page->body()->state(), AsyncBody::State::data);
    }

    // The tabs are there before the lists: a tab and a query chosen while they load hold for the lists
    // that arrive. The keyboard goes from the tabs to the search field.
    void tabAndSearchChosenWhileLoadingHold() {
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        // show is used without open, so the lists have not loaded when the tab and query are
        // chosen below.
        auto* page = desk.show<AdminFeesScreen>();
        page->tabBar()->setFocus();
        // A Tab key press on the tab bar must move focus to the search field's line edit.
        QTest::keyClick(page->tabBar(), Qt::Key_Tab);
        QCOMPARE(page->window()->focusWidget(), page->searchField()->lineEdit());
        // The leading blank is typed as is; the search trims it, and "rossi" keeps every fee.
        QTest::keyClicks(page->searchField()->lineEdit(), u" rossi"_s);
        page->tabBar()->setCurrentIndex(toPayTab);
        // This confirms the choices were made before any data arrived.
        QCOMPARE(page->body()->state(), AsyncBody::State::loading);
        QTRY_COMPARE(descriptions(page), (QStringList{u"Mensa"_s, u"Materiale didattico"_s}));
        showTab(page, toVerifyTab);
        QCOMPARE(descriptions(page), QStringList{u"Retta Marzo"_s});
    }

    void monthBar() {
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = open(desk);
        showTab(page, monthlyTab);
        // Any day of a month selects that month; the 20th is used to show this.
        page->showMonth(QDate(2025, 1, 20));
        QCOMPARE(visibleTexts(page->content(), u"monthTitleLabel"_s), QStringList{u"Gennaio 2025"_s});
        QTest::mouseClick(page->content()->findChild<QToolButton*>(u"previousMonthButton"_s), Qt::LeftButton);
        // Going back from January 2025 crosses into December 2024, and selectedMonth is stored as
        // the first of the month.
        QCOMPARE(page->selectedMonth(), QDate(2024, 12, 1));
        QCOMPARE(visibleTexts(page->content(), u"monthTitleLabel"_s), QStringList{u"Dicembre 2024"_s});
        // A month without fees.
        QCOMPARE(visibleTexts(page->content(), u"totalFigure"_s), QStringList{u"0"_s});
        QCOMPARE(visibleTexts(page->content(), u"paidFigure"_s), QStringList{u"0"_s});
        QCOMPARE(visibleTexts(page->content(), u"monthSummaryLabel"_s),
                 QStringList{u"Nessuna retta registrata per questo mese"_s});
        QCOMPARE(visibleTexts(page->content(), u"emptyFeesLabel"_s),
                 QStringList{u"Nessuna retta per questo mese."_s});
        // Two steps forward: December → January → February.
        QTest::mouseClick(page->content()->findChild<QToolButton*>(u"nextMonthButton"_s), Qt::LeftButton);
        QTest::mouseClick(page->content()->findChild<QToolButton*>(u"nextMonthButton"_s), Qt::LeftButton);
        QCOMPARE(visibleTexts(page->content(), u"monthTitleLabel"_s), QStringList{u"Febbraio 2025"_s});
    }

    // June of the last school year: the live list no longer holds its confirmed fee, so the month is read
    // for itself; a deletion there shows at once.
    void olderMonthIsReadForItself() {
        // The fee is dated June 2024 and is paid and confirmed.
        QJsonObject june =
            feeRow(u"fee_june"_s, m_school->anna, u"Retta Giugno"_s, 270, u"2024-06-05"_s, true, true);
        m_server->seed(u"school_fees"_s, QJsonArray{june});
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = open(desk);
        showTab(page, monthlyTab);
        page->showMonth(QDate(2024, 6, 1));
        // QTRY because this month's rows arrive by a separate read after showMonth.
        QTRY_COMPARE(descriptions(page), QStringList{u"Retta Giugno"_s});
        // 1 confirmed of 1 gives 100%.
        QCOMPARE(visibleTexts(page->content(), u"monthSummaryLabel"_s),
                 QStringList{u"1 su 1 rette pagate  •  100%"_s});
        // This deletion starts from the overview, so its dialog confirms with "Elimina".
        QTest::mouseClick(card(page, u"Retta Giugno"_s)->findChild<QToolButton*>(u"deleteFeeButton"_s),
                          Qt::LeftButton);
        QPushButton* remove = nullptr;
        QTRY_VERIFY((remove = overlayButton(desk, u"Elimina"_s)));
        QTest::mouseClick(remove, Qt::LeftButton);
        // The empty label appears without changing month, so the deletion is reflected in the
        // separately read month.
        QTRY_COMPARE(visibleTexts(page->content(), u"emptyFeesLabel"_s),
                     QStringList{u"Nessuna retta per questo mese."_s});
        QVERIFY(storedFee(u"fee_june"_s).isEmpty());
    }

    // Across the school's midnight of 31 December: this administrator's invoice is numbered in the old
    // year; before it is confirmed, another administrator's attempt renumbers the fee in the new one. The
    // fee is confirmed by nobody, so this one is told to try again, and trying again confirms it with the
    // new year's number.
    void confirmationLosingToANewYearsNumberSaysTryAgain() {
        // Ten seconds before the new year.
        Clock::setNow(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 50)));
        // A second session for the same administrator account; its token signs the competing
        // numbering request below.
        const QString otherAdmin = m_server->signIn(m_school->admin);
        testsupport::TestServer* backend = m_server.get();
        // Holds the HTTP status of the competing request; 0 means it has not run yet, so only the
        // first matching POST triggers it.
        int renumbered = 0; // the other administrator's answer
        testsupport::RefusingFront front(*m_server, [&](const server::HttpExchange& e) {
            // The predicate sees every exchange through the front. On the first POST whose path
            // contains /invoices/, it moves the clock past midnight and sends number_school_fee
            // for fee_a straight to the backend as the other session, while this administrator's
            // exchange is still being examined.
            if (renumbered == 0 && e.method == "POST" && e.path.contains(u"/invoices/"_s)) {
                Clock::setNow(QDateTime(QDate(2027, 1, 1), QTime(0, 0, 30)));
                renumbered = backend->backend()
                                 .handle(backend->exchange("POST", u"/rest/v1/rpc/number_school_fee"_s, {},
                                                           otherAdmin, R"({"p_fee_id":"fee_a"})"))
                                 .status;
            }
            // Nothing is refused; the front serves only as a hook on the traffic.
            return false;
        });
        front.passRealtime();
        auto desk = adminThrough(front);
        auto* page = open(*desk);
        pressConfirm(*desk, page, u"Retta Marzo"_s);
        QTRY_COMPARE(desk->messages(),
                     QStringList{u"La retta non è stata confermata: il numero della fattura "
                                 "è cambiato nel frattempo. Riprova."_s});
        // 200 shows that the competing numbering did run.
        QCOMPARE(renumbered, 200);
        QJsonObject row = storedFee(u"fee_a"_s);
        // The fee stays unconfirmed, carries the 2027 year from the competing number and has no
        // receipt address.
        QCOMPARE(row.value(u"is_confirmed_by_admin"_s).toBool(), false);
        QCOMPARE(row.value(u"invoice_year"_s).toInt(), 2027);
        QVERIFY(row.value(u"receipt_path"_s).isNull());

        // The first message is cleared and the overlay must close, so the second attempt's message
        // is compared on its own.
        Snackbar::clearAll(desk->window());
        QTRY_VERIFY(!AppUI::topmostOverlay(desk->window()));
        pressConfirm(*desk, page, u"Retta Marzo"_s);
        QTRY_COMPARE(desk->messages(),
                     QStringList{u"Ricezione confermata e fattura generata con successo!"_s});
        row = storedFee(u"fee_a"_s);
        QCOMPARE(row.value(u"is_confirmed_by_admin"_s).toBool(), true);
        // The retry keeps the 2027 numbering and now confirms.
        QCOMPARE(row.value(u"invoice_year"_s).toInt(), 2027);
    }

    // The whole path: the question, the wait, the invoice with its number, the confirmation with the
    // invoice's address; the fee leaves "Da Verificare" and the overview offers its PDF.
    void confirmationMakesTheInvoice() {
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = open(desk);
        pressConfirm(desk, page, u"Retta Marzo"_s);
        // A widget named invoiceWait appears while the invoice is being made.
        QTRY_VERIFY(desk.window()->findChild<QWidget*>(u"invoiceWait"_s));
        QTRY_COMPARE(desk.messages(),
                     QStringList{u"Ricezione confermata e fattura generata con successo!"_s});
        QTRY_VERIFY(!AppUI::topmostOverlay(desk.window()));

        const QJsonObject row = storedFee(u"fee_a"_s);
        QCOMPARE(row.value(u"is_confirmed_by_admin"_s).toBool(), true);
        QCOMPARE(row.value(u"is_paid_by_parent"_s).toBool(), true);
        // The number is read with toInteger; any value of at least 1 is accepted.
        const qint64 number = row.value(u"invoice_number"_s).toInteger();
        QVERIFY(number >= 1);
        const QString address = row.value(u"receipt_path"_s).toString();
        // The address contains the school's invoice folder and a name beginning with the fee id.
        QVERIFY(address.contains(u"/school_documents/school_girasoli/invoices/inv_fee_a_"_s));
        // The stored invoice must be served at that address with a PDF content type.
        const auto served = fetchPublic(address);
        QCOMPARE(served.status, 200);
        QCOMPARE(served.header("content-type"), QByteArray("application/pdf"));

        // fee_a was the verify tab's only row, so confirming it empties the tab.
        QTRY_COMPARE(visibleTexts(page->content(), u"emptyFeesLabel"_s),
                     QStringList{u"Nessuna retta in questa categoria."_s});
        showTab(page, monthlyTab);
        QVERIFY(card(page, u"Retta Marzo"_s)->findChild<QToolButton*>(u"invoicePdfButton"_s));
        // fee_a, fee_c and fee_d are now confirmed: 3 of 4 gives 75%.
        QCOMPARE(visibleTexts(page->content(), u"monthSummaryLabel"_s),
                 QStringList{u"3 su 4 rette pagate  •  75%"_s});
    }

    // Two administrators confirm one fee at once: one number, one stored invoice named in `receipt_path`,
    // one success; the other is told the fee is confirmed already.
    void twoConfirmationsAtOnce() {
        // The school's invoice folder of the bucket, each stored version under its object's name.
        const QString folder = u"school_documents/"_s + m_school->schoolId + u"/invoices"_s;
        // The folder's object names before confirming are kept, so the ones made by the two
        // confirmations can be found by difference.
        const QStringList before = m_server->storedObjects(folder);
        testsupport::ScreenHarness first(*m_server, m_school->admin);
        testsupport::ScreenHarness second(*m_server, m_school->admin);
        auto* firstPage = open(first);
        auto* secondPage = open(second);
        // Both dialogs are open before either yes is pressed, so the two confirmations run against
        // each other.
        QPushButton* yes[2] = {nullptr, nullptr};
        testsupport::ScreenHarness* desks[2] = {&first, &second};
        AdminFeesScreen* pages[2] = {firstPage, secondPage};
        for (int i = 0; i < 2; ++i) {
            QTest::mouseClick(
                card(pages[i], u"Retta Marzo"_s)->findChild<QPushButton*>(u"confirmPaymentButton"_s),
                Qt::LeftButton);
            QTRY_VERIFY((yes[i] = overlayButton(*desks[i], u"SÌ, CONFERMA"_s)));
        }
        QTest::mouseClick(yes[0], Qt::LeftButton);
        QTest::mouseClick(yes[1], Qt::LeftButton);
        // Waits until both desks together have shown two messages.
        QTRY_COMPARE(first.messages().size() + second.messages().size(), 2);
        // A QSet is used because either desk may win; exactly one success and one "already
        // confirmed" are required.
        QCOMPARE(QSet<QString>({first.messages().first(), second.messages().first()}),
                 (QSet<QString>{u"Ricezione confermata e fattura generata con successo!"_s,
                                u"Questa retta risulta già confermata."_s}));

        const QJsonObject row = storedFee(u"fee_a"_s);
        QVERIFY(row.value(u"is_confirmed_by_admin"_s).toBool());
        QVERIFY(row.value(u"invoice_number"_s).toInteger() >= 1);
        // Removing the earlier names leaves what was made now, which must be exactly one object.
        QStringList made = m_server->storedObjects(folder);
        for (const QString& name : before)
            made.removeAll(name);
        QCOMPARE(made.size(), 1);
        // receipt_path must name that single new object.
        QVERIFY(row.value(u"receipt_path"_s).toString().endsWith(made.first()));
    }

    // A double click on "CONFERMA RICEZIONE BONIFICO" asks once, and one on "SÌ, CONFERMA" confirms once:
    // one number, one stored invoice, one message.
    void doubleClicksConfirmOnce() {
        desktop_input::install();
        const QString folder = u"school_documents/"_s + m_school->schoolId + u"/invoices"_s;
        const QStringList before = m_server->storedObjects(folder);
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = open(desk);
        // clearLog empties the request log, so requests() below counts only the traffic from here
        // on.
        clearLog();
        testsupport::doubleClick(
            card(page, u"Retta Marzo"_s)->findChild<QPushButton*>(u"confirmPaymentButton"_s), 80);
        QPushButton* yes = nullptr;
        QTRY_VERIFY((yes = overlayButton(desk, u"SÌ, CONFERMA"_s)));
        // Two clicks on the confirm button must leave exactly one confirmDialog.
        QCOMPARE(desk.window()->findChildren<QWidget*>(u"confirmDialog"_s).size(), 1);
        testsupport::doubleClick(yes, 80);
        QTRY_COMPARE(desk.messages(),
                     QStringList{u"Ricezione confermata e fattura generata con successo!"_s});
        QTRY_VERIFY(!AppUI::topmostOverlay(desk.window()));
        // A pause after completion, so a late second confirmation would show up as a second
        // message.
        QTest::qWait(200);
        QCOMPARE(desk.messages().size(), 1);
        // One numbering request means the second click on yes sent nothing.
        QCOMPARE(requests(u"POST"_s, u"rpc/number_school_fee"_s), 1);
        QStringList made = m_server->storedObjects(folder);
        for (const QString& name : before)
            made.removeAll(name);
        QCOMPARE(made.size(), 1);
        const QJsonObject row = storedFee(u"fee_a"_s);
        QVERIFY(row.value(u"is_confirmed_by_admin"_s).toBool());
        QVERIFY(row.value(u"receipt_path"_s).toString().endsWith(made.first()));
    }

    // A fee that left the live list meanwhile: the error is told and nothing is written.
    void feeNoLongerListed() {
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = open(desk);
        clearLog();
        // confirmPayment is called directly with an id that matches no listed fee, run through
        // runDetached with the page.
        runDetached(page, page->confirmPayment(u"fee_gone"_s));
        QPushButton* yes = nullptr;
        QTRY_VERIFY((yes = overlayButton(desk, u"SÌ, CONFERMA"_s)));
        QTest::mouseClick(yes, Qt::LeftButton);
        QTRY_COMPARE(desk.messages().size(), 1);
        QVERIFY(desk.messages().constFirst().startsWith(u"Errore durante la conferma: "_s));
        QTRY_VERIFY(!AppUI::topmostOverlay(desk.window()));
        // Neither a numbering request nor a PATCH of school_fees was sent, so the error comes
        // before anything is written.
        QCOMPARE(requests(u"POST"_s, u"rpc/number_school_fee"_s), 0);
        QCOMPARE(requests(u"PATCH"_s, u"school_fees"_s), 0);
    }

    // "ANNULLA" asks nothing more and writes nothing.
    void confirmationCancelled() {
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = open(desk);
        QTest::mouseClick(card(page, u"Retta Marzo"_s)->findChild<QPushButton*>(u"confirmPaymentButton"_s),
                          Qt::LeftButton);
        QPushButton* no = nullptr;
        QTRY_VERIFY((no = overlayButton(desk, u"ANNULLA"_s)));
        QTest::mouseClick(no, Qt::LeftButton);
        QTRY_VERIFY(!AppUI::topmostOverlay(desk.window()));
        // settle lets the server finish its pending work before the checks, so a late write would
        // be seen.
        testsupport::settle(*m_server);
        QVERIFY(desk.messages().isEmpty());
        // fee_a still has no invoice number.
        QVERIFY(storedFee(u"fee_a"_s).value(u"invoice_number"_s).isNull());
    }

    void deletion_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("deleteLabel");
        // The two paths ask different questions and label the delete button in different case:
        // "ELIMINA" from a list, "Elimina" from the overview.
        QTest::newRow("from a list") << int(toPayTab) << u"Mensa"_s
                                     << u"Sei sicuro di voler eliminare questa retta?"_s << u"ELIMINA"_s;
        QTest::newRow("from the overview")
            << int(monthlyTab) << u"Iscrizione"_s
            << u"Eliminare la retta \"Iscrizione\" di Anna Rossi? Questa operazione non può essere annullata."_s
            << u"Elimina"_s;
    }
    void deletion() {
        QFETCH(int, tab);
        QFETCH(QString, description);
        QFETCH(QString, question);
        QFETCH(QString, deleteLabel);
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = open(desk);
        showTab(page, tab);
        // Only two rows are used, so any description other than "Mensa" means fee_c.
        const QString id = description == u"Mensa"_s ? u"fee_b"_s : u"fee_c"_s;

        // Cancelled first: nothing goes.
        QTest::mouseClick(card(page, description)->findChild<QToolButton*>(u"deleteFeeButton"_s),
                          Qt::LeftButton);
        // Both dialogs offer "Annulla", so waiting for it works for either row.
        QTRY_VERIFY(overlayButton(desk, u"Annulla"_s));
        QVERIFY(dialogText(desk).contains(u"Elimina Retta"_s));
        QVERIFY2(dialogText(desk).contains(question), qPrintable(dialogText(desk)));
        QTest::mouseClick(overlayButton(desk, u"Annulla"_s), Qt::LeftButton);
        QTRY_VERIFY(!AppUI::topmostOverlay(desk.window()));
        // After cancelling, the row must still be stored.
        QVERIFY(!storedFee(id).isEmpty());

        QTest::mouseClick(card(page, description)->findChild<QToolButton*>(u"deleteFeeButton"_s),
                          Qt::LeftButton);
        QPushButton* remove = nullptr;
        QTRY_VERIFY((remove = overlayButton(desk, deleteLabel)));
        QTest::mouseClick(remove, Qt::LeftButton);
        QTRY_COMPARE(desk.messages(), QStringList{u"Retta eliminata."_s});
        QVERIFY(storedFee(id).isEmpty());
        // The card must then leave the current tab.
        QTRY_VERIFY(!card(page, description));
    }

    // The tour shows the tab bar, then "Nuova Retta". Followed to the end it closes the page; "CHIUDI"
    // leaves it open.
    void tour_data() {
        // true presses "CHIUDI" on the first step; false steps through with "next" to the end.
        QTest::addColumn<bool>("close");
        QTest::newRow("followed to the end") << false;
        QTest::newRow("closed") << true;
    }
    void tour() {
        QFETCH(bool, close);
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        // The route /fees builds the screen with true as its second argument, which
        // autoStartTutorial reports below. The harness starts at /home with /home in its history,
        // which is where the test expects to return after the tour ends.
        desk.open(
            {{u"/fees"_s, [](const ScreenContext& c) -> QWidget* { return new AdminFeesScreen(c, true); }}},
            u"/home"_s, {u"/home"_s});
        auto pushed = desk.router().push(u"/fees"_s);
        // QPointer goes null when the page is deleted, which the followed-to-the-end branch waits
        // for.
        QPointer<AdminFeesScreen> page = desk.page<AdminFeesScreen>();
        QVERIFY(page);
        QVERIFY(page->autoStartTutorial());
        QVERIFY(page->newFeeButton()->isVisibleTo(page));
        QVERIFY(page->settingsButton()->isVisibleTo(page));
        QCOMPARE(page->newFeeButton()->text(), u"Nuova Retta"_s);
        QCOMPARE(page->settingsButton()->accessibleName(), u"Modelli e Automazioni"_s);

        TourOverlay* overlay = nullptr;
        QTRY_VERIFY((overlay = testsupport::tourOverlay(page)) && overlay->isFocused());
        // There are two targets, and the first one is the tab bar.
        QCOMPARE(overlay->targets().size(), 2);
        QCOMPARE(overlay->targets().first().key.data(), page->tabBar());
        QCOMPARE(qobject_cast<TourStepCard*>(overlay->card())->title(), u"🗂️ Stato Pagamenti"_s);
        if (close) {
            QTest::mouseClick(overlay->findChild<QPushButton*>(u"tourCloseButton"_s), Qt::LeftButton);
            QTRY_VERIFY(!testsupport::tourOverlay(page));
            // After closing, nothing further may happen: the page must stay alive at /fees.
            testsupport::letNothingHappen();
            QVERIFY(page);
            QCOMPARE(desk.location(), u"/fees"_s);
        } else {
            QTest::mouseClick(overlay->findChild<QPushButton*>(u"tourNextButton"_s), Qt::LeftButton);
            QTRY_COMPARE(qobject_cast<TourStepCard*>(overlay->card())->title(), u"➕ Nuova Retta"_s);
            QVERIFY(page);
            // "next" on the last step ends the tour; the page is destroyed and the location
            // returns to /home.
            QTest::mouseClick(overlay->findChild<QPushButton*>(u"tourNextButton"_s), Qt::LeftButton);
            QTRY_VERIFY(!page);
            QCOMPARE(desk.location(), u"/home"_s);
        }
    }

    // "Nuova Retta" and "Modelli e Automazioni" open their sheets over the page.
    void sheetButtonsOpenTheirSheets() {
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = open(desk);
        // Each sheet is looked up anywhere under the window, since the sheets open over the page.
        page->newFeeButton()->click();
        QTRY_VERIFY(desk.window()->findChild<FeeGenerationSheet*>());
        page->settingsButton()->click();
        QTRY_VERIFY(desk.window()->findChild<FeeSettingsSheet*>());
    }

    // The page is built by show, without the true argument used in tour(); once loading is over
    // and events have settled, neither a tour overlay nor a tutorial session may exist.
    void noTourWithoutTheRequest() {
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = open(desk);
        QTRY_VERIFY(page->body()->state() != AsyncBody::State::loading);
        testsupport::letNothingHappen();
        QVERIFY(!testsupport::tourOverlay(page));
        QVERIFY(!testsupport::tourSession(page));
    }
};

// Registers the class with the test registry. The .moc include is needed because this .cpp file
// declares a Q_OBJECT class.
PIMBROOK_TEST_CLASS(AdminFeesTest)
#include "test_admin_fees.moc"
