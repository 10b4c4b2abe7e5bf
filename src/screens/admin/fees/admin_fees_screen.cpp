/*
 * Runs the administrator's fees page. It sets up a scaffold with a search field and a settings
 * action, three tabs over an AsyncBody that watches the school's fees and children, and a floating
 * "Nuova Retta" button. The tab bar and the button are hooked to the tour. Every load goes through
 * build, which makes the FeeBoardView the first time and afterwards only hands it the new lists.
 * The overview month comes from the live list, or, for a month before the school year's window,
 * from readMonth's own copy in m_olderFees and m_olderMonth. Confirming or deleting a fee
 * invalidates the fees provider, so the body reloads.
 */
#include "screens/admin/fees/admin_fees_screen.h"

#include "router/router.h"
#include "screens/admin/fees/admin_fees_tour.h"
#include "screens/admin/fees/fee_board_view.h"
#include "screens/admin/fees/fee_cards.h"
#include "screens/admin/fees/fee_generation_sheet.h"
#include "screens/admin/fees/fee_settings_sheet.h"
#include "services/data/supabase_data_service.h"
#include "services/invoice/invoice_generator_service.h"
#include "services/providers/fee_providers.h"
#include "services/providers/people_providers.h"
#include "services/providers/providers.h"
#include "services/providers/signed_in_school.h"
#include "services/rules/date_window.h"
#include "state/provider_container.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "theme/palette.h"
#include "utils/clock.h"
#include "utils/error_log.h"
#include "utils/run_detached.h"
#include "widgets/app_ui.h"
#include "widgets/async_body.h"
#include "widgets/confirmed_write.h"
#include "widgets/count_tab_bar.h"
#include "widgets/error_handler.h"
#include "widgets/floating_action_button.h"
#include "widgets/icon_button.h"
#include "widgets/modal_overlay.h"
#include "widgets/page_scaffold.h"
#include "widgets/snackbar.h"
#include "widgets/system_opener.h"
#include "widgets/tour_host.h"
#include "widgets/wait_overlay.h"

#include <QPointer>
#include <QToolButton>
#include <stdexcept>

using namespace Qt::StringLiterals;
using feeBoard::Tab;

namespace {

// These strings equal the first fields of the steps in adminFeesTourSteps, which is how each step
// finds its widget.
const QString tabsAnchor = u"tabs_rette"_s;
const QString newFeeAnchor = u"add_retta"_s;
// Shown when the confirming write loses but a fresh read finds the fee still unconfirmed.
const QString renumberedMessage =
    u"La retta non è stata confermata: il numero della fattura è cambiato nel frattempo. Riprova."_s;

} // namespace

