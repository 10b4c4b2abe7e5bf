// The parents' fee views against the in-process server: the child's sheet and the family's page, each
// with its own reading of a fee's flags, overdue by the moment, the IBAN, the invoice, last year's fees on
// request; the report written once (and seen by the administration), a refused report, a refused read, and
// the home's tile that opens the sheet.

#include "parent_fixture.h"
#include "refusing_front.h"
#include "screens/parent/family_fees_sheet.h"
#include "screens/parent/parent_child_tab.h"
#include "screens/parent/parent_dashboard.h"
#include "screens/parent/parent_fees_screen.h"
#include "screens/parent/parent_tile.h"
#include "server_test.h"
#include "services/providers/fee_providers.h"
#include "test_registry.h"
#include "theme/app_theme.h"
#include "widgets/async_body.h"
#include "widgets/premium_card.h"
#include "widgets/school_ui_components.h"
#include "widgets/snackbar.h"
#include "widgets/system_opener.h"

#include <QScopeGuard>
#include <QToolButton>
#include <algorithm>
#include <atomic>
#include <memory>

using namespace parenttest;

namespace {

const QDateTime feesNow(QDate(2025, 3, 10), QTime(14, 30));
const QString invoice = u"https://files.example.org/inv_fee_done.pdf"_s;

QJsonObject feeRow(const QString& id, const QString& school, const QString& child, const QString& description,
                   const QDateTime& due, bool paid, bool confirmed, const QString& receipt = {}) {
    QJsonObject row{{u"id"_s, id},
                    {u"school_id"_s, school},
                    {u"child_id"_s, child},
                    {u"description"_s, description},
                    {u"amount"_s, 270},
                    {u"due_date"_s, models::toIsoLocalText(due)},
                    {u"iban"_s, u"IT60X0542811101000000123456"_s},
                    {u"is_paid_by_parent"_s, paid},
                    {u"is_confirmed_by_admin"_s, confirmed},
                    {u"receipt_path"_s, receipt.isEmpty() ? QJsonValue() : QJsonValue(receipt)}};
    return row;
}

PremiumCard* cardOf(const QList<PremiumCard*>& cards, const QString& feeId) {
    for (PremiumCard* card : cards)
        if (card->property("feeId").toString() == feeId) return card;
    return nullptr;
}

QStringList feeIds(const QList<PremiumCard*>& cards) {
    QStringList ids;
    for (const PremiumCard* card : cards)
        ids.append(card->property("feeId").toString());
    return ids;
}

QString stateText(const PremiumCard* card) {
    const QStringList found = texts(card, u"feeStateLabel"_s);
    return found.isEmpty() ? QString() : found.first();
}

bool shows(const PremiumCard* card, const QString& name) {
    const auto* widget = card->findChild<QWidget*>(name);
    return widget && widget->isVisibleTo(card);
}

QColor stateColour(const PremiumCard* card) {
    const auto* label = card->findChild<QLabel*>(u"feeStateLabel"_s);
    return label ? label->palette().color(QPalette::WindowText) : QColor();
}

bool overdue(const PremiumCard* card) {
    return card->findChild<QLabel*>(u"feeDueLabel"_s)->property("overdue").toBool();
}

} // namespace

class ParentFeesTest : public testsupport::ServerTest {
    Q_OBJECT

    testsupport::SeededUser m_mum, m_dad;
    const QString m_luca = u"child_luca"_s, m_mia = u"child_mia"_s;

    ChildProfile luca() const { return parenttest::child(m_luca, m_mum.id, u"Luca"_s); }

