#pragma once

// Page 1 of the set-up wizard, "Dettagli Scuola": the logo and the eight identity and billing fields,
// the first five required (blanks count as filled; no format is checked).

#include "models/school_setup.h"

#include <QList>
#include <QWidget>
#include <memory>
#include <optional>

template <typename Record> class FormFields;

class ImagePicker;
class TextField;

class OnboardingDetailsPage : public QWidget {
    Q_OBJECT

public:
    explicit OnboardingDetailsPage(QWidget* parent = nullptr);
    ~OnboardingDetailsPage() override;

    void setValue(const SchoolSetup& setup);
    // Copies the eight texts, as typed, into `setup`.
    void fill(SchoolSetup& setup) const;
    // Shows "Campo obbligatorio" under each empty required field and focuses the first; true when none is.
    bool validate();
    // What a save disables: the fields and the logo.
    QList<QWidget*> inputs() const;

    // By the tenant key it is written to ("name", "phone", … "iban").
    TextField* field(const QString& key) const;
    ImagePicker* logo() const { return m_logo; }

private:
    std::unique_ptr<FormFields<SchoolSetup>> m_fields;
    ImagePicker* m_logo;
};
