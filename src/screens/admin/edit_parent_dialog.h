#pragma once

// The administrator's editor of a parent's or delegate's data, opened as a sheet from the families page.
// The sign-in e-mail changes only when the trimmed text differs from the stored one (letter case
// counts), and only once the guarded profile write has landed: a conflict changes nothing. Every other
// text is written trimmed, an emptied one as "". The gender is written only when one is chosen: a stored
// value the list does not know stays as it is. An account deleted meanwhile closes the editor once, with
// what was typed on the clipboard.

#include "models/app_user.h"
#include "screens/admin/email_refusal.h"
#include "services/data/changed_columns_write.h"
#include "widgets/app_ui.h"
#include "widgets/screen_context.h"

#include <QCoroTask>
#include <QWidget>
#include <exception>
#include <memory>

class FormSave;
class ProgressButton;
class QComboBox;
class TextField;
template <typename Record> class FormFields;

class EditParentDialog : public QWidget {
    Q_OBJECT

public:
    using Result = bool;
    static BottomSheetOptions sheetOptions() { return {.isScrollControlled = true}; }

    EditParentDialog(const ScreenContext& context, const AppUser& account, QWidget* parent = nullptr);
    ~EditParentDialog() override;

    struct Texts {
        QString firstName;
        QString lastName;
        QString email;
        QString relation;
        QString phone;
        QString address;
        QString fiscalCode;
        QString documentId;
    };

    TextField* field(const QString& key) const;
    QComboBox* genderPicker() const { return m_gender; }
    ProgressButton* saveButton() const { return m_save; }

    QCoro::Task<> save();

private:
    ScreenContext m_context;
    AppUser m_account;
    OpenedColumns m_opened;
    std::unique_ptr<FormFields<Texts>> m_fields;
    QComboBox* m_gender = nullptr;
    ProgressButton* m_save = nullptr;
    FormSave* m_saving = nullptr;
    // The e-mail the last save could not change after writing the profile.
    EmailRefusal::Shared m_emailRefusal = EmailRefusal::none();
};