    void seedFees() {
        const QString s = m_school->schoolId;
        m_server->seed(
            u"school_fees"_s,
            QJsonArray{
                // Due two hours ago, not reported: overdue.
                feeRow(u"fee_todo"_s, s, m_luca, u"Retta Marzo"_s, feesNow.addSecs(-2 * 3600), false, false),
                feeRow(u"fee_wait"_s, s, m_luca, u"Retta Febbraio"_s, feesNow.addMonths(-1), true, false),
                feeRow(u"fee_done"_s, s, m_luca, u"Retta Gennaio"_s, feesNow.addMonths(-2), true, true,
                       invoice),
                feeRow(u"fee_bare"_s, s, m_luca, u"Retta Dicembre"_s, feesNow.addMonths(-3), true, true),
                feeRow(u"fee_odd"_s, s, m_luca, u"Mensa Aprile"_s, feesNow.addMonths(1), false, true),
                // A child the mother sees as a guardian only.
                feeRow(u"fee_mia"_s, s, m_mia, u"Retta Mia"_s, feesNow.addDays(20), false, false),
                // Another family's.
                feeRow(u"fee_bruno"_s, s, m_school->bruno, u"Retta Bruno"_s, feesNow.addDays(5), false,
                       false)});
    }

    QJsonObject storedFee(const QString& id) {
        const QJsonArray rows = m_server->rows(u"school_fees"_s, u"id=eq."_s + id);
        return rows.isEmpty() ? QJsonObject() : rows.first().toObject();
    }

    FamilyFeesSheet* sheetFor(testsupport::ScreenHarness& desk, int cards) {
        auto* sheet = openOver<FamilyFeesSheet>(desk, luca());
        [&] { QTRY_COMPARE(sheet->cards().size(), cards); }();
        return sheet;
    }

    ParentFeesScreen* page(testsupport::ScreenHarness& desk, int cards) {
        auto* screen = desk.show<ParentFeesScreen>();
        [&] { QTRY_COMPARE(screen->cards().size(), cards); }();
        return screen;
    }

    // The payment question as shown: its title, its text, its cancel button's label.
    void questionShown(testsupport::ScreenHarness& desk, const QString& text, const QString& cancel) {
        QTRY_COMPARE(texts(desk.window(), u"confirmDialogTitleLabel"_s),
                     QStringList{u"Conferma Pagamento"_s});
        QCOMPARE(texts(desk.window(), u"confirmDialogTextLabel"_s), QStringList{text});
        QCOMPARE(shownButton(desk, u"confirmDialogCancelButton"_s)->text(), cancel);
    }

    void answer(testsupport::ScreenHarness& desk, const QString& button) {
        QPushButton* pressed = nullptr;
        QTRY_VERIFY((pressed = shownButton(desk, button)));
        QTest::mouseClick(pressed, Qt::LeftButton);
    }

private Q_SLOTS:
    void initTestCase() {
        startServer();
        const QString s = m_school->schoolId;
        m_mum = m_server->createUser(s, u"PARENT"_s, u"mamma@girasoli.it"_s);
        m_dad = m_server->createUser(s, u"PARENT"_s, u"papa@girasoli.it"_s);
        QJsonObject mia = childRow(m_mia, s, m_dad.id, {}, u"Mia"_s);
        mia.insert(u"guardian_ids"_s, QJsonArray{m_dad.id, m_mum.id});
        m_server->seed(u"children"_s, QJsonArray{childRow(m_luca, s, m_mum.id, {}, u"Luca"_s), mia});
        SystemOpener::setRecording(true);
    }
    void cleanupTestCase() { SystemOpener::setRecording(false); }
    void init() {
        seedFees();
        Clock::setNow(feesNow);
        SystemOpener::clearOpenedUrls();
    }
    void cleanup() { Clock::reset(); }

