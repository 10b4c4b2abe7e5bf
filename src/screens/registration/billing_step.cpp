/*
 * Lays out the billing form inside one section card, and answers for the registration flow whether
 * the step can go on and what single address string the four address fields make. Fields come from
 * registration::buildTextField, and those built with two trailing false arguments are neither
 * passwords nor required. That means they get no " *" and no validator from it.
 */
#include "screens/registration/billing_step.h"

#include "screens/registration/registration_fields.h"
#include "services/rules/registration_rules.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "widgets/box_layouts.h"
#include "widgets/text_field.h"
#include "widgets/themed_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using registration::buildTextField;

BillingStep::BillingStep(QWidget* parent)
    : QWidget(parent) {
    auto* form = new QWidget;
    auto* column = columnLayout(form, 14);
    // The holder's label is long, and buildTextField turns on word wrap for its caption so it does
    // not widen the card.
    m_holder = buildTextField(u"Intestatario Fattura (Nome Completo/Ragione Sociale)"_s,
                              MaterialIcons::person, u"billingNameLineEdit"_s, form);
    column->addWidget(m_holder);
    m_fiscalCode =
        buildTextField(u"Codice Fiscale"_s, MaterialIcons::badge, u"billingFiscalCodeLineEdit"_s, form);
    column->addWidget(m_fiscalCode);

    auto* heading = themedLabel(u"Indirizzo di Fatturazione"_s,
                                AppTheme::font(TextStyle::callout, QFont::Bold), AppTheme::textDark, form);
    column->addWidget(heading);
    m_street = buildTextField(u"Via/Piazza e civico"_s, MaterialIcons::location_on,
                              u"billingStreetLineEdit"_s, form);
    column->addWidget(m_street);
    // Post code and city share one row with stretch factors 1 and 2, so the city takes two thirds
    // of the row's width.
    auto* cityRow = new QHBoxLayout;
    cityRow->setSpacing(12);
    m_postCode =
        buildTextField(u"CAP"_s, MaterialIcons::markunread_mailbox, u"billingPostCodeLineEdit"_s, form);
    cityRow->addWidget(m_postCode, 1);
    m_city = buildTextField(u"Città"_s, MaterialIcons::location_city, u"billingCityLineEdit"_s, form);
    cityRow->addWidget(m_city, 2);
    column->addLayout(cityRow);
    m_country = buildTextField(u"Paese"_s, MaterialIcons::pin_drop, u"billingCountryLineEdit"_s, form);
    // The country starts as "Italia"; validate() and fullAddress() read whatever the field holds
    // at that time.
    m_country->setText(u"Italia"_s);
    column->addWidget(m_country);
    m_vatNumber = buildTextField(u"P.iva (opzionale)"_s, MaterialIcons::business, u"vatNumberLineEdit"_s,
                                 form, false, false);
    column->addWidget(m_vatNumber);
    m_sdiCode = buildTextField(u"Codice Destinatario SDI (Opzionale)"_s, MaterialIcons::numbers,
                               u"sdiCodeLineEdit"_s, form, false, false);
    column->addWidget(m_sdiCode);
    m_pec = buildTextField(u"Indirizzo PEC (Opzionale)"_s, MaterialIcons::email, u"pecLineEdit"_s, form,
                           false, false);
    column->addWidget(m_pec);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 20, 16, 20);
    layout->addWidget(registration::sectionCard(
        u"Dati di Fatturazione"_s, u"Necessari per l'emissione delle ricevute scolastiche"_s, form, this));
    layout->addStretch(1);
}

bool BillingStep::validate() {
    // Every field, the optional ones included, is handed to validateAll; the optional ones pass
    // because no validator was attached to them.
    const bool fieldsValid = TextField::validateAll(
        {m_holder, m_fiscalCode, m_street, m_postCode, m_city, m_country, m_vatNumber, m_sdiCode, m_pec});
    // On top of the field rules, an empty street or city fails the step; the text is not trimmed
    // here, so a street of only spaces passes this test.
    return fieldsValid && !m_street->text().isEmpty() && !m_city->text().isEmpty();
}

QString BillingStep::fullAddress() const {
    // The four parts go to composeBillingAddress in street, post code, city, country order.
    return registration::composeBillingAddress(m_street->text(), m_postCode->text(), m_city->text(),
                                               m_country->text());
}
