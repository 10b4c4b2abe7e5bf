#pragma once

// First step of the family registration: the main parent (and, in self-registration, the school code).

#include "screens/registration/email_check_field.h"

#include <QWidget>

class GenderChoice;
class RelationChoice;
class TextField;

class ParentStep : public QWidget {
    Q_OBJECT

public:
    ParentStep(bool withSchoolCode, EmailCheckField::Checker checker, QWidget* parent = nullptr);

    // Null in administrator mode.
    TextField* schoolCode() const { return m_schoolCode; }
    RelationChoice* relation() const { return m_relation; }
    TextField* firstName() const { return m_firstName; }
    TextField* lastName() const { return m_lastName; }
    EmailCheckField* email() const { return m_email; }
    TextField* password() const { return m_password; }
    TextField* phone() const { return m_phone; }
    TextField* residence() const { return m_residence; }
    TextField* documentId() const { return m_documentId; }
    GenderChoice* gender() const { return m_gender; }

    // Shows every field's error; true when all fields are valid (the gender is tested apart).
    bool validate();

private:
    TextField* m_schoolCode = nullptr;
    RelationChoice* m_relation;
    TextField* m_firstName;
    TextField* m_lastName;
    EmailCheckField* m_email;
    TextField* m_password;
    TextField* m_phone;
    TextField* m_residence;
    TextField* m_documentId;
    GenderChoice* m_gender;
};