    // The sheet reads the school's confirmation first: a fee confirmed without a report is confirmed here.
    // Only the unpaid fee shows the IBAN and the report, only the invoice's address the download; a reported
    // fee is never overdue, however old.
    void sheetShowsTheChildsFees() {
        testsupport::ScreenHarness desk(*m_server, m_mum);
        FamilyFeesSheet* sheet = sheetFor(desk, 5);
        QCOMPARE(feeIds(sheet->cards()),
                 (QStringList{u"fee_odd"_s, u"fee_todo"_s, u"fee_wait"_s, u"fee_done"_s, u"fee_bare"_s}));
        QVERIFY(!sheet->isEmptyShown());

        struct Expected {
            QString fee, state;
            bool iban, download, overdue;
        };
        const QList<Expected> table{
            {u"fee_odd"_s, u"Pagamento Ricevuto e Confermato"_s, false, false, false},
            {u"fee_todo"_s, QString(), true, false, true},
            {u"fee_wait"_s, u"In attesa di verifica della scuola"_s, false, false, false},
            {u"fee_done"_s, u"Pagamento Ricevuto e Confermato"_s, false, true, false},
            {u"fee_bare"_s, u"Pagamento Ricevuto e Confermato"_s, false, false, false}};
        for (const Expected& row : table) {
            // The sheet may still be laying its cards out under a loaded machine.
            QTRY_COMPARE(stateText(cardOf(sheet->cards(), row.fee)), row.state);
            const PremiumCard* card = cardOf(sheet->cards(), row.fee);
            QVERIFY2(card, qPrintable(row.fee));
            QCOMPARE(shows(card, u"ibanBox"_s), row.iban);
            QCOMPARE(shows(card, u"markPaidButton"_s), row.iban);
            QCOMPARE(shows(card, u"downloadInvoiceButton"_s), row.download);
            QVERIFY2(overdue(card) == row.overdue, qPrintable(row.fee));
        }
        const PremiumCard* todo = cardOf(sheet->cards(), u"fee_todo"_s);
        QCOMPARE(texts(todo, u"feeAmountLabel"_s), QStringList{u"€270.00"_s});
        QCOMPARE(texts(todo, u"feeDueLabel"_s), QStringList{u"Scadenza: 10 mar 2025"_s});
        QCOMPARE(texts(todo, u"ibanLabel"_s), QStringList{u"IT60X0542811101000000123456"_s});
        auto* copy = todo->findChild<QToolButton*>(u"copyIbanButton"_s);
        QTRY_VERIFY(copy->height() > 0); // laid out
        QTest::mouseClick(copy, Qt::LeftButton);
        QTRY_COMPARE(desk.messages(), QStringList{u"IBAN copiato."_s});

        QTest::mouseClick(
            cardOf(sheet->cards(), u"fee_done"_s)->findChild<QPushButton*>(u"downloadInvoiceButton"_s),
            Qt::LeftButton);
        QCOMPARE(SystemOpener::openedUrls(), QList<QUrl>{QUrl(invoice)});
    }

    // An unreported fee due at a moment later today is not overdue until that moment has passed.
    void overdueFromTheDueMoment() {
        Clock::setNow(feesNow.addSecs(-3 * 3600)); // an hour before fee_todo falls due
        testsupport::ScreenHarness desk(*m_server, m_mum);
        FamilyFeesSheet* sheet = sheetFor(desk, 5);
        QVERIFY(!overdue(cardOf(sheet->cards(), u"fee_todo"_s)));
    }

