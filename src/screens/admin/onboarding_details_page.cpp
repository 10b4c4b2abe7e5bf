#include "screens/admin/onboarding_details_page.h"

#include "screens/admin/logo_picker.h"
#include "screens/admin/onboarding_heading.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "widgets/text_field.h"
#include "widgets/themed_label.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

struct Field {
    QString key;
    QString label;
    char32_t icon;
    bool required;
    QString SchoolSetup::*text;
};

const QList<Field>& fields() {
    static const QList<Field> list{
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

constexpr int firstBillingField = 4;

} // namespace

OnboardingDetailsPage::OnboardingDetailsPage(QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(14);
    column->addWidget(onboardingHeading(MaterialIcons::school, u"Dettagli Scuola"_s,
                                        u"Personalizza l'app con il logo e i dati della tua scuola."_s,
                                        AppTheme::primary, this));
    m_logo = new LogoPicker(LogoPicker::Shape::circle, 116, this);
    m_logo->setObjectName(u"logoPicker"_s);
    column->addWidget(m_logo, 0, Qt::AlignHCenter);

    int index = 0;
    for (const Field& spec : fields()) {
        if (index++ == firstBillingField)
            column->addWidget(themedLabel(u"Dati Fatturazione"_s, AppTheme::font(TextStyle::title),
                                          AppTheme::textDark, this));
        auto* field = new TextField(spec.label, spec.key + u"LineEdit"_s, this);
        field->setPrefixIcon(spec.icon);
        if (spec.required) {
            field->setValidator(TextField::filled(u"Campo obbligatorio"_s));
            m_required.append(field);
        }
        m_fields.insert(spec.key, field);
        column->addWidget(field);
    }
    m_fields.value(u"email"_s)->lineEdit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_fields.value(u"phone"_s)->lineEdit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    column->addStretch(1);
}

void OnboardingDetailsPage::setValue(const SchoolSetup& setup) {
    for (const Field& spec : fields())
        m_fields.value(spec.key)->setText(setup.*spec.text);
}

void OnboardingDetailsPage::fill(SchoolSetup& setup) const {
    for (const Field& spec : fields())
        setup.*spec.text = m_fields.value(spec.key)->text();
}

bool OnboardingDetailsPage::validate() {
    return TextField::validateAll(m_required);
}
