/*
 * Builds the school profile page, with one field table that sets both the order of the form and
 * the FormFields binding, and headings placed before chosen keys. When the page is shown, load
 * reads the signed-in school and its tenant row, fills the fields and the logo, and records the
 * opened columns. It then moves the stacked body from the loading view to the form and enables the
 * save button. save checks the form, copies every input into a write run by FormSave, and marks
 * the uploaded logo as current only after that write succeeds.
 */
#include "screens/admin/admin_school_profile_screen.h"

#include "services/data/changed_columns_write.h"
#include "services/data/supabase_data_service.h"
#include "services/platform/local_storage_service.h"
#include "services/providers/providers.h"
#include "services/providers/signed_in_school.h"
#include "state/provider_container.h"
#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "theme/material_icons.h"
#include "utils/run_detached.h"
#include "widgets/box_layouts.h"
#include "widgets/error_handler.h"
#include "widgets/form_fields.h"
#include "widgets/form_save.h"
#include "widgets/gone_row.h"
#include "widgets/image_picker.h"
#include "widgets/load_when_shown.h"
#include "widgets/page_scaffold.h"
#include "widgets/progress_circle.h"
#include "widgets/school_ui_components.h"
#include "widgets/scrolling_column.h"
#include "widgets/snackbar.h"
#include "widgets/text_field.h"
#include "widgets/themed_label.h"
#include "widgets/universal_icon.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

using Field = FormField<SchoolTenant>;

// The order here is the order of the form: buildForm pairs entry i with m_fields->fields().at(i),
// and "address" has to come before "city" for the two to share a row. The third value is 0 for
// each entry except the IBAN, which names a glyph.
const QList<Field>& schoolFieldTable() {
    static const QList<Field> list{
        {u"name"_s, u"Nome Scuola (Breve)"_s, 0, true, &SchoolTenant::name},
        {u"denomination"_s, u"Denominazione Completa"_s, 0, false, &SchoolTenant::denomination},
        {u"email"_s, u"Email Pubblica"_s, 0, false, &SchoolTenant::email},
        {u"phone"_s, u"Telefono"_s, 0, false, &SchoolTenant::phone},
        {u"address"_s, u"Indirizzo Sede (Via/Piazza)"_s, 0, true, &SchoolTenant::address},
        {u"city"_s, u"Città e Prov"_s, 0, true, &SchoolTenant::city},
        {u"billing_name"_s, u"Denominazione per Fattura (Ragione Sociale)"_s, 0, false,
         &SchoolTenant::billingName},
        {u"billing_address"_s, u"Indirizzo completo di Fatturazione (CAP, città, civico)"_s, 0, false,
         &SchoolTenant::billingAddress},
        {u"iban"_s, u"IBAN per i pagamenti"_s, MaterialIcons::account_balance, false, &SchoolTenant::iban},
        {u"fiscal_code"_s, u"Codice Fiscale * (obbligatorio se no P.IVA)"_s, 0, false,
         &SchoolTenant::fiscalCode},
        {u"vat_number"_s, u"Partita IVA * (obbligatorio se no CF)"_s, 0, false, &SchoolTenant::vatNumber},
        {u"pec"_s, u"PEC (Opzionale)"_s, 0, false, &SchoolTenant::pec},
        {u"sdi_code"_s, u"Codice SDI (Opzionale)"_s, 0, false, &SchoolTenant::sdiCode},
        {u"determina_number"_s, u"Determina N."_s, 0, false, &SchoolTenant::determinaNumber},
        {u"determina_date"_s, u"Data Determina (es. 01/09/2026)"_s, 0, false, &SchoolTenant::determinaDate},
        {u"determina_issuer"_s, u"Rilasciata da (Ente)"_s, 0, false, &SchoolTenant::determinaIssuer},
    };
    return list;
}

// The headings, each before the field of its key.
struct Heading {
    QString before;
    QString text;
};
// Each heading is found by the key it names, not by its position, so a heading whose key is not in
// the field table never appears.
const QList<Heading>& headings() {
    static const QList<Heading> list{{u"name"_s, u"Informazioni della Scuola"_s},
                                     {u"billing_name"_s, u"Dati Fiscali & Fatturazione"_s},
                                     {u"determina_number"_s, u"Dati di Determina"_s}};
    return list;
}

} // namespace