    // "ANNULLA" writes nothing; "CONFERMA" reports the transfer, which the administration's list then shows,
    // and the card waits for the school's check.
    void reportFromTheSheet() {
        testsupport::ScreenHarness desk(*m_server, m_mum);
        FamilyFeesSheet* sheet = sheetFor(desk, 5);
        const auto pressReport = [&] {
            auto* report =
                cardOf(sheet->cards(), u"fee_todo"_s)->findChild<QPushButton*>(u"markPaidButton"_s);
            // Disabled from the press until the question refused has been answered.
            QTRY_VERIFY(report->isEnabled());
            QTest::mouseClick(report, Qt::LeftButton);
        };
        pressReport();
        answer(desk, u"confirmDialogCancelButton"_s);
        QTRY_VERIFY(!shownButton(desk, u"confirmDialogCancelButton"_s));
        QCOMPARE(storedFee(u"fee_todo"_s)[u"is_paid_by_parent"_s].toBool(), false);

        pressReport();
        questionShown(desk,
                      u"Stai dichiarando di aver effettuato il bonifico per questa retta. La segreteria "
                      "verificherà l'accredito.\n\nVuoi procedere e segnarla come saldata?"_s,
                      u"ANNULLA"_s);
        answer(desk, u"confirmDialogConfirmButton"_s);
        QTRY_COMPARE(desk.messages(), QStringList{u"Retta segnata come saldata. In attesa di verifica!"_s});
        const QJsonObject stored = storedFee(u"fee_todo"_s);
        QCOMPARE(stored[u"is_paid_by_parent"_s].toBool(), true);
        QCOMPARE(stored[u"is_confirmed_by_admin"_s].toBool(), false);
        QTRY_COMPARE(stateText(cardOf(sheet->cards(), u"fee_todo"_s)),
                     u"In attesa di verifica della scuola"_s);

        testsupport::ScreenHarness office(*m_server, m_school->admin);
        QObject watching;
        QList<SchoolFee> seen;
        office.container().listen(supabaseSchoolFeesProvider, &watching,
                                  [&seen](const state::AsyncValue<QList<SchoolFee>>& fees) {
                                      if (fees.hasValue()) seen = fees.value();
                                  });
        QTRY_VERIFY(std::any_of(seen.cbegin(), seen.cend(), [](const SchoolFee& f) {
            return f.id == u"fee_todo"_s && f.isAwaitingVerification();
        }));
    }

    // A refused report leaves the fee as it was and says why after the sheet's lead-in; the page hands the
    // same refusal to ErrorHandler as it is, and its report button offers itself again.
    void refusedReport() {
        testsupport::RefusingFront front(*m_server, [](const server::HttpExchange& e) {
            return e.method == "PATCH" && e.path.endsWith(u"/school_fees"_s);
        });
        front.passRealtime(); // the page's fees are a live list
        testsupport::ScreenHarness desk(front.client(m_mum));
        SchoolFee fee;
        fee.id = u"fee_todo"_s;
        fee.childId = m_luca;

        auto* sheet = openOver<FamilyFeesSheet>(desk, luca());
        runDetached(sheet, sheet->confirmPayment(fee));
        answer(desk, u"confirmDialogConfirmButton"_s);
        QTRY_COMPARE(desk.messages().size(), 1);
        QVERIFY(desk.messages().first().startsWith(u"Errore durante la conferma: "_s));
        QCOMPARE(storedFee(u"fee_todo"_s)[u"is_paid_by_parent"_s].toBool(), false);
        Snackbar::clearAll(desk.window());

        ParentFeesScreen* screen = page(desk, 6);
        auto* report = cardOf(screen->cards(), u"fee_todo"_s)->findChild<QPushButton*>(u"reportPaidButton"_s);
        testsupport::clickLaidOut(report);
        answer(desk, u"confirmDialogConfirmButton"_s);
        QTRY_COMPARE(desk.messages().size(), 1);
        QVERIFY(!desk.messages().first().startsWith(u"Errore durante la conferma"_s));
        QVERIFY(desk.messages().first() != u"Pagamento segnalato con successo!"_s);
        QCOMPARE(storedFee(u"fee_todo"_s)[u"is_paid_by_parent"_s].toBool(), false);
        QTRY_VERIFY(report->isEnabled());
    }

    // The page lists the fees of every child the parent sees, a guardian's too, and no other family's,
    // latest due first; it shows no IBAN.
    void pageListsTheFamilysFees() {
        testsupport::ScreenHarness desk(*m_server, m_mum);
        ParentFeesScreen* screen = page(desk, 6);
        QCOMPARE(feeIds(screen->cards()), (QStringList{u"fee_odd"_s, u"fee_mia"_s, u"fee_todo"_s,
                                                       u"fee_wait"_s, u"fee_done"_s, u"fee_bare"_s}));
        QVERIFY(!screen->findChild<QWidget*>(u"ibanBox"_s));
        QVERIFY(!screen->findChild<QWidget*>(u"noFeesLabel"_s));
    }

