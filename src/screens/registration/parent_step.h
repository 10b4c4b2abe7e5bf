#pragma once

// First step of the family registration: the main parent (and, in self-registration, the school code).
// The step takes and gives the parent as a value; its e-mail field stays reachable for its live check.

#include "screens/registration/email_check_field.h"
#include "screens/registration/parent_fields.h"
#include "services/data/family_registration.h"

#include <QWidget>

class TextField;

class ParentStep : public QWidget {
    Q_OBJECT

public:
    ParentStep(bool withSchoolCode, EmailCheckField::Checker checker, QWidget* parent = nullptr);

    // The parent as typed. `address` holds the residence; the billing details are left empty (they are
    // the billing step's); `gender` is empty while none is chosen.
    ParentAccount value() const;
    void setValue(const ParentAccount& parent);

    // Only in self-registration.
    bool hasSchoolCode() const { return m_schoolCode != nullptr; }
    QString schoolCode() const;
    void setSchoolCode(const QString& code);

    EmailCheckField* email() const { return m_fields.email; }

    // Shows every field's error; true when all fields are valid (the gender is tested apart).
    bool validate();

Q_SIGNALS:
    // The residence as it is typed (the billing street and the child's address follow it).
    void residenceChanged(const QString& residence);

private:
    TextField* m_schoolCode = nullptr;
    registration::ParentFields m_fields; // `address` holds the residence
};
