#pragma once

// The administrator's editor of one enrolled child, opened as a sheet (from the children register and
// from the families page): the responsible parent among the approved ones, names, birth date, notes,
// class and the therapy flag. It writes the whole child back, every column it does not show unchanged,
// then reloads the children and closes with "Bambino aggiornato con successo!". The save button is
// disabled while the write runs; a refused write is shown and the sheet keeps its input.

#include "models/app_user.h"
#include "models/child_profile.h"
#include "models/school_class.h"
#include "services/data/changed_columns_write.h"
#include "services/rules/child_edit.h"
#include "widgets/app_ui.h"
#include "widgets/chip_group.h"
#include "widgets/screen_context.h"

#include <QComboBox>
#include <QCoroTask>
#include <QDate>
#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

class AsyncBody;
class FormSave;
class ParentPicker;
class ProgressButton;
class QPlainTextEdit;
class QPushButton;
class TextField;
class ToggleSwitch;
template <typename Record> class FormFields;

class EditChildDialog : public QWidget {
    Q_OBJECT

public:
    // True once the child is written.
    using Result = bool;
    static BottomSheetOptions sheetOptions() { return {.isScrollControlled = true, .heightFactor = 0.9}; }

    EditChildDialog(const ScreenContext& context, const ChildProfile& child, QWidget* parent = nullptr);
    ~EditChildDialog() override;

    // What the form edits.
    struct Texts {
        QString firstName;
        QString lastName;
        QString notes;
        QDate birthDate;
        bool requiresTherapy = false;
    };

    // The name fields (a text's TextField).
    TextField* field(const QString& key) const;
    // "Allergie o Note Mediche (Opz.)": two lines.
    QPlainTextEdit* notesEdit() const;
    // Null unless approved parents are offered.
    QComboBox* parentPicker() const;
    QLabel* parentError() const;
    ChipGroup* classChips() const { return m_classChips; }
    ToggleSwitch* therapySwitch() const;
    QPushButton* changeDateButton() const;
    QLabel* birthDateLabel() const;
    ProgressButton* saveButton() const { return m_save; }
    std::optional<QString> selectedParentId() const { return m_parentId; }

    QCoro::Task<> save();

private:
    QWidget* buildParents(const QList<AppUser>& parents, QWidget* shown);
    QWidget* buildClasses(const QList<SchoolClass>& classes);

    ScreenContext m_context;
    ChildProfile m_child;
    OpenedColumns m_opened;
    std::optional<QString> m_parentId;
    bool m_birthDatePicked = false;
    childEdit::ClassChoice m_classChoice;

    std::unique_ptr<FormFields<Texts>> m_fields;
    QPointer<ParentPicker> m_parentPicker;
    QPointer<ChipGroup> m_classChips;
    AsyncBody* m_parents = nullptr;
    AsyncBody* m_classes = nullptr;
    ProgressButton* m_save = nullptr;
    FormSave* m_saving = nullptr;
};
