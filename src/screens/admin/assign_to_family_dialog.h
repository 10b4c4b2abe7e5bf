#pragma once

// Links a parent or delegate account to chosen children: the account's id is added to each child's
// guardians, so it sees them. Children are shown by family (children sharing a parent id); a family that
// already names the account is shown ticked and locked. Writes one child after another; the first
// refusal stops and is shown, the dialog keeping its selection.

#include "models/app_user.h"
#include "models/child_profile.h"
#include "widgets/screen_context.h"
#include "widgets/searchable_list_fwd.h"

#include <QCoroTask>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class AsyncBody;
class FormSave;
class ProgressButton;
class QCheckBox;

class AssignToFamilyDialog : public QWidget {
    Q_OBJECT

public:
    AssignToFamilyDialog(const ScreenContext& context, const AppUser& account, QWidget* parent = nullptr);

    ProgressButton* confirmButton() const { return m_confirm; }
    QStringList selection() const { return m_selected; }

    QCoro::Task<> confirm();

    // Opens the dialog over the window of `context`; true once the account was linked.
    static QCoro::Task<bool> open(QWidget* context, ScreenContext screen, AppUser account);

Q_SIGNALS:
    void done();
    void cancelled();

private:
    // The children sharing a parent id.
    struct Family {
        QString parentId;
        QList<ChildProfile> children;
        bool operator==(const Family&) const = default;
    };

    QWidget* build(const QList<ChildProfile>& children, QWidget* shown);
    QWidget* familyCard(const Family& family);
    void updateConfirm();

    ScreenContext m_context;
    AppUser m_account;
    QStringList m_selected; // in the order ticked
    FormSave* m_save = nullptr;
    AsyncBody* m_list = nullptr;
    QPointer<SearchableList<Family>> m_families; // kept across reloads
    ProgressButton* m_confirm = nullptr;
};
