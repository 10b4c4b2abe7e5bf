#include "screens/admin/admin_school_profile_screen.h"

#include "screens/admin/logo_picker.h"
#include "services/data/supabase_data_service.h"
#include "services/platform/local_storage_service.h"
#include "services/providers/providers.h"
#include "state/provider_container.h"
#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "theme/material_icons.h"
#include "utils/error_log.h"
#include "utils/run_detached.h"
#include "widgets/error_handler.h"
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

struct Field {
    QString key;
    QString label;
    bool required = false;
};

struct Section {
    QString heading;
    QList<Field> fields;
};

// "address" and "city" share one row (two thirds and one third); the rest take a row each.
const QList<Section>& sections() {
    static const QList<Section> list{
        {u"Informazioni della Scuola"_s,
         {{u"name"_s, u"Nome Scuola (Breve)"_s, true},
          {u"denomination"_s, u"Denominazione Completa"_s},
          {u"email"_s, u"Email Pubblica"_s},
          {u"phone"_s, u"Telefono"_s},
          {u"address"_s, u"Indirizzo Sede (Via/Piazza)"_s, true},
          {u"city"_s, u"Città e Prov"_s, true}}},
        {u"Dati Fiscali & Fatturazione"_s,
         {{u"billing_name"_s, u"Denominazione per Fattura (Ragione Sociale)"_s},
          {u"billing_address"_s, u"Indirizzo completo di Fatturazione (CAP, città, civico)"_s},
          {u"iban"_s, u"IBAN per i pagamenti"_s},
          {u"fiscal_code"_s, u"Codice Fiscale * (obbligatorio se no P.IVA)"_s},
          {u"vat_number"_s, u"Partita IVA * (obbligatorio se no CF)"_s},
          {u"pec"_s, u"PEC (Opzionale)"_s},
          {u"sdi_code"_s, u"Codice SDI (Opzionale)"_s}}},
        {u"Dati di Determina"_s,
         {{u"determina_number"_s, u"Determina N."_s},
          {u"determina_date"_s, u"Data Determina (es. 01/09/2026)"_s},
          {u"determina_issuer"_s, u"Rilasciata da (Ente)"_s}}},
    };
    return list;
}

} // namespace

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
    connect(m_save, &QToolButton::clicked, this, [this] { runDetached(this, save()); });
    scaffold.bar()->addAction(m_save);
    m_progress = new ProgressCircle(20, scaffold.bar());
    m_progress->setObjectName(u"savingProgress"_s);
    m_progress->hide();
    scaffold.bar()->addAction(m_progress);

    m_body = new QStackedWidget(this);
    m_body->addWidget(asyncLoadingView(m_body));
    m_body->addWidget(scrollingColumn(buildForm(), readableColumnWidth, m_body));
    scaffold.setBody(m_body);
}

QWidget* AdminSchoolProfileScreen::buildForm() {
    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(24, 24, 24, 40);
    column->setSpacing(14);

    m_logo = new LogoPicker(LogoPicker::Shape::roundedSquare, 120, form);
    m_logo->setObjectName(u"logoPicker"_s);
    column->addWidget(m_logo, 0, Qt::AlignHCenter);
    auto* change = new QPushButton(u"Cambia Logo"_s, form);
    change->setObjectName(u"changeLogoButton"_s);
    Style::button(change, ButtonVariant::text);
    connect(change, &QPushButton::clicked, m_logo, [logo = m_logo] { runDetached(logo, logo->pick()); });
    column->addWidget(change, 0, Qt::AlignHCenter);

    for (const Section& section : sections()) {
        column->addSpacing(8);
        column->addWidget(
            themedLabel(section.heading, AppTheme::font(TextStyle::title), AppTheme::textDark, form));
        QHBoxLayout* sharedRow = nullptr;
        for (const Field& spec : section.fields) {
            auto* field = new TextField(spec.label, spec.key + u"LineEdit"_s, form);
            if (spec.required) {
                field->setValidator(TextField::filled(u"Campo obbligatorio"_s));
                m_required.append(field);
            }
            m_fields.insert(spec.key, field);
            if (spec.key == u"address"_s) {
                sharedRow = new QHBoxLayout;
                sharedRow->setSpacing(12);
                sharedRow->addWidget(field, 2, Qt::AlignTop);
                column->addLayout(sharedRow);
            } else if (spec.key == u"city"_s && sharedRow) {
                sharedRow->addWidget(field, 1, Qt::AlignTop);
            } else {
                column->addWidget(field);
            }
        }
    }
    m_fields.value(u"iban"_s)->setPrefixIcon(MaterialIcons::account_balance);
    m_fields.value(u"email"_s)->lineEdit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_fields.value(u"phone"_s)->lineEdit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    column->addStretch(1);
    return form;
}

void AdminSchoolProfileScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_started) return;
    m_started = true;
    runDetached(this, load());
}

QCoro::Task<> AdminSchoolProfileScreen::load() {
    QPointer<AdminSchoolProfileScreen> self(this);
    const ScreenContext context = m_context;
    std::optional<AppUser> profile;
    try {
        profile = co_await context.container().future(currentUserProfileProvider);
    } catch (const std::exception& error) {
        logError(u"Profilo non disponibile: "_s, error);
    }
    if (!self) co_return;
    if (!profile || profile->schoolId.isEmpty()) {
        context.pop();
        co_return;
    }
    m_schoolId = profile->schoolId;
    try {
        const SupabaseDataService service = context.container().read(supabaseDataServiceProvider);
        const QJsonObject row = co_await service.getSchoolTenant(m_schoolId);
        if (!self) co_return;
        const SchoolProfile stored = SchoolProfile::fromTenantRow(row);
        for (const QString& key : SchoolProfile::keys())
            m_fields.value(key)->setText(stored.text(key));
        const QJsonValue logo = row.value(u"logo_url"_s);
        m_logo->setCurrentUrl(logo.isString() ? std::optional(logo.toString()) : std::nullopt);
    } catch (const std::exception& error) {
        if (self) {
            ErrorHandler::showError(self, error);
            context.pop();
        }
        co_return;
    }
    m_loading = false;
    m_save->setEnabled(true);
    m_body->setCurrentIndex(1);
    Q_EMIT loaded();
}

SchoolProfile AdminSchoolProfileScreen::collect() const {
    SchoolProfile profile;
    for (const QString& key : SchoolProfile::keys())
        profile.setText(key, m_fields.value(key)->text());
    return profile;
}

QCoro::Task<> AdminSchoolProfileScreen::save() {
    if (m_loading || m_saving) co_return;
    if (!TextField::validateAll(m_required)) co_return;
    const SchoolProfile profile = collect();
    if (!profile.hasFiscalIdentity()) {
        Snackbar::show(this, u"Compilare Codice Fiscale o Partita IVA"_s);
        co_return;
    }
    QPointer<AdminSchoolProfileScreen> self(this);
    const ScreenContext context = m_context;
    const QString schoolId = m_schoolId;
    const std::optional<QString> current = m_logo->currentUrl();
    const std::optional<QString> picked = m_logo->pickedFile();
    setSaving(true);
    try {
        const SupabaseDataService service = context.container().read(supabaseDataServiceProvider);
        const std::optional<QString> logo =
            co_await service.saveSchoolProfile(schoolId, profile, current, picked);
        if (logo) {
            LocalStorageService::setValue(Preferences::selectedSchoolLogo, *logo);
            LocalStorageService::setValue(Preferences::selectedSchoolName, profile.text(u"name"_s));
        }
        if (self) {
            // The uploaded logo is now the school's: a second save does not upload it again.
            m_logo->acceptPicked(logo);
            Snackbar::show(self, u"Profilo scuola aggiornato!"_s, SnackbarKind::Success);
            Q_EMIT saved();
        }
    } catch (const std::exception& error) {
        if (self) ErrorHandler::showError(self, error);
    }
    if (self) setSaving(false);
}

void AdminSchoolProfileScreen::setSaving(bool saving) {
    m_saving = saving;
    m_save->setVisible(!saving);
    m_progress->setVisible(saving);
}
