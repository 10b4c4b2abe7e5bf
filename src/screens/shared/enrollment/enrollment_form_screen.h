#pragma once

// A child's record, new or edited: photo, names, gender, birth date, fiscal code, allergies and notes.
// Three ways in: a parent enrols a child of their own (the route), the administrator enrols one for the
// parent chosen in "Genitore Principale *", and a family edits a child (the family page's pencil). Gender
// and birth date must be chosen; blank notes are stored as "Nessuna". A new child starts with the
// guardians of the parent's first child (second parent and delegates included), else the parent alone.
// An edit writes the child's own information only: class, parent and guardians stay as the school keeps
// them. A picked photo is uploaded at the save; the form closes once the record is written.

#include "models/app_user.h"
#include "models/child_profile.h"
#include "services/data/changed_columns_write.h"
#include "widgets/screen_context.h"

#include <QComboBox>
#include <QCoroTask>
#include <QDate>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

class AsyncBody;
class BirthDateButton;
class FormSave;
template <typename Record> class FormFields;
class ImagePicker;
class PageBar;
class ProgressButton;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TextField;

class EnrollmentFormScreen : public QWidget {
    Q_OBJECT

public:
    // The form's values, texts as typed.
    struct Texts {
        QString firstName;
        QString lastName;
        QString fiscalCode;
        std::optional<QString> gender;
        std::optional<QDate> birthDate;
        QString notes;
    };

    EnrollmentFormScreen(const ScreenContext& context, std::optional<ChildProfile> childToEdit = std::nullopt,
                         bool isAdminMode = false, QWidget* parent = nullptr);
    ~EnrollmentFormScreen() override;

    // The form as a plain page over the current one, editing `child`; done once the form is closed.
    static QCoro::Task<> pushForEdit(ScreenContext context, ChildProfile child);
    // The form as a plain page over the current one, for a new child of a parent the administrator
    // chooses; done once the form is closed.
    static QCoro::Task<> pushForAdmin(ScreenContext context);

    const std::optional<ChildProfile>& childToEdit() const { return m_child; }
    bool isAdminMode() const { return m_adminMode; }

    // Validates, then uploads the picked photo and writes the child.
    QCoro::Task<> submit();

    QLabel* titleLabel() const;
    TextField* field(const QString& key) const;
    QPlainTextEdit* notesEdit() const;
    QComboBox* genderComboBox() const;
    QLabel* genderError() const;
    BirthDateButton* birthDateButton() const;
    QLabel* birthDateError() const;
    ImagePicker* photoPicker() const { return m_photo; }
    QPushButton* removePhotoButton() const { return m_removePhoto; }
    // Administrator mode for a new child, once the parents are loaded; null otherwise.
    QComboBox* parentPicker() const { return m_parentPicker; }
    std::optional<QString> selectedParentId() const { return m_parentId; }
    ProgressButton* saveButton() const { return m_save; }
    bool isSaving() const;

private:
    QWidget* buildParentSelector();
    QWidget* buildParentPicker(const QList<AppUser>& accounts);
    void fillFrom(const ChildProfile& child);

    ScreenContext m_context;
    std::optional<ChildProfile> m_child;
    OpenedColumns m_opened;
    bool m_adminMode = false;
    std::optional<QString> m_parentId;
    // Made when the form opens and kept while it is open: a save pressed again after one that got no
    // answer (and may have arrived) stores one child and one photo.
    QString m_newChildId;
    QString m_photoName;

    PageBar* m_bar = nullptr;
    FormSave* m_saving = nullptr;
    std::unique_ptr<FormFields<Texts>> m_fields;
    AsyncBody* m_parents = nullptr;
    QPointer<QComboBox> m_parentPicker;
    ImagePicker* m_photo = nullptr;
    QPushButton* m_removePhoto = nullptr;
    ProgressButton* m_save = nullptr;
};
