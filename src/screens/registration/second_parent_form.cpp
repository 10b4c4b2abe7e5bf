/*
 * Builds the second parent's column of fields and stores them in a registration::ParentFields,
 * which converts them to and from a ParentAccount in value and setValue. The relation starts at
 * "Padre". Documento ID is the only text field built as optional, and the password field gets the
 * six-character rule. validate checks the e-mail on its own and leaves the gender to the caller.
 */
#include "screens/registration/second_parent_form.h"

#include "screens/registration/parent_fields.h"
#include "screens/registration/registration_fields.h"
#include "theme/material_icons.h"
#include "widgets/box_layouts.h"
#include "widgets/text_field.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using registration::buildTextField;

SecondParentForm::SecondParentForm(EmailCheckField::Checker checker, QWidget* parent)
    : QWidget(parent) {
    auto* column = columnLayout(this, 14, {0, 8, 0, 0});
    m_fields.relation = new RelationChoice(u"Padre"_s, u"secondRelationComboBox"_s, this);
    column->addWidget(m_fields.relation);
    m_fields.firstName = buildTextField(u"Nome"_s, MaterialIcons::person, u"secondFirstNameLineEdit"_s, this);
    column->addWidget(m_fields.firstName);
    m_fields.lastName =
        buildTextField(u"Cognome"_s, MaterialIcons::person, u"secondLastNameLineEdit"_s, this);
    column->addWidget(m_fields.lastName);
    // The checker is moved into the e-mail field, which runs its live check with it.
    m_fields.email = new EmailCheckField(u"secondEmailLineEdit"_s, std::move(checker), this);
    column->addWidget(m_fields.email);
    // `true` makes it a password field: its text is hidden and fewer than six characters are
    // refused.
    m_fields.password = buildTextField(u"Password per l'accesso"_s, MaterialIcons::lock,
                                       u"secondPasswordLineEdit"_s, this, true);
    column->addWidget(m_fields.password);
    m_fields.phone = buildTextField(u"Telefono"_s, MaterialIcons::phone, u"secondPhoneLineEdit"_s, this);
    column->addWidget(m_fields.phone);
    // Not a password and not required, so a blank value passes validation.
    m_fields.documentId = buildTextField(u"Documento ID (Opzionale)"_s, MaterialIcons::badge,
                                         u"secondDocumentIdLineEdit"_s, this, false, false);
    column->addWidget(m_fields.documentId);
    m_fields.fiscalCode =
        buildTextField(u"Codice Fiscale"_s, MaterialIcons::badge, u"secondFiscalCodeLineEdit"_s, this);
    column->addWidget(m_fields.fiscalCode);
    m_fields.address = buildTextField(u"Indirizzo"_s, MaterialIcons::home, u"secondAddressLineEdit"_s, this);
    column->addWidget(m_fields.address);
    // The " *" is written into the label because this choice is not built by buildTextField.
    m_fields.gender = new GenderChoice(u"Sesso *"_s, u"secondGenderChoice"_s, this);
    column->addWidget(m_fields.gender);
}

ParentAccount SecondParentForm::value() const {
    return m_fields.value();
}

void SecondParentForm::setValue(const ParentAccount& parent) {
    m_fields.setValue(parent);
}

bool SecondParentForm::validate() {
    // Run before the && so the e-mail error is shown even when another field fails; on the right
    // of the && the short-circuit would skip it.
    const bool emailValid = m_fields.email->validate();
    return TextField::validateAll({m_fields.firstName, m_fields.lastName, m_fields.password, m_fields.phone,
                                   m_fields.documentId, m_fields.fiscalCode, m_fields.address}) &&
           emailValid;
}
