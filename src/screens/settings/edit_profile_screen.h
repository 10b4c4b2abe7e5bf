#pragma once

// The signed-in person's own personal data ("I Miei Dati"): name, gender, relation to the child (parents
// and delegates only), telephone, address, tax code and identity document. It works on the first profile it
// finds (waiting while there is none); later reloads of the profile leave the form as typed. A save writes
// every field back (trimmed), reloads the profile for every page that shows it and closes the page. E-mail,
// role and billing data are not edited here.

#include "models/app_user.h"
#include "services/data/changed_columns_write.h"
#include "widgets/screen_context.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

class AsyncBody;
class FormSave;
template <typename Record> class FormFields;
class PageBar;
class ProgressButton;
class QComboBox;
class QLabel;
class TextField;

class EditProfileScreen : public QWidget {
    Q_OBJECT

public:
    // What the text fields edit, as typed.
    struct PersonalData {
        QString firstName;
        QString lastName;
        QString relation;
        QString phone;
        QString address;
        QString fiscalCode;
        QString documentId;
        static PersonalData from(const AppUser& profile);
    };

    explicit EditProfileScreen(const ScreenContext& context, QWidget* parent = nullptr);
    ~EditProfileScreen() override;

    // The stored gender when it is exactly "M", "F" or "Altro"; none for anything else.
    static std::optional<QString> knownGender(const std::optional<QString>& stored);

    // Validates, then writes the form to the loaded profile's row.
    QCoro::Task<> saveProfile();

    const std::optional<AppUser>& loadedProfile() const { return m_loaded; }
    bool isSaving() const;
    std::optional<QString> selectedGender() const { return m_gender; }
    QLabel* titleLabel() const;

    // The form's fields, once a profile is loaded.

    TextField* firstNameField() const { return m_firstName; }
    TextField* lastNameField() const { return m_lastName; }
    TextField* relationField() const { return m_relation; }
    TextField* phoneField() const { return m_phone; }
    TextField* addressField() const { return m_address; }
    TextField* fiscalCodeField() const { return m_fiscalCode; }
    TextField* documentIdField() const { return m_documentId; }
    QComboBox* genderComboBox() const { return m_genderBox; }
    ProgressButton* saveButton() const { return m_save; }

private:
    QWidget* buildForm(const AppUser& loaded);

    ScreenContext m_context;
    PageBar* m_bar = nullptr;
    AsyncBody* m_body = nullptr;
    FormSave* m_saving = nullptr;
    QPointer<QWidget> m_form;
    std::unique_ptr<FormFields<PersonalData>> m_fields;
    TextField* m_firstName = nullptr;
    TextField* m_lastName = nullptr;
    TextField* m_phone = nullptr;
    TextField* m_address = nullptr;
    TextField* m_fiscalCode = nullptr;
    TextField* m_documentId = nullptr;
    TextField* m_relation = nullptr;
    QComboBox* m_genderBox = nullptr;
    ProgressButton* m_save = nullptr;
    std::optional<QString> m_gender;
    std::optional<AppUser> m_loaded;
    OpenedColumns m_opened;
};
