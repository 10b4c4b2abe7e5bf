/*
 * Builds the billing-details form from the stored profile and saves it through a FormSave, which
 * reports the outcome, closes the page on success and is given the fields to guard. The AsyncBody
 * builder makes the form only for the first profile; every later reload gets back the widget
 * already shown, so typed text survives. buildForm keeps the loaded profile and the columns it
 * opened with, and save hands both to the update. After the update the current user profile
 * provider is invalidated so the new details are read again.
 */
#include "screens/parent/billing_info_screen.h"

#include "services/data/guarded_write.h"
#include "services/data/supabase_data_service.h"
#include "services/providers/providers.h"
#include "state/provider_container.h"
#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "theme/material_icons.h"
#include "utils/run_detached.h"
#include "widgets/async_body.h"
#include "widgets/box_layouts.h"
#include "widgets/form_fields.h"
#include "widgets/form_save.h"
#include "widgets/page_scaffold.h"
#include "widgets/progress_button.h"
#include "widgets/scrolling_column.h"
#include "widgets/text_field.h"
#include "widgets/themed_label.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

using BillingTexts = BillingInfoScreen::Texts;

// Shared by the two required fields, holder and address.
const QString requiredMessage = u"Campo obbligatorio"_s;

} // namespace

// Absent profile values become empty strings, so every field starts as empty text rather than
// unset.
BillingInfoScreen::Texts BillingInfoScreen::Texts::from(const AppUser& profile) {
    return {profile.billingName.value_or(QString()), profile.fiscalCode.value_or(QString()),
            profile.vatNumber.value_or(QString()),   profile.address.value_or(QString()),
            profile.sdiCode.value_or(QString()),     profile.pec.value_or(QString())};
}

BillingInfoScreen::BillingInfoScreen(const ScreenContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context) {
    // The scaffold is only a local builder; the bar is kept so titleLabel() can reach it later.
    PageScaffold scaffold(this, u"Dati Fatturazione"_s, context);
    m_bar = scaffold.bar();
    // popAfter closes the page after the success message; with an empty error prefix, failures
    // show without a leading label.
    m_saving = new FormSave(
        this, context,
        {.success = u"Dati salvati con successo!"_s, .errorPrefix = QString(), .popAfter = true});
    // The form keeps what is typed through reloads of the profile (this page's own save among them).
    scaffold.setBody(new AsyncBody(context, profileAsStoredProvider,
                                   [this](const std::optional<AppUser>& profile, QWidget* shown) {
                                       // A widget already shown means the form exists; returning
                                       // it keeps what was typed across reloads, including the one
                                       // this page's own save causes.
                                       if (shown) return shown;
                                       // The profile is dereferenced directly; waitForProfile
                                       // keeps an absent profile from being built into a form.
                                       return buildForm(*profile);
                                   },
                                   {.errorPrefix = QString(), .waitForProfile = true}));
}

BillingInfoScreen::~BillingInfoScreen() = default;

bool BillingInfoScreen::isSaving() const {
    return m_saving->isSaving();
}

QLabel* BillingInfoScreen::titleLabel() const {
    return m_bar->titleLabel();
}

TextField* BillingInfoScreen::field(const QString& key) const {
    // Null until the first profile has built the form; the fiscal-code validator relies on this
    // and treats a missing VAT field as empty.
    return m_fields ? m_fields->field(key) : nullptr;
}