// The save button and a hidden 20-pixel progress circle share the bar; save stays disabled until
// load succeeds.
AdminSchoolProfileScreen::AdminSchoolProfileScreen(const ScreenContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context) {
    PageScaffold scaffold(this, u"Profilo Scuola"_s, context);
    m_save = new QToolButton(scaffold.bar());
    m_save->setObjectName(u"saveButton"_s);
    m_save->setAutoRaise(true);
    m_save->setToolTip(u"Salva"_s);
    m_save->setAccessibleName(u"Salva"_s);
    m_save->setCursor(Qt::PointingHandCursor);
    m_save->setIcon(UniversalIcon::toIcon(MaterialIcons::save, AppTheme::color(AppTheme::primary), 24));
    m_save->setIconSize(QSize(24, 24));
    m_save->setEnabled(false);
    // save returns at once while the page is loading or a write is running, so repeated clicks
    // start at most one write.
    connect(m_save, &QToolButton::clicked, this, [this] { runDetached(this, save()); });
    scaffold.bar()->addAction(m_save);
    m_progress = new ProgressCircle(20, scaffold.bar());
    m_progress->setObjectName(u"savingProgress"_s);
    m_progress->hide();
    scaffold.bar()->addAction(m_progress);

    // Index 0 is the loading view and index 1 the form; only a successful load switches to 1, and
    // a failed one pops the page instead.
    m_body = new QStackedWidget(this);
    m_body->addWidget(asyncLoadingView(m_body));
    m_body->addWidget(scrollingColumn(buildForm(), readableColumnWidth, m_body));
    scaffold.setBody(m_body);

    // The save action gives way to the progress circle; the fields and the logo wait for the write.
    m_saving = new FormSave(this, context, {.success = u"Profilo scuola aggiornato!"_s});
    // m_fields and the logo widgets exist by now because buildForm ran in the scrollingColumn call
    // above.
    m_saving->guard(m_fields->widgets());
    m_saving->guard({m_logo, m_changeLogo});
    m_saving->setBusyLook([this](bool busy) {
        m_save->setVisible(!busy);
        m_progress->setVisible(busy);
    });
    loadWhenShown(this, [this] { return load(); });
}

AdminSchoolProfileScreen::~AdminSchoolProfileScreen() = default;

bool AdminSchoolProfileScreen::isSaving() const {
    return m_saving->isSaving();
}

TextField* AdminSchoolProfileScreen::field(const QString& key) const {
    return m_fields->field(key);
}

// Fields are added in table order, each after the headings that name its key, with 8 pixels of
// extra space before every heading.
QWidget* AdminSchoolProfileScreen::buildForm() {
    auto* form = new QWidget;
    auto* column = columnLayout(form, 14, {24, 24, 24, 40});

    m_logo =
        new ImagePicker(ImagePicker::Shape::roundedSquare, 120, u"Scegli logo"_s, u"Scegli il logo"_s, form);
    m_logo->setObjectName(u"logoPicker"_s);
    column->addWidget(m_logo, 0, Qt::AlignHCenter);
    m_changeLogo = new QPushButton(u"Cambia Logo"_s, form);
    m_changeLogo->setObjectName(u"changeLogoButton"_s);
    Style::button(m_changeLogo, ButtonVariant::text);
    connect(m_changeLogo, &QPushButton::clicked, m_logo,
            [logo = m_logo] { runDetached(logo, logo->pick()); });
    column->addWidget(m_changeLogo, 0, Qt::AlignHCenter);

    m_fields = std::make_unique<FormFields<SchoolTenant>>(schoolFieldTable(), form);
    // "address" and "city" share one row (two thirds and one third); the rest take a row each.
    QHBoxLayout* sharedRow = nullptr;
    for (qsizetype i = 0; i < schoolFieldTable().size(); ++i) {
        const QString& key = schoolFieldTable().at(i).key;
        TextField* field = m_fields->fields().at(i);
        for (const Heading& heading : headings()) {
            if (heading.before != key) continue;
            column->addSpacing(8);
            column->addWidget(
                themedLabel(heading.text, AppTheme::font(TextStyle::title), AppTheme::textDark, form));
        }
        // "address" opens a row with stretch 2 and "city" joins it with stretch 1, which splits
        // the width 2:1. If "city" came first, sharedRow would still be null and it would get a
        // row of its own.
        if (key == u"address"_s) {
            sharedRow = new QHBoxLayout;
            sharedRow->setSpacing(12);
            sharedRow->addWidget(field, 2, Qt::AlignTop);
            column->addLayout(sharedRow);
        } else if (key == u"city"_s && sharedRow) {
            sharedRow->addWidget(field, 1, Qt::AlignTop);
        } else {
            column->addWidget(field);
        }
    }
    // Hints for on-screen keyboards: email characters for the email field and dialable characters
    // for the phone field.
    m_fields->field(u"email"_s)->lineEdit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_fields->field(u"phone"_s)->lineEdit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    column->addStretch(1);
    return form;
}

