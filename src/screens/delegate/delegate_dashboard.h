#pragma once

// The delegate's one page ("/delegate"): a waiting page until the administration approves the account,
// then the children entrusted to the delegate, the scanner for entries and exits, and what a delegate may
// do. It only reads. "Esci" and "Torna al Login" sign out, then show the login page.

#include "models/app_user.h"
#include "models/child_profile.h"
#include "widgets/screen_context.h"
#include "widgets/searchable_list.h"

#include <QPointer>
#include <QWidget>
#include <optional>

class AsyncBody;
class CollapsingHeader;
class QLabel;

class DelegateDashboard : public QWidget {
    Q_OBJECT

public:
    explicit DelegateDashboard(const ScreenContext& context, QWidget* parent = nullptr);
    ~DelegateDashboard() override;

    // The first letters of the first and the last name, in capitals; "?" when both are blank.
    static QString initials(const AppUser& profile);

    AsyncBody* body() const { return m_body; }

private:
    QWidget* build(const std::optional<AppUser>& profile);
    QWidget* buildPendingApproval();
    QWidget* buildHome(const QList<ChildProfile>& children, QWidget* shown);
    void setUpHeader(const AppUser& profile);
    void signOut();

    ScreenContext m_context;
    CollapsingHeader* m_header = nullptr; // shown with the home only
    QLabel* m_initials = nullptr;
    AsyncBody* m_body = nullptr;
    QPointer<SearchableList<ChildProfile>> m_children; // kept across reloads
};