// m_month starts at the current month. m_tour is made first because the tab bar and the button are
// attached to it further down.
AdminFeesScreen::AdminFeesScreen(const ScreenContext& context, bool autoStartTutorial, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_autoStartTutorial(autoStartTutorial)
    , m_month(feeBoard::monthOf(Clock::today())) {
    m_tour = new TourHost(this);
    PageScaffold scaffold(
        this, u"Rette Scolastiche"_s, context,
        {.searchName = u"feeSearchLineEdit"_s, .searchHint = u"Cerca per titolo, bambino o importo..."_s});

    m_settings = iconButton(MaterialIcons::settings, u"Modelli e Automazioni"_s,
                            AppTheme::color(AppTheme::textDark), 24, this);
    m_settings->setObjectName(u"feeSettingsButton"_s);
    connect(m_settings, &QToolButton::clicked, this, &AdminFeesScreen::openFeeSettings);
    scaffold.bar()->addAction(m_settings);

    m_tabbed =
        TabbedSearch(scaffold, u"feeTabBar"_s, {u"Da Verificare"_s, u"Da Pagare"_s, u"Riepilogo Mensile"_s});
    m_tour->attach(tabsAnchor, m_tabbed.tabBar());

    // The builder gets the widget shown now. The cast yields null while the loading or error view
    // is up, and build then makes a new board.
    auto* lists = new AsyncBody(
        context, watchAll(supabaseSchoolFeesProvider, supabaseChildrenProvider),
        [this](const QList<SchoolFee>& fees, const QList<ChildProfile>& children, QWidget* shown) {
            return build(fees, children, qobject_cast<FeeBoardView*>(shown));
        },
        {.error = AsyncBody::errorCard(u"Impossibile caricare le rette."_s)}, this);
    lists->setObjectName(u"feesBody"_s);
    m_tabbed.setBody(scaffold, lists);

    m_newFee = new FloatingActionButton(MaterialIcons::add, u"Nuova Retta"_s, this);
    m_newFee->setObjectName(u"newFeeButton"_s);
    connect(m_newFee, &QPushButton::clicked, this, &AdminFeesScreen::openFeeGeneration);
    m_tour->attach(newFeeAnchor, m_newFee);

    // The tour waits for the body to load (see startTour), so starting it here, before any data,
    // is allowed.
    if (autoStartTutorial) startTour();
}

// The board exists only after the first successful load. Before that, the loading or error view is
// what the tab shows.
QWidget* AdminFeesScreen::content() const {
    if (FeeBoardView* board = shownBoard()) return board->currentWidget();
    return body()->view();
}

FeeBoardView* AdminFeesScreen::shownBoard() const {
    return qobject_cast<FeeBoardView*>(m_tabbed.view());
}

// There are two sets of card actions. List cards confirm, delete with the list wording and open
// receipts with a snackbar on failure. Overview cards only delete, with the overview wording, and
// open receipts silently.
QWidget* AdminFeesScreen::build(const QList<SchoolFee>& fees, const QList<ChildProfile>& children,
                                FeeBoardView* shown) {
    if (!shown) {
        FeeCardActions listActions;
        listActions.confirm = [this](SchoolFee fee) { return confirmPayment(fee.id); };
        listActions.remove = [this](SchoolFee fee) { runDetached(this, deleteFee(fee, false)); };
        listActions.openReceipt = [this](QString path) { openReceipt(path); };
        FeeCardActions monthActions;
        monthActions.remove = [this](SchoolFee fee) { runDetached(this, deleteFee(fee, true)); };
        monthActions.openReceipt = [](QString path) { openStoredLink(path); };
        shown = m_tabbed.adopt(
            new FeeBoardView(listActions, monthActions, [this](int months) { stepMonth(months); }));
    }
    // These copies are what confirmPayment searches, what deleteFee takes child names from, and
    // what monthSource returns for months inside the window.
    m_fees = fees;
    m_children = children;
    // Every change of the school's fees may touch an older month shown too (a deletion, a confirmation).
    if (isBeforeLiveList(m_month)) runDetached(this, readMonth(m_month));
    // For an older month, monthSource may still be empty or stale here. readMonth replaces it
    // through showOverview when its answer arrives.
    shown->setLists(fees, children);
    shown->setMonth(m_month, monthSource());
    return shown;
}

// A month inside the live window takes the whole live list. An older month takes the stored read
// only if that read was for this very month, and an empty list until then.
QList<SchoolFee> AdminFeesScreen::monthSource() const {
    if (!isBeforeLiveList(m_month)) return m_fees;
    return m_olderMonth == m_month ? m_olderFees : QList<SchoolFee>();
}

void AdminFeesScreen::showOverview() {
    if (FeeBoardView* board = shownBoard()) board->setMonth(m_month, monthSource());
}

// The month is shown at once with what is at hand. An older month fills in later, when its read
// finishes.
void AdminFeesScreen::showMonth(const QDate& anyDay) {
    m_month = feeBoard::monthOf(anyDay);
    if (isBeforeLiveList(m_month)) runDetached(this, readMonth(m_month));
    showOverview();
}

// Only the first day of the window derived from today's school year matters. Every month that
// starts before it is read separately.
bool AdminFeesScreen::isBeforeLiveList(const QDate& month) const {
    return month < DateWindow::fromSchoolYear(Clock::today()).first;
}

// Each call takes the next number from m_monthReads, and only the call holding the latest number
// stores its result. Example: the month is stepped back twice, so reads 1 and 2 start. If read 1
// answers last, 1 != 2 and its fees are dropped. With no signed-in school the read ends silently.
QCoro::Task<> AdminFeesScreen::readMonth(QDate month) {
    QPointer<AdminFeesScreen> self(this);
    state::ProviderContainer& container = m_context.container();
    const int read = ++m_monthReads;
    try {
        const std::optional<SignedInSchool> school = co_await signedInSchool(container);
        if (!self || !school) co_return;
        const SupabaseDataService data = container.read(supabaseDataServiceProvider);
        QList<SchoolFee> fees = co_await data.getSchoolFees(school->schoolId, DateWindow::month(month));
        // Only the latest read counts: the month may have changed meanwhile.
        if (!self || read != m_monthReads) co_return;
        m_olderFees = std::move(fees);
        m_olderMonth = month;
        showOverview();
    } catch (const std::exception& error) {
        if (self) ErrorHandler::showError(self, error);
    }
}

void AdminFeesScreen::stepMonth(int months) {
    showMonth(m_month.addMonths(months));
}

// openStoredLink reports failure through its return value, and this page turns that into a
// snackbar.
void AdminFeesScreen::openReceipt(const QString& path) {
    if (!openStoredLink(path)) Snackbar::show(this, u"Impossibile aprire il documento."_s);
}

void AdminFeesScreen::openFeeGeneration() {
    runDetached(this, openSheet<FeeGenerationSheet>(this, m_context));
}

void AdminFeesScreen::openFeeSettings() {
    runDetached(this, openSheet<FeeSettingsSheet>(this, m_context));
}

// After each await the QPointer is checked, because the page may be closed while the dialog, the
// upload or the writes are pending.
QCoro::Task<> AdminFeesScreen::confirmPayment(QString feeId) {
    QPointer<AdminFeesScreen> self(this);
    state::ProviderContainer& container = m_context.container();
    auto asking = AppUI::showConfirmDialog(
        this, {.title = u"Conferma Ricezione"_s,
               .text = u"L'accredito è effettivamente visibile sul conto bancario della scuola?"_s,
               .confirmLabel = u"SÌ, CONFERMA"_s,
               .destructive = false,
               .cancelLabel = u"ANNULLA"_s,
               .confirmColour = AppTheme::color(Palette::green600)});
    const bool confirmed = co_await std::move(asking);
    if (!self || !confirmed) co_return;

    // A wait nobody can close: no second confirmation and no leaving the page while the invoice is made.
    const QPointer<ModalOverlay> wait = showWait(this, u"invoiceWait"_s);
    // Every exit after the wait appears calls this: success, the renumbered case and each catch.
    // Without it the overlay would stay up for good.
    auto closeWait = [&wait] {
        if (wait) wait->dismiss();
    };

    // The fee is copied out of m_fees before the first later await. A reload during the awaits can
    // replace m_fees, which would leave a pointer into it dangling.
    const SchoolFee* listed = nullptr;
    for (const SchoolFee& fee : std::as_const(m_fees))
        if (fee.id == feeId) listed = &fee;
    const std::optional<SchoolFee> fee = listed ? std::optional(*listed) : std::nullopt;

    const QString failure = u"Errore durante la conferma: "_s;
    try {
        // A fee no longer in the list ends in the generic catch, which shows it with the "Errore
        // durante la conferma" prefix.
        if (!fee) throw std::runtime_error("the fee is no longer in the list");
        const SupabaseDataService data = container.read(supabaseDataServiceProvider);
        const InvoiceGeneratorService invoices(data);
        // The invoice is made and uploaded before the fee is confirmed. confirmSchoolFee returns
        // false when another confirmation got there first.
        const MadeInvoice made = co_await invoices.generateAndUploadInvoice(*fee);
        const bool won = co_await data.confirmSchoolFee(feeId, made.number, made.address);
        if (!won) {
            // Another administrator confirmed first: their invoice is the fee's, this copy goes (a failed
            // removal only leaves a file nothing names).
            try {
                co_await data.removeStoredObject(InvoiceGeneratorService::bucket, made.path);
            } catch (const std::exception& error) {
                logError(u"Fattura doppia non rimossa: "_s, error);
            }
            // Not confirmed by anyone: another administrator's attempt renumbered the fee meanwhile
            // (across midnight of 31 December, in the new year). Confirming again makes the right invoice.
            const SchoolFee now = co_await data.getSchoolFee(feeId);
            if (!now.isConfirmedByAdmin) {
                closeWait();
                if (self) Snackbar::show(self, renumberedMessage, SnackbarKind::Warning);
                co_return;
            }
            throw InvoiceAlreadyConfirmed(feeId);
        }
        // Reloading the fees lets the board show the fee as confirmed.
        container.invalidate(supabaseSchoolFeesProvider);
        closeWait();
        if (self)
            Snackbar::show(self, u"Ricezione confermata e fattura generata con successo!"_s,
                           SnackbarKind::Success);
    } catch (const InvoiceAlreadyConfirmed&) {
        closeWait();
        // The list is reloaded here as well, so the other administrator's confirmation becomes
        // visible.
        container.invalidate(supabaseSchoolFeesProvider);
        if (self) Snackbar::show(self, FeeAlreadyConfirmed::message(), SnackbarKind::Warning);
    } catch (const InvoiceError& error) {
        closeWait();
        // Invoice failures show their inner cause, with a prefix that names the PDF step.
        if (self) ErrorHandler::showError(self, error.cause(), failure + u"Errore generazione PDF: "_s);
    } catch (const std::exception& error) {
        closeWait();
        if (self) ErrorHandler::showError(self, error, failure);
    }
}

// The overview's question names the fee and the child, because the overview mixes fees of several
// children.
QCoro::Task<> AdminFeesScreen::deleteFee(SchoolFee fee, bool fromOverview) {
    ConfirmDialogOptions question{.title = u"Elimina Retta"_s,
                                  .text = u"Sei sicuro di voler eliminare questa retta?"_s,
                                  .confirmLabel = u"ELIMINA"_s};
    if (fromOverview) {
        question.text = u"Eliminare la retta \"%1\" di %2? Questa operazione non può essere annullata."_s.arg(
            fee.description, childNameLine(feeBoard::childOf(fee, m_children)));
        question.confirmLabel = u"Elimina"_s;
    }
    state::ProviderContainer& container = m_context.container();
    // The delete write also invalidates the live list. That reload runs build, which reads an
    // older month again as well.
    auto write = [&container, id = fee.id]() -> QCoro::Task<> {
        const SupabaseDataService data = container.read(supabaseDataServiceProvider);
        co_await data.deleteSchoolFee(id);
        container.invalidate(supabaseSchoolFeesProvider);
    };
    QPointer<AdminFeesScreen> self(this);
    auto deleting = confirmedWrite(this, std::move(question), std::move(write), u"Retta eliminata."_s);
    const bool deleted = co_await std::move(deleting);
    // The live list does not hold an older month's fees: its change does not reach that month.
    if (deleted && self && isBeforeLiveList(m_month)) co_await readMonth(m_month);
}

// The completion sound is turned off.
void AdminFeesScreen::startTour() {
    TutorialOptions options;
    options.playCompletionSound = false;
    // Followed to its end the tour closes the page; closed early it only stops.
    options.onFinish = [this] {
        // The page is popped only while it is visible and has a router, so a tour that finishes
        // after the page is hidden pops nothing.
        if (isVisible() && m_context.router()) m_context.router()->pop();
    };
    // Once the fees have loaded (or failed): the tabs and "Nuova Retta" are there from the start.
    m_tour->startWhenLoaded(body(), adminFeesTourSteps(), std::move(options));
}
