/*
 * Issues, on demand, a fee for each child's automation, due on a day picked in the dialog. run
 * reads the automations, the school's IBAN, the templates, the children and the due month's fees
 * afresh. It lets feeIssuing::automationFees plan the new fees and writes them with
 * insertSchoolFeesOnce. Checks that fail are thrown as RunRefused and shown in a snackbar; other
 * errors go to ErrorHandler. When the request got no answer, the ids that were sent are kept in
 * m_unanswered. With the first press's stamp, that lets a repeated run rebuild the same fees. On
 * success, run emits finished with the count, which open turns into the overlay's result.
 */
#include "screens/admin/fees/force_automations_dialog.h"

#include "models/school_tenant.h"
#include "services/data/insert_once.h"
#include "services/data/supabase_data_service.h"
#include "services/providers/fee_providers.h"
#include "services/providers/providers.h"
#include "services/providers/signed_in_school.h"
#include "services/rules/fee_issuing.h"
#include "state/provider_container.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "utils/clock.h"
#include "utils/run_detached.h"
#include "widgets/app_ui.h"
#include "widgets/date_pickers.h"
#include "widgets/dialog_column.h"
#include "widgets/error_handler.h"
#include "widgets/list_tile.h"
#include "widgets/progress_button.h"
#include "widgets/snackbar.h"
#include "widgets/themed_label.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A check of the run that failed: its text is shown as it stands after "Errore: ".
struct RunRefused {
    // refused puts "Exception: " before the message, so the snackbar reads "Errore: Exception: "
    // followed by the message.
    QString text;
};

RunRefused refused(const QString& message) {
    return {u"Exception: "_s + message};
}

} // namespace

ForceAutomationsDialog::ForceAutomationsDialog(const ScreenContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context) {
    setObjectName(u"ForceAutomationsDialog"_s);
    QVBoxLayout* column =
        dialogColumn(this, MaterialIcons::bolt, AppTheme::color(Palette::amber700), u"Forza Automazioni"_s);
    column->addWidget(wrappedLabel(u"Questo genererà immediatamente una retta per ogni bambino che ha "
                                   u"un'automazione configurata, usando i loro importi specifici."_s,
                                   AppTheme::bodyMedium(), AppTheme::textGrey, this));

    m_dueTile = new ListTile(u"Data Scadenza Rette"_s, {u"Tocca per selezionare"_s}, this);
    m_dueTile->setObjectName(u"forceDueTile"_s);
    m_dueTile->setLeadingIcon(MaterialIcons::calendar_today, AppTheme::color(AppTheme::primary));
    m_dueTile->subtitleLabels().constFirst()->setObjectName(u"forceDueLabel"_s);
    m_dueTile->setClickable(true);
    connect(m_dueTile, &PremiumCard::clicked, this, [this] { runDetached(this, pickDueDay()); });
    column->addWidget(m_dueTile);

    m_cancel = new QPushButton(u"Annulla"_s, this);
    m_cancel->setObjectName(u"forceCancelButton"_s);
    connect(m_cancel, &QPushButton::clicked, this, &ForceAutomationsDialog::cancelled);
    m_run = new ProgressButton(u"Genera Ora"_s, this);
    m_run->setObjectName(u"forceRunButton"_s);
    m_run->setAction([this] { return run(); });
    addDialogActions(
        column, m_cancel, m_run,
        {.colour = AppTheme::color(Palette::amber800), .cancelColour = AppTheme::color(AppTheme::textGrey)});
}

QCoro::Task<std::optional<int>> ForceAutomationsDialog::open(QWidget* over, const ScreenContext& context) {
    // Cancelled dismisses the overlay; finished closes it with the number of fees issued as its
    // result.
    AppUI::Builder build = [context](ModalOverlay& dialog) -> QWidget* {
        auto* box = new ForceAutomationsDialog(context);
        QObject::connect(box, &ForceAutomationsDialog::cancelled, &dialog, [&dialog] { dialog.dismiss(); });
        QObject::connect(box, &ForceAutomationsDialog::finished, &dialog,
                         [&dialog](int issued) { dialog.closeWith(issued); });
        return box;
    };
    // Only "Annulla" closes it, so that it cannot go away under a running run.
    auto shown = AppUI::showDialog(over, std::move(build), {.width = 440, .dismissible = false});
    const std::optional<QVariant> result = co_await std::move(shown);
    // A dismissal, or any result that is not an int, yields std::nullopt, so only a finished run
    // gives a count.
    if (!result || result->metaType() != QMetaType::fromType<int>()) co_return std::nullopt;
    co_return result->toInt();
}

