#pragma once

// The parent's home ("/parent"): for an approved parent a tab per child, each with the child's fee
// warnings, card and tiles, which open the child's canteen, diary, locker and fees sheets or push the
// family's other pages; for a parent still awaiting approval the waiting page. The header offers the
// twelve-step tour (whose last step hands over to the canteen sheet's own), the school feedback form and
// "Esci".
//
// The profile decides the page; the children make the home's tabs (loading, or an error card with its
// retry, until they are read); the fees, tenant ("canteen_enabled"), classes and the unread flag are
// followed beside them, and read as empty (or off) until they have loaded.

#include "models/app_user.h"
#include "models/child_profile.h"
#include "models/school_class.h"
#include "models/school_fee.h"
#include "models/school_tenant.h"
#include "widgets/count_tab_bar.h"
#include "widgets/screen_context.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QStackedWidget>
#include <QWidget>
#include <optional>

class AsyncBody;
class CollapsingHeader;
class ParentChildTab;
class TourHost;

class ParentDashboard : public QWidget {
    Q_OBJECT

public:
    static constexpr int tourHandOverMs = 700;

    explicit ParentDashboard(const ScreenContext& context, QWidget* parent = nullptr);
    ~ParentDashboard() override;

    AsyncBody* body() const { return m_body; }
    CollapsingHeader* header() const { return m_header; }
    // The children's body of the home; null until the home is shown.
    AsyncBody* childrenBody() const { return m_childrenBody; }
    // Null until the children are shown.
    CountTabBar* tabBar() const { return m_tabs; }
    QList<ParentChildTab*> childTabs() const;
    ParentChildTab* currentChildTab() const;
    TourHost* tour() const { return m_tour; }

    // The "Tutorial" action: a new tour over the first child's tiles.
    void startTutorial();

private:
    QWidget* build(const std::optional<AppUser>& profile, QWidget* shown);
    QWidget* buildWaiting();
    QWidget* buildHome();
    CollapsingHeader* buildHeader();
    void renderTabs();
    QWidget* buildChildren(const QList<ChildProfile>& children, QWidget* shown);
    void setFees(const QList<SchoolFee>& fees);
    void setTenant(const std::optional<SchoolTenant>& tenant);
    void setClasses(const QList<SchoolClass>& classes);
    void onTabChanged(int index);
    void onTile(const ChildProfile& child, const QString& id);
    void openChats();
    QCoro::Task<bool> onTargetSpoken(QString targetId);

    ScreenContext m_context;
    CollapsingHeader* m_header = nullptr;
    AsyncBody* m_body = nullptr;
    TourHost* m_tour = nullptr;
    QPointer<QWidget> m_home;
    QPointer<AsyncBody> m_childrenBody;
    QPointer<QWidget> m_childView; // the tab bar over the children's pages, kept across reloads
    QPointer<CountTabBar> m_tabs;
    QPointer<QStackedWidget> m_pages;
    std::optional<AppUser> m_profile;
    QList<ChildProfile> m_children;
    QList<SchoolFee> m_fees;
    QList<SchoolClass> m_classes;
    bool m_canteenEnabled = true;
    bool m_unread = false;
};
