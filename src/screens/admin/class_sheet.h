#pragma once

// The sheet that makes a class ("Nuova Classe") or edits one ("Modifica Classe"): its name, colour and
// icon. A new class gets the id "class_<ms>" (made when the sheet opens, so a save pressed again after
// "non risponde" is the same class, stored once) and the signed-in school; an edit keeps id and school. The
// save button is disabled while the write runs, so a double click makes one class. A refused write is
// shown and the sheet stays open with its input.

#include "models/school_class.h"
#include "services/data/changed_columns_write.h"
#include "widgets/app_ui.h"
#include "widgets/screen_context.h"

#include <QCoroTask>
#include <QWidget>
#include <optional>

class ClassAppearancePicker;
class FormSave;
class ProgressButton;
class TextField;

class ClassSheet : public QWidget {
    Q_OBJECT

public:
    // True once the class is written.
    using Result = bool;
    static BottomSheetOptions sheetOptions() { return {.isScrollControlled = true}; }

    // Without a class: a new one, cyan with a star. With one: that class's edit.
    explicit ClassSheet(const ScreenContext& context, std::optional<SchoolClass> editing = std::nullopt,
                        QWidget* parent = nullptr);

    TextField* nameField() const { return m_name; }
    ClassAppearancePicker* picker() const { return m_picker; }
    ProgressButton* saveButton() const { return m_save; }

    QCoro::Task<> save();

private:
    void showAppearance();

    ScreenContext m_context;
    std::optional<SchoolClass> m_editing;
    // The class as the sheet opened with it, kept while it is open (moved on by a conflict).
    OpenedColumns m_opened;
    QString m_newId;
    TextField* m_name = nullptr;
    ClassAppearancePicker* m_picker = nullptr;
    ProgressButton* m_save = nullptr;
    FormSave* m_saving = nullptr;
};