QWidget* BillingInfoScreen::buildForm(const AppUser& loaded) {
    m_loaded = loaded;
    // These columns are taken from the profile as loaded, not as typed, and every later save
    // passes this same snapshot to the update.
    m_opened = OpenedColumns(SupabaseDataService::billingColumns(BillingDetails::of(loaded)));
    auto* content = new QWidget;
    content->setObjectName(u"billingForm"_s);

    // Either tax number will do for the invoice.
    const TextField::Validator fiscalOrVat = [this](const QString& fiscalCode) {
        const TextField* vat = field(u"vatNumber"_s);
        const bool hasVat = vat && !vat->text().trimmed().isEmpty();
        return fiscalCode.trimmed().isEmpty() && !hasVat ? u"Inserisci CF o P.IVA"_s : QString();
    };
    const QList<FormField<BillingTexts>> table{
        {u"billingName"_s, u"Ragione Sociale / Nome e Cognome"_s, MaterialIcons::person, true,
         &BillingTexts::billingName, TextField::required(requiredMessage)},
        {u"fiscalCode"_s, u"Codice Fiscale"_s, MaterialIcons::badge, false, &BillingTexts::fiscalCode,
         fiscalOrVat},
        {u"vatNumber"_s, u"Partita IVA (Opzionale)"_s, MaterialIcons::business, false,
         &BillingTexts::vatNumber},
        {u"address"_s, u"Indirizzo completo, Città, CAP, PR"_s, MaterialIcons::location_on, true,
         &BillingTexts::address, TextField::required(requiredMessage)},
        {u"sdiCode"_s, u"Codice Destinatario (SDI) - 7 caratteri"_s, MaterialIcons::numbers, false,
         &BillingTexts::sdiCode},
        {u"pec"_s, u"Indirizzo PEC (Opzionale)"_s, MaterialIcons::email, false, &BillingTexts::pec},
    };
    // The table order is the order the fields appear in the column below.
    m_fields = std::make_unique<FormFields<BillingTexts>>(table, content);
    m_fields->setValue(BillingTexts::from(loaded));

    // The press runs the coroutine detached, so the click handler returns at once.
    m_save =
        m_saving->saveButton(u"Salva Dati"_s, u"saveBillingButton"_s, [this] { runDetached(this, save()); });
    Style::button(m_save, ButtonVariant::primary, {.colour = AppTheme::color(AppTheme::textDark)});

    auto* column = columnLayout(content, 14, {20, 20, 20, 32});
    auto* intro =
        wrappedLabel(u"Inserisci i tuoi dati di fatturazione per la generazione delle fatture per il "
                     "pagamento delle rette."_s,
                     AppTheme::font(TextStyle::body), AppTheme::textGrey, content);
    intro->setObjectName(u"billingIntroLabel"_s);
    column->addWidget(intro);
    for (TextField* field : m_fields->fields())
        column->addWidget(field);
    column->addSpacing(12);
    column->addWidget(m_save);
    column->addStretch(1);

    // Gives FormSave the field widgets it guards while a save runs.
    m_saving->guard(m_fields->widgets());

    QScrollArea* scroll = scrollingColumn(content);
    scroll->setObjectName(u"billingScrollArea"_s);
    return scroll;
}

QCoro::Task<> BillingInfoScreen::save() {
    // A second press while saving, or a press before any profile was loaded, returns without doing
    // anything.
    if (m_saving->isSaving() || !m_loaded || !m_fields) co_return;
    // Failed validation ends here; nothing is written.
    if (!m_fields->validate()) co_return;
    const BillingTexts typed = m_fields->value();
    // Every field is trimmed, and an emptied field is written as empty text, not left out.
    const BillingDetails details{.billingName = typed.billingName.trimmed(),
                                 .fiscalCode = typed.fiscalCode.trimmed(),
                                 .vatNumber = typed.vatNumber.trimmed(),
                                 .address = typed.address.trimmed(),
                                 .sdiCode = typed.sdiCode.trimmed(),
                                 .pec = typed.pec.trimmed()};
    // The write gets copies of the id, the container pointer and the opened columns, so it holds
    // nothing of the page itself.
    const QString userId = m_loaded->id;
    state::ProviderContainer* container = &m_context.container();
    const OpenedColumns opened = m_opened;
    std::function<QCoro::Task<>()> write = [container, userId, details, opened]() -> QCoro::Task<> {
        const SupabaseDataService data = container->read(supabaseDataServiceProvider);
        std::function<void()> reload = [container] { container->invalidate(currentUserProfileProvider); };
        // The update is wrapped in reloadOnStale with the same profile reload used after a
        // successful write.
        auto updating = reloadOnStale(data.updateBillingDetails(userId, details, opened), reload);
        co_await std::move(updating);
        // Reached only when the update did not throw, so the profile is reloaded with the saved
        // details.
        reload();
    };
    // FormSave runs the write and handles its success message, error and closing of the page.
    auto running = m_saving->run(std::move(write));
    co_await std::move(running);
}