// The context is copied and self checked after each co_await because the widget may be destroyed
// while it waits.
QCoro::Task<> AdminSchoolProfileScreen::load() {
    QPointer<AdminSchoolProfileScreen> self(this);
    const ScreenContext context = m_context;
    const std::optional<SignedInSchool> school = co_await signedInSchoolOrNone(context.container());
    if (!self) co_return;
    // Without a signed-in school there is nothing to edit, so the page closes without an error.
    if (!school) {
        context.pop();
        co_return;
    }
    m_schoolId = school->schoolId;
    try {
        const SupabaseDataService service = context.container().read(supabaseDataServiceProvider);
        const SchoolTenant tenant = co_await service.getSchoolTenant(m_schoolId);
        if (!self) co_return;
        m_fields->setValue(tenant);
        m_logo->setCurrentUrl(tenant.logoUrl);
        // The snapshot of the columns as loaded, logo URL included, is what save later compares
        // against, so that only the columns changed since are written.
        m_opened = OpenedColumns(tenant.profileUpdate(tenant.logoUrl));
    } catch (const std::exception& error) {
        if (self) {
            ErrorHandler::showError(self, error);
            context.pop();
        }
        co_return;
    }
    // Reached only on success. The flag, the button and the body switch change together, and
    // loaded is emitted last, so listeners see a filled, enabled form.
    m_loading = false;
    m_save->setEnabled(true);
    m_body->setCurrentIndex(1);
    Q_EMIT loaded();
}

namespace {

// The save, as an update whose row may be gone, keeping the address of the logo it stored.
QCoro::Task<> keepLogo(QCoro::Task<std::optional<QString>> saving,
                       std::shared_ptr<std::optional<QString>> stored) {
    *stored = co_await std::move(saving);
}

} // namespace

// Returns with no message while loading or saving, or when validation fails; a missing fiscal code
// and VAT number gets a snackbar instead.
QCoro::Task<> AdminSchoolProfileScreen::save() {
    if (m_loading || m_saving->isSaving()) co_return;
    if (!m_fields->validate()) co_return;
    const SchoolTenant profile = m_fields->value();
    if (!profile.hasFiscalIdentity()) {
        Snackbar::show(this, u"Compilare Codice Fiscale o Partita IVA"_s);
        co_return;
    }
    // Everything the write needs is copied before the first co_await, so the write lambda never
    // reads this widget.
    QPointer<AdminSchoolProfileScreen> self(this);
    const ScreenContext context = m_context;
    const QString schoolId = m_schoolId;
    const std::optional<QString> current = m_logo->currentUrl();
    const std::optional<QString> picked = m_logo->pickedFile();
    const OpenedColumns opened = m_opened;
    // Shared between the write lambda and this coroutine. keepLogo fills it with the logo address
    // the save returns, and it stays empty if none comes back.
    auto stored = std::make_shared<std::optional<QString>>();
    // A school deleted meanwhile cannot be made again from here: said once, the page closes and what was
    // typed is kept on the clipboard.
    const GoneRow gone(u"La scuola è stata eliminata nel frattempo: la pagina si chiude"_s,
                       u"i dati scritti sono stati copiati negli appunti"_s, m_fields->typedLines());
    // Captures by value, so the write can finish even if the page is closed while it runs.
    auto write = [context, schoolId, profile, current, picked, opened, stored, gone]() -> QCoro::Task<> {
        const SupabaseDataService service = context.container().read(supabaseDataServiceProvider);
        try {
            auto saving = service.saveSchoolProfile(schoolId, profile, current, picked, opened);
            // gone.guard watches for a school row deleted meanwhile; keepTyped later reports
            // whether that happened.
            co_await gone.guard(keepLogo(std::move(saving), stored));
        } catch (const StaleWriteError&) {
            // The school's row as the app holds it is read again; the form keeps what was typed.
            context.container().invalidate(currentSchoolTenantProvider);
            throw;
        }
        // Both preferences are written only when a logo address came back; an empty name is stored
        // as an empty string.
        if (*stored) {
            LocalStorageService::setValue(Preferences::selectedSchoolLogo, **stored);
            LocalStorageService::setValue(Preferences::selectedSchoolName, profile.name.value_or(QString()));
        }
    };
    auto running = m_saving->run(std::move(write));
    const bool ok = co_await std::move(running);
    // Checked before ok because a vanished school closes the page even when the run reports
    // failure.
    if (gone.keepTyped() && self) context.pop();
    if (!self || !ok) co_return;
    // The uploaded logo is now the school's: a second save does not upload it again.
    m_logo->acceptPicked(*stored);
    Q_EMIT saved();
}