    // Each card of the page: the child's name, the due date's colour, and the state read from the report
    // first: a fee confirmed without a report still offers "SEGNALA COME PAGATA"; the red PDF button only
    // where the invoice is, and it opens it.
    void pageCardStates_data() {
        QTest::addColumn<QString>("fee");
        QTest::addColumn<QString>("child");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<bool>("report");
        QTest::addColumn<bool>("pdf");
        QTest::addColumn<bool>("late");
        const QColor orange = AppTheme::color(Palette::orange500);
        const QColor green = AppTheme::color(Palette::green600);
        QTest::newRow("to pay, overdue")
            << u"fee_todo"_s << u"Luca Bianchi"_s << QString() << QColor() << true << false << true;
        QTest::newRow("a guardian's child")
            << u"fee_mia"_s << u"Mia Bianchi"_s << QString() << QColor() << true << false << false;
        QTest::newRow("reported, past its date")
            << u"fee_wait"_s << u"Luca Bianchi"_s << u"In attesa di verifica da parte della segreteria."_s
            << orange << false << false << false;
        QTest::newRow("confirmed with its invoice")
            << u"fee_done"_s << u"Luca Bianchi"_s << u"Pagamento ricevuto e confermato."_s << green << false
            << true << false;
        QTest::newRow("confirmed without an invoice")
            << u"fee_bare"_s << u"Luca Bianchi"_s << u"Pagamento ricevuto e confermato."_s << green << false
            << false << false;
        QTest::newRow("confirmed without a report")
            << u"fee_odd"_s << u"Luca Bianchi"_s << QString() << QColor() << true << false << false;
    }
    void pageCardStates() {
        QFETCH(QString, fee);
        QFETCH(QString, child);
        QFETCH(QString, state);
        QFETCH(QColor, colour);
        QFETCH(bool, report);
        QFETCH(bool, pdf);
        QFETCH(bool, late);
        testsupport::ScreenHarness desk(*m_server, m_mum);
        ParentFeesScreen* screen = page(desk, 6);
        QTRY_VERIFY(cardOf(screen->cards(), fee));
        const PremiumCard* card = cardOf(screen->cards(), fee);
        QCOMPARE(texts(card, u"feeChildLabel"_s), QStringList{child});
        QCOMPARE(texts(card, u"feeAmountLabel"_s), QStringList{u"€270.00"_s});
        QCOMPARE(stateText(card), state);
        if (colour.isValid()) QCOMPARE(stateColour(card), colour);
        QCOMPARE(shows(card, u"reportPaidButton"_s), report);
        if (report)
            QCOMPARE(card->findChild<QPushButton*>(u"reportPaidButton"_s)->text(), u"SEGNALA COME PAGATA"_s);
        QCOMPARE(shows(card, u"invoicePdfButton"_s), pdf);
        QCOMPARE(overdue(card), late);
        if (pdf) {
            auto* open = card->findChild<QToolButton*>(u"invoicePdfButton"_s);
            QCOMPARE(open->accessibleName(), u"Apri fattura"_s);
            testsupport::clickLaidOut(open);
            QCOMPARE(SystemOpener::openedUrls(), QList<QUrl>{QUrl(invoice)});
        }
    }

