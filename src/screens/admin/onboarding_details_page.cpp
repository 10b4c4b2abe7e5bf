/*
 * Builds the wizard's school-details page: the heading, a circular logo picker, and eight text
 * fields that FormFields creates from a static table. The table ties each tenant key to its label,
 * icon, required flag and SchoolSetup member. setValue, fill and validate all hand off to that
 * FormFields object, so the table's order and flags decide what is laid out, copied and required.
 */
#include "screens/admin/onboarding_details_page.h"

#include "screens/admin/onboarding_heading.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "widgets/form_fields.h"
#include "widgets/image_picker.h"
#include "widgets/text_field.h"
#include "widgets/themed_label.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The order here is the order on screen; the fourth value marks a field as required.
const QList<FormField<SchoolSetup>>& fields() {
    static const QList<FormField<SchoolSetup>> list{
        {u"name"_s, u"Nome Scuola"_s, MaterialIcons::account_balance, true, &SchoolSetup::name},
        {u"phone"_s, u"Telefono"_s, MaterialIcons::phone, true, &SchoolSetup::phone},
        {u"email"_s, u"Email Pubblica"_s, MaterialIcons::email, true, &SchoolSetup::email},
        {u"address"_s, u"Indirizzo e Città"_s, MaterialIcons::location_on, true, &SchoolSetup::address},
        {u"fiscal_code"_s, u"Codice Fiscale"_s, MaterialIcons::badge, true, &SchoolSetup::fiscalCode},
        {u"vat_number"_s, u"Partita IVA (Opzionale)"_s, MaterialIcons::storefront, false,
         &SchoolSetup::vatNumber},
        {u"sdi_code"_s, u"Codice SDI o PEC (Opzionale)"_s, MaterialIcons::mark_email_read, false,
         &SchoolSetup::sdiCode},
        {u"iban"_s, u"IBAN per Rette"_s, MaterialIcons::account_balance_wallet, false, &SchoolSetup::iban},
    };
    return list;
}

// Index of fiscal_code, the fifth entry: the billing heading goes just before it.
constexpr int firstBillingField = 4;

} // namespace

OnboardingDetailsPage::OnboardingDetailsPage(QWidget* parent)
    : QWidget(parent) {
    QVBoxLayout* column =
        onboardingColumn(this,
                         {MaterialIcons::school, u"Dettagli Scuola"_s,
                          u"Personalizza l'app con il logo e i dati della tua scuola."_s, AppTheme::primary},
                         14);
    m_logo = new ImagePicker(ImagePicker::Shape::circle, 116, u"Scegli logo"_s, u"Scegli il logo"_s, this);
    m_logo->setObjectName(u"logoPicker"_s);
    column->addWidget(m_logo, 0, Qt::AlignHCenter);

    m_fields = std::make_unique<FormFields<SchoolSetup>>(fields(), this);
    int index = 0;
    for (TextField* field : m_fields->fields()) {
        // The comparison uses the index before it is incremented, so the heading lands between the
        // fourth and fifth fields.
        if (index++ == firstBillingField)
            column->addWidget(themedLabel(u"Dati Fatturazione"_s, AppTheme::font(TextStyle::title),
                                          AppTheme::textDark, this));
        column->addWidget(field);
    }
    // These keys must match the table's; the hints only steer on-screen keyboards and restrict
    // nothing.
    m_fields->field(u"email"_s)->lineEdit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_fields->field(u"phone"_s)->lineEdit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    column->addStretch(1);
}

// Defined here, where FormFields is a complete type, so the unique_ptr can destroy it.
OnboardingDetailsPage::~OnboardingDetailsPage() = default;

void OnboardingDetailsPage::setValue(const SchoolSetup& setup) {
    m_fields->setValue(setup);
}

void OnboardingDetailsPage::fill(SchoolSetup& setup) const {
    // The current setup is passed in, so FormFields builds the result on top of it.
    setup = m_fields->value(setup);
}

bool OnboardingDetailsPage::validate() {
    return m_fields->validate();
}

TextField* OnboardingDetailsPage::field(const QString& key) const {
    return m_fields->field(key);
}

QList<QWidget*> OnboardingDetailsPage::inputs() const {
    QList<QWidget*> all = m_fields->widgets();
    // The logo is appended after the text fields.
    all.append(m_logo);
    return all;
}
