#include "screens/registration/second_parent_form.h"

#include "screens/registration/registration_fields.h"
#include "theme/material_icons.h"
#include "widgets/text_field.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using registration::buildTextField;

SecondParentForm::SecondParentForm(EmailCheckField::Checker checker, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(14);
    m_relation = new RelationChoice(u"Padre"_s, u"secondRelationComboBox"_s, this);
    column->addWidget(m_relation);
    m_firstName = buildTextField(u"Nome"_s, MaterialIcons::person, u"secondFirstNameLineEdit"_s, this);
    column->addWidget(m_firstName);
    m_lastName = buildTextField(u"Cognome"_s, MaterialIcons::person, u"secondLastNameLineEdit"_s, this);
    column->addWidget(m_lastName);
    m_email = new EmailCheckField(u"secondEmailLineEdit"_s, std::move(checker), this);
    column->addWidget(m_email);
    m_password = buildTextField(u"Password per l'accesso"_s, MaterialIcons::lock, u"secondPasswordLineEdit"_s,
                                this, true);
    column->addWidget(m_password);
    m_phone = buildTextField(u"Telefono"_s, MaterialIcons::phone, u"secondPhoneLineEdit"_s, this);
    column->addWidget(m_phone);
    m_documentId = buildTextField(u"Documento ID (Opzionale)"_s, MaterialIcons::badge,
                                  u"secondDocumentIdLineEdit"_s, this, false, false);
    column->addWidget(m_documentId);
    m_fiscalCode =
        buildTextField(u"Codice Fiscale"_s, MaterialIcons::badge, u"secondFiscalCodeLineEdit"_s, this);
    column->addWidget(m_fiscalCode);
    m_address = buildTextField(u"Indirizzo"_s, MaterialIcons::home, u"secondAddressLineEdit"_s, this);
    column->addWidget(m_address);
    m_gender = new GenderChoice(u"Sesso *"_s, u"secondGenderChoice"_s, this);
    column->addWidget(m_gender);
}

ParentAccount SecondParentForm::value() const {
    return ParentAccount{.documentId = m_documentId->text(),
                         .email = m_email->text(),
                         .firstName = m_firstName->text(),
                         .lastName = m_lastName->text(),
                         .password = m_password->text(),
                         .phone = m_phone->text(),
                         .fiscalCode = m_fiscalCode->text(),
                         .address = m_address->text(),
                         .gender = m_gender->value().value_or(QString()),
                         .relation = m_relation->value()};
}

void SecondParentForm::setValue(const ParentAccount& parent) {
    m_documentId->setText(parent.documentId);
    m_email->field()->setText(parent.email);
    m_firstName->setText(parent.firstName);
    m_lastName->setText(parent.lastName);
    m_password->setText(parent.password);
    m_phone->setText(parent.phone);
    m_fiscalCode->setText(parent.fiscalCode);
    m_address->setText(parent.address);
    m_gender->setValue(parent.gender);
    m_relation->setValue(parent.relation);
}

bool SecondParentForm::validate() {
    const bool emailValid = m_email->validate();
    return TextField::validateAll(
               {m_firstName, m_lastName, m_password, m_phone, m_documentId, m_fiscalCode, m_address}) &&
           emailValid;
}