    // The report from the page: "Annulla" writes nothing; "CONFERMA" writes the flag once, however fast
    // the button is pressed again, says so, and the card follows through the live list alone.
    void reportFromThePage() {
        auto patches = std::make_shared<std::atomic_int>(0);
        testsupport::RefusingFront front(*m_server, [patches](const server::HttpExchange& e) {
            if (e.method == "PATCH" && e.path.endsWith(u"/school_fees"_s)) ++*patches;
            return false;
        });
        front.passRealtime();
        testsupport::ScreenHarness desk(front.client(m_mum));
        ParentFeesScreen* screen = page(desk, 6);
        auto* report = cardOf(screen->cards(), u"fee_mia"_s)->findChild<QPushButton*>(u"reportPaidButton"_s);
        testsupport::clickLaidOut(report);
        questionShown(desk,
                      u"Vuoi confermare di aver effettuato il bonifico per questa retta? La segreteria "
                      "riceverà una notifica per verificare l'accredito."_s,
                      u"Annulla"_s);
        answer(desk, u"confirmDialogCancelButton"_s);
        QTRY_VERIFY(report->isEnabled());
        QCOMPARE(patches->load(), 0);

        testsupport::clickLaidOut(report);
        QTest::mouseClick(report, Qt::LeftButton); // a second press while the question is open
        answer(desk, u"confirmDialogConfirmButton"_s);
        QTRY_COMPARE(desk.messages(), QStringList{u"Pagamento segnalato con successo!"_s});
        QCOMPARE(storedFee(u"fee_mia"_s)[u"is_paid_by_parent"_s].toBool(), true);
        QCOMPARE(storedFee(u"fee_mia"_s)[u"is_confirmed_by_admin"_s].toBool(), false);
        QTRY_COMPARE(stateText(cardOf(screen->cards(), u"fee_mia"_s)),
                     u"In attesa di verifica da parte della segreteria."_s);
        QVERIFY(!shownButton(desk, u"confirmDialogConfirmButton"_s));
        QCOMPARE(patches->load(), 1);
    }

    // The fees or the children they are chosen by refused: an error card with its retry, never "Nessuna
    // retta trovata."; the retry once the refusal ends shows the family's fees.
    void refusedPageReadIsAnError_data() {
        QTest::addColumn<QString>("table");
        QTest::newRow("rette") << u"/school_fees"_s;
        QTest::newRow("bambini") << u"/children"_s;
    }
    void refusedPageReadIsAnError() {
        QFETCH(QString, table);
        auto refusing = std::make_shared<bool>(true);
        testsupport::RefusingFront front(*m_server, [refusing, table](const server::HttpExchange& e) {
            return *refusing && e.method == "GET" && e.path.endsWith(table);
        });
        front.passRealtime(); // the fees are a live list
        testsupport::ScreenHarness desk(front.client(m_mum));
        auto* screen = desk.show<ParentFeesScreen>();
        QTRY_COMPARE(screen->body()->state(), AsyncBody::State::error);
        QVERIFY(!screen->findChild<QWidget*>(u"noFeesLabel"_s));
        QVERIFY(screen->cards().isEmpty());
        auto* error = qobject_cast<SchoolErrorWidget*>(screen->body()->view());
        QVERIFY(error);
        *refusing = false;
        error->retryButton()->click();
        QTRY_COMPARE(screen->cards().size(), 6);
        QCOMPARE(texts(cardOf(screen->cards(), u"fee_mia"_s), u"feeChildLabel"_s),
                 QStringList{u"Mia Bianchi"_s});
    }

    // A parent without children sees none of the school's fees.
    void pageWithoutChildren() {
        const auto alone = m_server->createUser(m_school->schoolId, u"PARENT"_s, u"solo@girasoli.it"_s);
        testsupport::ScreenHarness desk(*m_server, alone);
        auto* screen = desk.show<ParentFeesScreen>();
        QTRY_COMPARE(texts(screen, u"noFeesLabel"_s), QStringList{u"Nessuna retta trovata."_s});
        QVERIFY(screen->cards().isEmpty());
    }

