#pragma once

// The sheet in which the administrator creates an educator account (names, e-mail, gender, telephone,
// temporary password, classes) or edits one (names, e-mail, classes). The e-mail field takes the local
// part; the school's account domain is shown after it and appended when the typed text has no "@". At
// least one class must be chosen. An edit sends only what changed since the sheet opened: the names,
// guarded by their opening values; the classes ticked and unticked, link by link (a class another
// administrator gave meanwhile stays); then the e-mail, once the rest has landed. A save reloads the staff
// and closes the sheet; a failed one is reported and leaves the sheet open with everything typed. A save goes
// on when the sheet is closed while it runs.

#include "models/educator_profile.h"
#include "models/school_class.h"
#include "screens/admin/email_refusal.h"
#include "services/data/changed_columns_write.h"
#include "widgets/app_ui.h"
#include "widgets/form_fields.h"
#include "widgets/screen_context.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

class AsyncBody;
class ChipGroup;
class FormSave;
class IconComboBox;
class ProgressButton;
class QLabel;

class AddEducatorDialog : public QWidget {
    Q_OBJECT

public:
    // The sheet reloads the staff itself: its result is never used.
    using Result = bool;
    static BottomSheetOptions sheetOptions() {
        return {.backgroundColor = Qt::transparent, .isScrollControlled = true, .topRadius = 30};
    }

    // What the text fields hold.
    struct Typed {
        QString name;
        QString email;
        QString phone;
        QString password;
    };

    AddEducatorDialog(const ScreenContext& context, std::optional<EducatorProfile> educatorToEdit,
                      QWidget* parent = nullptr);
    ~AddEducatorDialog() override;

    bool isEditing() const { return m_educator.has_value(); }
    TextField* field(const QString& key) const { return m_fields->field(key); }
    IconComboBox* genderBox() const { return m_gender; }
    QLabel* genderError() const { return m_genderError; }
    ChipGroup* classChips() const { return m_chips; }
    ProgressButton* saveButton() const { return m_save; }
    // The chosen classes: the stored ones first, then those tapped here, in tapping order.
    const QList<SchoolClass>& selectedClasses() const { return m_selected; }

    QCoro::Task<> save();

private:
    QWidget* buildChips(const QList<SchoolClass>& classes);
    void toggle(const SchoolClass& schoolClass, bool selected);

    ScreenContext m_context;
    std::optional<EducatorProfile> m_educator;
    QString m_domain;
    std::unique_ptr<FormFields<Typed>> m_fields;
    IconComboBox* m_gender = nullptr;
    QLabel* m_genderError = nullptr;
    AsyncBody* m_classes = nullptr;
    ChipGroup* m_chips = nullptr;
    ProgressButton* m_save = nullptr;
    FormSave* m_saving = nullptr;
    QList<SchoolClass> m_selected;
    OpenedColumns m_openedNames;
    // The account a failed save made, once made.
    std::optional<EducatorProfile> m_created;
    // The e-mail the last save could not change after writing the names and classes.
    EmailRefusal::Shared m_emailRefusal = EmailRefusal::none();
};
