#pragma once

// The second parent's or guardian's own account details, on the family registration's last step, taken and
// given as a value; its e-mail field stays reachable for its live check.

#include "screens/registration/email_check_field.h"
#include "services/family_registration.h"

#include <QWidget>

class GenderChoice;
class RelationChoice;
class TextField;

class SecondParentForm : public QWidget {
    Q_OBJECT

public:
    SecondParentForm(EmailCheckField::Checker checker, QWidget* parent = nullptr);

    // The second parent as typed, without billing details; `gender` is empty while none is chosen.
    ParentAccount value() const;
    void setValue(const ParentAccount& parent);

    EmailCheckField* email() const { return m_email; }

    // Shows every field's error; true when all are valid (the gender is tested apart).
    bool validate();

private:
    RelationChoice* m_relation;
    TextField* m_firstName;
    TextField* m_lastName;
    EmailCheckField* m_email;
    TextField* m_password;
    TextField* m_phone;
    TextField* m_documentId;
    TextField* m_fiscalCode;
    TextField* m_address;
    GenderChoice* m_gender;
};
