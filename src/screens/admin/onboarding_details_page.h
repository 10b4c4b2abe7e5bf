#pragma once

// Page 1 of the set-up wizard, "Dettagli Scuola": the logo and the eight identity and billing fields,
// the first five required (blanks count as filled; no format is checked).

#include "models/school_setup.h"

#include <QHash>
#include <QWidget>
#include <optional>

class LogoPicker;
class TextField;

class OnboardingDetailsPage : public QWidget {
    Q_OBJECT

public:
    explicit OnboardingDetailsPage(QWidget* parent = nullptr);

    void setValue(const SchoolSetup& setup);
    // Copies the eight texts, as typed, into `setup`.
    void fill(SchoolSetup& setup) const;
    // Shows "Campo obbligatorio" under each empty required field; true when none is.
    bool validate();

    // By the tenant key it is written to ("name", "phone", … "iban").
    TextField* field(const QString& key) const { return m_fields.value(key); }
    LogoPicker* logo() const { return m_logo; }

private:
    QHash<QString, TextField*> m_fields;
    QList<TextField*> m_required;
    LogoPicker* m_logo;
};
