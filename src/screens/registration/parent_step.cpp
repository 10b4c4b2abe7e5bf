#include "screens/registration/parent_step.h"

#include "screens/registration/registration_fields.h"
#include "theme/material_icons.h"
#include "widgets/text_field.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using registration::buildTextField;

ParentStep::ParentStep(bool withSchoolCode, EmailCheckField::Checker checker, QWidget* parent)
    : QWidget(parent) {
    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    if (withSchoolCode) {
        // Its label says it is required already, so it carries no extra " *".
        m_schoolCode = new TextField(u"ID Scuola (Richiesto)"_s, u"schoolCodeLineEdit"_s, form);
        m_schoolCode->setPrefixIcon(MaterialIcons::school);
        m_schoolCode->setValidator(TextField::required(registration::requiredMessage));
        column->addWidget(m_schoolCode);
    }
    m_relation = new RelationChoice(u"Madre"_s, u"relationComboBox"_s, form);
    column->addWidget(m_relation);
    m_firstName = buildTextField(u"Nome"_s, MaterialIcons::person, u"firstNameLineEdit"_s, form);
    column->addWidget(m_firstName);
    m_lastName = buildTextField(u"Cognome"_s, MaterialIcons::person, u"lastNameLineEdit"_s, form);
    column->addWidget(m_lastName);
    m_email = new EmailCheckField(u"emailLineEdit"_s, std::move(checker), form);
    column->addWidget(m_email);
    m_password =
        buildTextField(u"Password per l'accesso"_s, MaterialIcons::lock, u"passwordLineEdit"_s, form, true);
    column->addWidget(m_password);
    m_phone = buildTextField(u"Telefono"_s, MaterialIcons::phone, u"phoneLineEdit"_s, form);
    column->addWidget(m_phone);
    m_residence =
        buildTextField(u"Indirizzo di Residenza"_s, MaterialIcons::home, u"residenceLineEdit"_s, form);
    column->addWidget(m_residence);
    m_documentId = buildTextField(u"Documento ID (Opzionale)"_s, MaterialIcons::badge,
                                  u"documentIdLineEdit"_s, form, false, false);
    column->addWidget(m_documentId);
    m_gender = new GenderChoice(u"Sesso *"_s, u"parentGenderChoice"_s, form);
    column->addWidget(m_gender);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 20, 16, 20);
    layout->addWidget(registration::sectionCard(u"Genitore Principale"_s, {}, form, this));
    layout->addStretch(1);
    connect(m_residence, &TextField::textChanged, this, &ParentStep::residenceChanged);
}

ParentAccount ParentStep::value() const {
    return ParentAccount{.documentId = m_documentId->text(),
                         .email = m_email->text(),
                         .firstName = m_firstName->text(),
                         .lastName = m_lastName->text(),
                         .password = m_password->text(),
                         .phone = m_phone->text(),
                         .address = m_residence->text(),
                         .gender = m_gender->value().value_or(QString()),
                         .relation = m_relation->value()};
}

void ParentStep::setValue(const ParentAccount& parent) {
    m_documentId->setText(parent.documentId);
    m_email->field()->setText(parent.email);
    m_firstName->setText(parent.firstName);
    m_lastName->setText(parent.lastName);
    m_password->setText(parent.password);
    m_phone->setText(parent.phone);
    m_residence->setText(parent.address);
    m_gender->setValue(parent.gender);
    m_relation->setValue(parent.relation);
}

QString ParentStep::schoolCode() const {
    return m_schoolCode ? m_schoolCode->text() : QString();
}

void ParentStep::setSchoolCode(const QString& code) {
    if (m_schoolCode) m_schoolCode->setText(code);
}

bool ParentStep::validate() {
    QList<TextField*> fields{m_firstName, m_lastName, m_password, m_phone, m_residence, m_documentId};
    if (m_schoolCode) fields.prepend(m_schoolCode);
    const bool emailValid = m_email->validate();
    return TextField::validateAll(fields) && emailValid;
}
