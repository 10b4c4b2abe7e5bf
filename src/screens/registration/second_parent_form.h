#pragma once

// The second parent's or guardian's own account details, on the family registration's last step, taken and
// given as a value; its e-mail field stays reachable for its live check.

#include "screens/registration/email_check_field.h"
#include "screens/registration/parent_fields.h"
#include "services/data/family_registration.h"

#include <QWidget>

class SecondParentForm : public QWidget {
    Q_OBJECT

public:
    SecondParentForm(EmailCheckField::Checker checker, QWidget* parent = nullptr);

    // The second parent as typed, without billing details; `gender` is empty while none is chosen.
    ParentAccount value() const;
    void setValue(const ParentAccount& parent);

    EmailCheckField* email() const { return m_fields.email; }

    // Shows every field's error; true when all are valid (the gender is tested apart).
    bool validate();

private:
    registration::ParentFields m_fields;
};
