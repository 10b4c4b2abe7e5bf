#pragma once

// The administrator's new family, opened as a sheet from the families page: the main parent's account
// (approved at once, with the billing details invoices need) made through the key holder while the
// administrator stays signed in, then, when a first name is given, the first child linked to it and
// optionally placed in a class. The residence prefills the billing street and the child's address.
// A refused step is shown and the sheet keeps everything typed; an account made before a refused child
// is reused by the next attempt with the same e-mail.

#include "models/school_class.h"
#include "widgets/app_ui.h"
#include "widgets/chip_group.h"
#include "widgets/screen_context.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

class AsyncBody;
class FormSave;
class ProgressButton;
class QComboBox;
class QLabel;
class QPushButton;
class TextField;
template <typename Record> class FormFields;

class AddParentDialog : public QWidget {
    Q_OBJECT

public:
    using Result = bool;
    static BottomSheetOptions sheetOptions() { return {.isScrollControlled = true, .heightFactor = 0.9}; }

    explicit AddParentDialog(const ScreenContext& context, QWidget* parent = nullptr);
    ~AddParentDialog() override;

    struct Texts {
        QString parentFirstName;
        QString parentLastName;
        QString phone;
        QString document;
        QString residence;
        QString email;
        QString password;
        QString billingName;
        QString fiscalCode;
        QString street;
        QString postCode;
        QString city;
        QString country;
        QString childFirstName;
        QString childLastName;
        QString childFiscalCode;
        QString childAddress;
        QString gender; // "M", "F" or "Altro"; empty while none is chosen
        QDate birthDate;
    };

    TextField* field(const QString& key) const;
    QComboBox* genderPicker() const;
    QLabel* genderError() const;
    QLabel* birthDateLabel() const;
    QPushButton* changeDateButton() const;
    ChipGroup* classChips() const { return m_classChips; }
    ProgressButton* saveButton() const { return m_save; }

    QCoro::Task<> save();

private:
    QWidget* buildClasses(const QList<SchoolClass>& classes);
    void residenceChanged(const QString& residence);

    ScreenContext m_context;
    std::optional<QString> m_classId;
    std::unique_ptr<FormFields<Texts>> m_fields;
    AsyncBody* m_classes = nullptr;
    QPointer<ChipGroup> m_classChips;
    ProgressButton* m_save = nullptr;
    FormSave* m_saving = nullptr;
    // Kept while the sheet is open, so that pressing again after a failure (or a send that got no answer
    // and may have arrived) makes one account and one child: the accounts made, by e-mail, and the child's
    // id.
    std::shared_ptr<QHash<QString, QString>> m_accounts = std::make_shared<QHash<QString, QString>>();
    QString m_childId;
};
