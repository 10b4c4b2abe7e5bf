#pragma once

// A parent's family ("/parent_settings/family"): the children they head or guard, grouped by family, each
// family with its parents and pick-up delegates. From here the parent adds a child, asks for a second
// parent or a delegate (accounts the administrator approves) and takes a delegate off the family's
// children. The delegate form's input lives as long as the page.

#include "models/app_user.h"
#include "models/child_profile.h"
#include "screens/parent/family_member_sheet.h"
#include "services/rules/family_management.h"
#include "widgets/screen_context.h"
#include "widgets/searchable_list.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

class AsyncBody;
class FloatingActionButton;

class FamilyManagementScreen : public QWidget {
    Q_OBJECT

public:
    explicit FamilyManagementScreen(const ScreenContext& context, QWidget* parent = nullptr);

    AsyncBody* body() const { return m_body; }
    FloatingActionButton* addChildButton() const { return m_addChild; }
    const FamilyMemberTexts& delegateDraft() const { return *m_delegateDraft; }

    // `family`: the children of the family the button belongs to.
    QCoro::Task<> addDelegate(QList<ChildProfile> family);
    QCoro::Task<> addSecondParent(QList<ChildProfile> family);
    QCoro::Task<> removeDelegate(QList<ChildProfile> family, AppUser delegate);

private:
    QWidget* build(const std::optional<AppUser>& profile, const QList<ChildProfile>& children,
                   const QList<AppUser>& accounts, QWidget* shown);
    QWidget* familyView(const familyManagement::FamilyGroup& family);
    void editChild(const ChildProfile& child);
    QCoro::Task<> editChildAsStored(QString childId);

    ScreenContext m_context;
    std::shared_ptr<FamilyMemberTexts> m_delegateDraft;
    AsyncBody* m_body = nullptr;
    QPointer<SearchableList<familyManagement::FamilyGroup>> m_list; // kept across reloads
    FloatingActionButton* m_addChild = nullptr;
};
