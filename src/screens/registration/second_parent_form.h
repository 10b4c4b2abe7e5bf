#pragma once

// The second parent's or guardian's own account details, on the family registration's last step.

#include "screens/registration/email_check_field.h"

#include <QWidget>

class GenderChoice;
class RelationChoice;
class TextField;

class SecondParentForm : public QWidget {
    Q_OBJECT

public:
    SecondParentForm(EmailCheckField::Checker checker, QWidget* parent = nullptr);

    RelationChoice* relation() const { return m_relation; }
    TextField* firstName() const { return m_firstName; }
    TextField* lastName() const { return m_lastName; }
    EmailCheckField* email() const { return m_email; }
    TextField* password() const { return m_password; }
    TextField* phone() const { return m_phone; }
    TextField* documentId() const { return m_documentId; }
    TextField* fiscalCode() const { return m_fiscalCode; }
    TextField* address() const { return m_address; }
    GenderChoice* gender() const { return m_gender; }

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
