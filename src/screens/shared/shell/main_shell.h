#pragma once

// The frame of the administrator's, the educator's and the parent's shell: the current branch's page
// above a bottom bar with "Home" (branch 0) and "Impostazioni" (branch 1) on either side of a notch
// holding a round button with the school's logo. The logo turns once when tapped and then opens a
// sheet with the school's name, address, e-mail and telephone.

#include "models/school_tenant.h"

#include <QPointer>
#include <QWidget>
#include <optional>

class NavigationShell;
class QAbstractButton;
class QVariantAnimation;
namespace state {
class ProviderContainer;
}
namespace mainshell {
class BottomBar;
class NavItem;
class SchoolLogoButton;
} // namespace mainshell

class MainShell : public QWidget {
    Q_OBJECT

public:
    static constexpr int flipDurationMs = 600;
    static constexpr int barHeight = 68;
    static constexpr int logoDiameter = 64;
    // How far the round logo stands above the bar, kept free of page content.
    static constexpr int logoRise = logoDiameter / 2 + 4;

    MainShell(NavigationShell& navigationShell, state::ProviderContainer& container,
              QWidget* parent = nullptr);
    ~MainShell() override;

    NavigationShell& navigationShell() const { return m_shell; }
    // The school row last received (kept while it reloads or after a failed reload).
    std::optional<SchoolTenant> tenant() const { return m_tenant; }

    QAbstractButton* homeTab() const;
    QAbstractButton* settingsTab() const;
    QAbstractButton* logoButton() const;
    bool isFlipping() const;

    // The content of the school information sheet for a school row (name, address, e-mail, telephone,
    // each replaced by its placeholder text only when the key is absent).
    static QWidget* buildSchoolInfoCard(const SchoolTenant& tenant);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void onItemTapped(int index);
    void onLogoTapped();
    void showSchoolInfoModal(const SchoolTenant& tenant);
    void updateTabs();
    void relayout();

    NavigationShell& m_shell;
    state::ProviderContainer& m_container;
    QWidget* m_body = nullptr;
    mainshell::BottomBar* m_bar = nullptr;
    mainshell::NavItem* m_home = nullptr;
    mainshell::NavItem* m_settings = nullptr;
    mainshell::SchoolLogoButton* m_logo = nullptr;
    QVariantAnimation* m_flip = nullptr;
    std::optional<SchoolTenant> m_tenant;
    std::optional<SchoolTenant> m_tenantAtTap;
};