QCoro::Task<> ForceAutomationsDialog::pickDueDay() {
    QPointer<ForceAutomationsDialog> self(this);
    const QDate today = Clock::today();
    // The picker opens on six days from today and allows dates from today to 365 days ahead.
    auto picking = DatePicker::pick(this, today.addDays(6), today, today.addDays(365));
    const std::optional<QDate> picked = co_await std::move(picking);
    // The dialog may have been destroyed while the picker was open, so it is checked before it is
    // touched.
    if (!self || !picked) co_return;
    m_dueDay = *picked;
    m_dueTile->subtitleLabels().constFirst()->setText(picked->toString(u"d/M/yyyy"_s));
}

void ForceAutomationsDialog::setRunning(bool running) {
    // While a run goes, neither "Annulla" nor the due day can be used. The overlay cannot be
    // dismissed otherwise, so the dialog stays open until the run ends.
    m_cancel->setEnabled(!running);
    m_dueTile->setEnabled(!running);
}

QCoro::Task<> ForceAutomationsDialog::run() {
    // Without a due day, nothing is read or written and the controls stay enabled.
    if (!m_dueDay) {
        Snackbar::show(this, u"Seleziona la data di scadenza."_s);
        co_return;
    }
    QPointer<ForceAutomationsDialog> self(this);
    state::ProviderContainer& container = m_context.container();
    const QDate dueDay = *m_dueDay;
    // Taken only on the first press. Every later run of this dialog passes the same nowMsecs to
    // automationFees, so a fee rebuilt for the same automation keeps its id.
    if (!m_firstPress) m_firstPress = Clock::now().toMSecsSinceEpoch();
    const qint64 stamp = *m_firstPress;
    const QSet<QString> ownUnanswered = m_unanswered;
    setRunning(true);
    // Filled only once the fees are planned. A failure while reading leaves it empty, so no id is
    // remembered for that failure.
    QStringList sent;
    int issued = 0;
    try {
        const std::optional<SignedInSchool> school = co_await signedInSchool(container);
        // This and the other checks throw before anything is written, and the first catch reports
        // them.
        if (!school) throw refused(u"Profilo non trovato"_s);
        const SupabaseDataService data = container.read(supabaseDataServiceProvider);
        feeIssuing::AutomationRun plan;
        plan.automations = co_await data.getFeeAutomations(school->schoolId);
        if (plan.automations.isEmpty()) throw refused(u"Non ci sono automazioni configurate."_s);
        const SchoolTenant tenant = co_await data.getSchoolTenant(school->schoolId);
        // A missing IBAN and one made only of spaces both become empty and refuse the run.
        plan.iban = tenant.iban.value_or(QString()).trimmed();
        if (plan.iban.isEmpty())
            throw refused(u"La scuola non ha un IBAN: inseriscilo nel Profilo Scuola."_s);
        plan.templates = co_await data.getFeeTemplates(school->schoolId);
        plan.children = co_await data.getChildren(school->schoolId);
        // The fees as the backend holds them now, not as the live list last showed them.
        plan.heldFees = co_await data.getSchoolFees(school->schoolId, DateWindow::month(dueDay));
        // A fee of this dialog's own send given up on is not held from before: it is made again under
        // its id, stored once and counted as issued by this run.
        plan.heldFees.removeIf(
            [&ownUnanswered](const SchoolFee& fee) { return ownUnanswered.contains(fee.id); });
        plan.dueDay = dueDay;
        plan.nowMsecs = stamp;
        const QList<SchoolFee> fees = feeIssuing::automationFees(plan);
        for (const SchoolFee& fee : fees)
            sent.append(fee.id);
        // A fee another run made meanwhile is "already made", not a failure: the count is of this run's.
        issued = co_await data.insertSchoolFeesOnce(school->schoolId, fees);
    } catch (const RunRefused& refusal) {
        // The coroutine resumes after awaits, so the dialog may be gone; nothing of it is touched
        // then.
        if (!self) co_return;
        setRunning(false);
        Snackbar::show(this, u"Errore: "_s + refusal.text, SnackbarKind::Error);
        co_return;
    } catch (const std::exception& error) {
        if (!self) co_return;
        // Only a request that got no answer may have stored the fees. Their ids are kept so that
        // on the next run they are dropped from heldFees, inserted once and counted again. Any
        // other failure leaves m_unanswered as it was.
        if (isUnanswered(std::current_exception()))
            for (const QString& id : std::as_const(sent))
                m_unanswered.insert(id);
        setRunning(false);
        ErrorHandler::showError(this, error, u"Errore: "_s);
        co_return;
    }
    // The fees were written whether or not the dialog still exists, so the fees provider is
    // invalidated before the self check.
    container.invalidate(supabaseSchoolFeesProvider);
    if (!self) co_return;
    // finished makes open close the overlay, after which this dialog may be gone. The window is
    // taken first so the snackbar has somewhere to show.
    const QPointer<QWidget> window = this->window();
    Q_EMIT finished(issued);
    Snackbar::show(window, u"Completato! Generate "_s + QString::number(issued) + u" rette."_s,
                   SnackbarKind::Success);
}
