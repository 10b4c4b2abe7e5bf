/*
 * Builds the child's form and a second card whose switch shows or hides the second parent's form.
 * The birth date lives in m_dateOfBirth and stays in step with the BirthDateButton both ways: a
 * picked date is stored at midnight, and setDateOfBirth pushes a date onto the button. The second
 * parent's e-mail check is turned on and off together with that form's visibility, so nothing is
 * asked about an e-mail the user cannot see.
 */
#include "screens/registration/child_step.h"

#include "screens/registration/registration_fields.h"
#include "screens/registration/second_parent_form.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "utils/clock.h"
#include "widgets/box_layouts.h"
#include "widgets/text_field.h"
#include "widgets/themed_label.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using registration::buildTextField;

ChildStep::ChildStep(EmailCheckField::Checker checker, QWidget* parent)
    : QWidget(parent)
    , m_dateOfBirth(Clock::now().addDays(-365)) {
    auto* childForm = new QWidget;
    auto* column = columnLayout(childForm, 14);
    m_firstName =
        buildTextField(u"Nome Bambino"_s, MaterialIcons::child_care, u"childFirstNameLineEdit"_s, childForm);
    column->addWidget(m_firstName);
    m_lastName = buildTextField(u"Cognome Bambino"_s, MaterialIcons::child_care, u"childLastNameLineEdit"_s,
                                childForm);
    column->addWidget(m_lastName);
    m_fiscalCode = buildTextField(u"Codice Fiscale Bambino"_s, MaterialIcons::badge,
                                  u"childFiscalCodeLineEdit"_s, childForm);
    column->addWidget(m_fiscalCode);
    m_address = buildTextField(u"Indirizzo Residenza Bambino"_s, MaterialIcons::home,
                               u"childAddressLineEdit"_s, childForm);
    column->addWidget(m_address);
    m_notes = buildTextField(u"Allergie / Note Generali"_s, MaterialIcons::medical_services,
                             u"childNotesLineEdit"_s, childForm, false, false);
    column->addWidget(m_notes);
    m_gender = new GenderChoice(u"Sesso Bambino *"_s, u"childGenderChoice"_s, childForm);
    column->addWidget(m_gender);

    m_birthDateButton = new BirthDateButton(u"Data di nascita"_s, u"birthDateButton"_s, childForm);
    connect(m_birthDateButton, &BirthDateButton::datePicked, this,
            [this](const QDate& date) { m_dateOfBirth = QDateTime(date, QTime(0, 0)); });
    column->addWidget(m_birthDateButton);
    // This runs after the button exists, so the default date shows on it from the start.
    setDateOfBirth(m_dateOfBirth);

    auto* familyForm = new QWidget;
    auto* familyColumn = columnLayout(familyForm, 6);
    m_switch = new QCheckBox(u"Aggiungi Secondo Genitore / Tutore"_s, familyForm);
    m_switch->setObjectName(u"secondParentSwitch"_s);
    m_switch->setAccessibleName(m_switch->text());
    m_switch->setFont(AppTheme::font(TextStyle::callout, QFont::DemiBold));
    m_switch->setCursor(Qt::PointingHandCursor);
    familyColumn->addWidget(m_switch);
    auto* hint = wrappedLabel(u"Compila i dati del secondo tutore se desideri associarlo"_s,
                              AppTheme::font(TextStyle::footnote), AppTheme::textGrey, familyForm);
    familyColumn->addWidget(hint);
    m_secondParent = new SecondParentForm(std::move(checker), familyForm);
    // The form starts hidden with its e-mail check inactive, matching the unchecked switch.
    // Anything typed there is checked once the switch makes it active again.
    m_secondParent->setVisible(false);
    m_secondParent->email()->setActive(false);
    familyColumn->addWidget(m_secondParent);
    // Visibility and the live check follow the switch together. Turning it off cancels a pending
    // check, and turning it on checks the e-mail already typed.
    connect(m_switch, &QCheckBox::toggled, this, [this](bool on) {
        m_secondParent->setVisible(on);
        m_secondParent->email()->setActive(on);
    });

    auto* layout = columnLayout(this, 0, {16, 20, 16, 20});
    layout->addWidget(registration::sectionCard(u"Dati del Bambino"_s, {}, childForm, this));
    layout->addWidget(registration::sectionCard({}, {}, familyForm, this));
    layout->addStretch(1);
}

void ChildStep::setDateOfBirth(const QDateTime& dateOfBirth) {
    m_dateOfBirth = dateOfBirth;
    m_birthDateButton->setDate(dateOfBirth.date());
}

bool ChildStep::hasSecondParent() const {
    return m_switch->isChecked();
}

bool ChildStep::validate() {
    // Only the five text fields are checked here; the second parent's form is not part of this
    // result, even while the switch is on.
    return TextField::validateAll({m_firstName, m_lastName, m_fiscalCode, m_address, m_notes});
}

QCoro::Task<> ChildStep::pickDateOfBirth() {
    // Returns the button's own pick task. This method writes nothing itself: a new date reaches
    // m_dateOfBirth only through the datePicked connection made in the constructor.
    return m_birthDateButton->pick();
}
