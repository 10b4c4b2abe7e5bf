#pragma once

// The administrator's accounts waiting for approval ("/admin/approvals", "Approvazioni in Sospeso"), in
// the order the provider gives: families who registered themselves, and second parents and delegates a
// parent added. "Approva" approves at once; "Rifiuta" asks first, then removes the account. The card
// stays until a write has succeeded.

#include "models/app_user.h"
#include "widgets/screen_context.h"
#include "widgets/searchable_list.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

class AsyncBody;
class PremiumCard;

class AdminApprovalsScreen : public QWidget {
    Q_OBJECT

public:
    explicit AdminApprovalsScreen(const ScreenContext& context, QWidget* parent = nullptr);

    // "(relation)", or nothing without a relation.
    static QString relationText(const std::optional<QString>& relation);

    AsyncBody* body() const { return m_body; }
    // The card of the waiting account with that id, if listed.
    PremiumCard* cardOf(const QString& userId) const;

    QCoro::Task<> approve(AppUser user);
    QCoro::Task<> confirmReject(AppUser user);

private:
    struct RoleLook {
        char32_t icon;
        QString label;
    };
    // The avatar icon and the label of a role ("Utente" for an administrator or an unknown role).
    static RoleLook roleLook(UserRole role);

    QWidget* buildList(const QList<AppUser>& users, QWidget* shown);
    PremiumCard* userCard(const AppUser& user, QWidget* parent);

    ScreenContext m_context;
    AsyncBody* m_body = nullptr;
    QPointer<SearchableList<AppUser>> m_list; // kept across reloads
};