    // On the first day of a school year the sheet and the page hold what is still open; last year's fees,
    // June's paid one with its invoice, are a year's read away under the list.
    void lastYearsInvoiceOnTheFirstOfSeptember_data() {
        QTest::addColumn<bool>("onPage");
        QTest::addColumn<QStringList>("open");
        QTest::addColumn<QStringList>("all");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("download");
        QTest::newRow("sheet") << false << QStringList{u"fee_todo"_s, u"fee_wait"_s}
                               << QStringList{u"fee_june"_s, u"fee_odd"_s,  u"fee_todo"_s,
                                              u"fee_wait"_s, u"fee_done"_s, u"fee_bare"_s}
                               << u"Pagamento Ricevuto e Confermato"_s << u"downloadInvoiceButton"_s;
        QTest::newRow("page") << true << QStringList{u"fee_mia"_s, u"fee_todo"_s, u"fee_wait"_s}
                              << QStringList{u"fee_june"_s, u"fee_odd"_s,  u"fee_mia"_s, u"fee_todo"_s,
                                             u"fee_wait"_s, u"fee_done"_s, u"fee_bare"_s}
                              << u"Pagamento ricevuto e confermato."_s << u"invoicePdfButton"_s;
    }
    void lastYearsInvoiceOnTheFirstOfSeptember() {
        QFETCH(bool, onPage);
        QFETCH(QStringList, open);
        QFETCH(QStringList, all);
        QFETCH(QString, state);
        QFETCH(QString, download);
        const QString june = u"https://files.example.org/inv_fee_june.pdf"_s;
        m_server->seed(u"school_fees"_s,
                       QJsonArray{feeRow(u"fee_june"_s, m_school->schoolId, m_luca, u"Retta Giugno"_s,
                                         QDateTime(QDate(2025, 6, 5), QTime(0, 0)), true, true, june)});
        const auto removeJune = qScopeGuard([this] {
            m_server->send("DELETE", u"/rest/v1/school_fees?id=eq.fee_june"_s,
                           m_server->headersFor(m_server->serviceKey()));
        });
        Clock::setNow(QDateTime(QDate(2025, 9, 1), QTime(8, 0)));
        testsupport::ScreenHarness desk(*m_server, m_mum);
        QWidget* view = nullptr;
        std::function<QList<PremiumCard*>()> cards;
        if (onPage) {
            ParentFeesScreen* screen = page(desk, int(open.size()));
            view = screen;
            cards = [screen] { return screen->cards(); };
        } else {
            FamilyFeesSheet* sheet = sheetFor(desk, int(open.size()));
            view = sheet;
            cards = [sheet] { return sheet->cards(); };
        }
        QCOMPARE(feeIds(cards()), open);
        QPushButton* older = nullptr;
        QTRY_VERIFY((older = view->findChild<QPushButton*>(u"olderItemsButton"_s)));
        QCOMPARE(older->text(), u"Mostra l'anno scolastico 2024/2025"_s);
        testsupport::clickLaidOut(older);

        QTRY_COMPARE(feeIds(cards()), all);
        QTRY_COMPARE(older->text(), u"Mostra l'anno scolastico 2023/2024"_s);
        const PremiumCard* juneCard = cardOf(cards(), u"fee_june"_s);
        QCOMPARE(stateText(juneCard), state);
        auto* invoiceButton = juneCard->findChild<QAbstractButton*>(download);
        QVERIFY(invoiceButton && invoiceButton->isVisibleTo(view));
        testsupport::clickLaidOut(invoiceButton);
        QCOMPARE(SystemOpener::openedUrls(), QList<QUrl>{QUrl(june)});
        // The older button stands under the list, after the last card.
        QVERIFY(older->mapTo(view, QPoint()).y() > cardOf(cards(), u"fee_bare"_s)->mapTo(view, QPoint()).y());
    }

    // The home's "Rette Scolastiche" tile opens the sheet of the tab's child.
    void homeTileOpensTheSheet() {
        testsupport::ScreenHarness desk(*m_server, m_mum);
        auto* home = desk.show<ParentDashboard>();
        ParentTile* tile = nullptr;
        QTRY_VERIFY(home->currentChildTab() && (tile = home->currentChildTab()->tile(u"rette"_s)));
        const QString child = home->currentChildTab()->child().id;
        QTest::mouseClick(tile, Qt::LeftButton);
        FamilyFeesSheet* sheet = nullptr;
        QTRY_VERIFY((sheet = desk.window()->findChild<FamilyFeesSheet*>()));
        QCOMPARE(sheet->child().id, child);
    }
};

PIMBROOK_TEST_CLASS(ParentFeesTest)
#include "test_parent_fees.moc"
