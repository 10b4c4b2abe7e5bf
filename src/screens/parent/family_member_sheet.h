#pragma once

// The sheet in which a parent asks for another adult of their family: a pick-up delegate or a second
// parent. The account is made unapproved and linked to every child of the family; the sheet closes with
// the first name as typed, for the page's message. A refused request is shown and the sheet keeps what
// was typed. The delegate form's texts live in a draft the page keeps, so closing and reopening the sheet
// keeps them; only a successful request clears it. The second parent's form starts empty each time.

#include "models/child_profile.h"
#include "widgets/app_ui.h"
#include "widgets/screen_context.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>
#include <memory>

class FormSave;
class IconComboBox;
class ProgressButton;
class QLabel;
class TextField;
template <typename Record> class FormFields;

// What the form holds.
struct FamilyMemberTexts {
    QString firstName;
    QString lastName;
    QString email;
    QString password;
    QString phone;
    QString documentId;
    QString fiscalCode; // the second parent's only
    QString relation;

    bool operator==(const FamilyMemberTexts&) const = default;
};

class FamilyMemberSheet : public QWidget {
    Q_OBJECT

public:
    enum class Kind { delegate, secondParent };
    using Result = QString;
    static BottomSheetOptions sheetOptions() { return {.isScrollControlled = true}; }

    // The delegate form's empty draft: its relation is the first one offered.
    static FamilyMemberTexts emptyDelegateDraft();

    // `family`: the children the new adult is linked to. `draft` (delegate only) is read when the sheet
    // opens and follows every change.
    FamilyMemberSheet(const ScreenContext& context, Kind kind, QList<ChildProfile> family,
                      std::shared_ptr<FamilyMemberTexts> draft = nullptr, QWidget* parent = nullptr);
    ~FamilyMemberSheet() override;

    Kind kind() const { return m_kind; }
    TextField* field(const QString& key) const;
    IconComboBox* relationPicker() const { return m_relation; }
    // Null for a delegate.
    IconComboBox* genderPicker() const { return m_gender; }
    QLabel* genderError() const { return m_genderError; }
    ProgressButton* sendButton() const { return m_send; }

    FamilyMemberTexts texts() const;
    QCoro::Task<> send();

private:
    void keepDraft();

    ScreenContext m_context;
    Kind m_kind;
    QList<ChildProfile> m_family;
    std::shared_ptr<FamilyMemberTexts> m_draft;
    std::unique_ptr<FormFields<FamilyMemberTexts>> m_fields;
    IconComboBox* m_relation = nullptr;
    IconComboBox* m_gender = nullptr;
    QLabel* m_genderError = nullptr;
    ProgressButton* m_send = nullptr;
    FormSave* m_saving = nullptr;
};
