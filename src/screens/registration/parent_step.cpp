/*
 * Builds the main parent's form into a registration::ParentFields bundle and hands value() and
 * setValue() to it. The school-code field exists only when withSchoolCode is true; otherwise its
 * pointer stays null, schoolCode() returns an empty string and setSchoolCode does nothing. Edits
 * to the residence field are passed on as residenceChanged for the other steps to follow.
 */
#include "screens/registration/parent_step.h"

#include "screens/registration/parent_fields.h"
#include "screens/registration/registration_fields.h"
#include "theme/material_icons.h"
#include "widgets/box_layouts.h"
#include "widgets/text_field.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using registration::buildTextField;

ParentStep::ParentStep(bool withSchoolCode, EmailCheckField::Checker checker, QWidget* parent)
    : QWidget(parent) {
    auto* form = new QWidget;
    auto* column = columnLayout(form, 14);
    if (withSchoolCode) {
        // Its label says it is required already, so it carries no extra " *".
        m_schoolCode = new TextField(u"ID Scuola (Richiesto)"_s, u"schoolCodeLineEdit"_s, form);
        m_schoolCode->setPrefixIcon(MaterialIcons::school);
        m_schoolCode->setValidator(TextField::required(registration::requiredMessage));
        column->addWidget(m_schoolCode);
    }
    // The relation starts on "Madre" until the user or setValue picks another.
    m_fields.relation = new RelationChoice(u"Madre"_s, u"relationComboBox"_s, form);
    column->addWidget(m_fields.relation);
    m_fields.firstName = buildTextField(u"Nome"_s, MaterialIcons::person, u"firstNameLineEdit"_s, form);
    column->addWidget(m_fields.firstName);
    m_fields.lastName = buildTextField(u"Cognome"_s, MaterialIcons::person, u"lastNameLineEdit"_s, form);
    column->addWidget(m_fields.lastName);
    // The checker moves into the e-mail field, which runs the live check on its own; the step
    // never calls it.
    m_fields.email = new EmailCheckField(u"emailLineEdit"_s, std::move(checker), form);
    column->addWidget(m_fields.email);
    m_fields.password =
        buildTextField(u"Password per l'accesso"_s, MaterialIcons::lock, u"passwordLineEdit"_s, form, true);
    column->addWidget(m_fields.password);
    m_fields.phone = buildTextField(u"Telefono"_s, MaterialIcons::phone, u"phoneLineEdit"_s, form);
    column->addWidget(m_fields.phone);
    m_fields.address =
        buildTextField(u"Indirizzo di Residenza"_s, MaterialIcons::home, u"residenceLineEdit"_s, form);
    column->addWidget(m_fields.address);
    m_fields.documentId = buildTextField(u"Documento ID (Opzionale)"_s, MaterialIcons::badge,
                                         u"documentIdLineEdit"_s, form, false, false);
    column->addWidget(m_fields.documentId);
    m_fields.gender = new GenderChoice(u"Sesso *"_s, u"parentGenderChoice"_s, form);
    column->addWidget(m_fields.gender);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 20, 16, 20);
    layout->addWidget(registration::sectionCard(u"Genitore Principale"_s, {}, form, this));
    layout->addStretch(1);
    // A signal-to-signal connection: every residence edit is re-emitted with the new text.
    connect(m_fields.address, &TextField::textChanged, this, &ParentStep::residenceChanged);
}

ParentAccount ParentStep::value() const {
    return m_fields.value();
}

void ParentStep::setValue(const ParentAccount& parent) {
    m_fields.setValue(parent);
}

QString ParentStep::schoolCode() const {
    return m_schoolCode ? m_schoolCode->text() : QString();
}

void ParentStep::setSchoolCode(const QString& code) {
    if (m_schoolCode) m_schoolCode->setText(code);
}

bool ParentStep::validate() {
    QList<TextField*> fields{m_fields.firstName, m_fields.lastName, m_fields.password,
                             m_fields.phone,     m_fields.address,  m_fields.documentId};
    // Prepended so the school code comes first, as it does at the top of the form.
    if (m_schoolCode) fields.prepend(m_schoolCode);
    // The e-mail is validated first, on its own. If it were the second operand of &&, a failing
    // text field would short-circuit it and its error would not show.
    const bool emailValid = m_fields.email->validate();
    return TextField::validateAll(fields) && emailValid;
}
