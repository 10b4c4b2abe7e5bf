#pragma once

// Last step of the family registration: the child, and optionally the second parent or guardian.

#include "screens/registration/email_check_field.h"
#include "widgets/birth_date_button.h"

#include <QCoroTask>
#include <QDateTime>
#include <QWidget>

class GenderChoice;
class QCheckBox;
class SecondParentForm;
class TextField;

class ChildStep : public QWidget {
    Q_OBJECT

public:
    ChildStep(EmailCheckField::Checker checker, QWidget* parent = nullptr);

    TextField* firstName() const { return m_firstName; }
    TextField* lastName() const { return m_lastName; }
    TextField* fiscalCode() const { return m_fiscalCode; }
    TextField* address() const { return m_address; }
    TextField* notes() const { return m_notes; }
    GenderChoice* gender() const { return m_gender; }
    BirthDateButton* birthDateButton() const { return m_birthDateButton; }
    QCheckBox* secondParentSwitch() const { return m_switch; }
    SecondParentForm* secondParent() const { return m_secondParent; }

    QDateTime dateOfBirth() const { return m_dateOfBirth; }
    void setDateOfBirth(const QDateTime& dateOfBirth);
    bool hasSecondParent() const;

    // The child's fields; true when all are valid (the gender is tested apart).
    bool validate();
    // The date picker from 1 January 2010 to today; a cancelled picker changes nothing.
    QCoro::Task<> pickDateOfBirth();

private:
    TextField* m_firstName;
    TextField* m_lastName;
    TextField* m_fiscalCode;
    TextField* m_address;
    TextField* m_notes;
    GenderChoice* m_gender;
    BirthDateButton* m_birthDateButton;
    QCheckBox* m_switch;
    SecondParentForm* m_secondParent;
    QDateTime m_dateOfBirth;
};
