#pragma once

// The administrator's families ("/admin/parents"). No family is stored: each change of the lists groups
// the children by their parent id and gathers the accounts they name (familyRegister). Three tabs
// (FamilyTabs): the families, the accounts linked to no child, the likely duplicates; one search over
// every name shown. The account
// and child menus and the family deletion act here and reload the lists they changed.

#include "models/app_user.h"
#include "models/child_profile.h"
#include "models/school_class.h"
#include "services/rules/family_register.h"
#include "widgets/screen_context.h"
#include "widgets/tabbed_search.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class FamilyTabs;
class FloatingActionButton;
struct FamilyCardActions;

class AdminParentsScreen : public QWidget {
    Q_OBJECT

public:
    explicit AdminParentsScreen(const ScreenContext& context, QWidget* parent = nullptr);
    ~AdminParentsScreen() override;

    TextField* searchField() const { return m_tabbed.searchField(); }
    CountTabBar* tabBar() const { return m_tabbed.tabBar(); }
    AsyncBody* body() const { return m_tabbed.body(); }
    FloatingActionButton* addButton() const { return m_add; }

    QCoro::Task<> chooseNew();
    QCoro::Task<> addParent();
    QCoro::Task<> approve(AppUser account);
    QCoro::Task<> editAccount(AppUser account);
    QCoro::Task<> resetPassword(AppUser account);
    QCoro::Task<> assignToFamily(AppUser account);
    QCoro::Task<> deleteAccount(AppUser account);
    QCoro::Task<> showFamilyInfo(ChildProfile child);
    QCoro::Task<> editChild(ChildProfile child);
    QCoro::Task<> deleteChild(ChildProfile child);
    // `sheet`: the information sheet holding the card, closed once the family is gone.
    QCoro::Task<> deleteFamily(familyRegister::Family family, QPointer<QWidget> sheet = {});

private:
    // The tabs made once and then given each new pair of lists.
    QWidget* build(const QList<AppUser>& accounts, const QList<ChildProfile>& children, FamilyTabs* shown);
    FamilyTabs* shownTabs() const;
    FamilyCardActions actions(QPointer<QWidget> sheet = {});
    void setClasses(const QList<SchoolClass>& classes);

    ScreenContext m_context;
    TabbedSearch m_tabbed;
    FloatingActionButton* m_add = nullptr;
    QList<SchoolClass> m_classes;
};
