#pragma once

// The account page of every role with a workspace shell ("/admin_settings", "/settings",
// "/parent_settings"): who is signed in, the role's own entries (administrator: set-up, school profile,
// calendar; parent: family and billing), personal data, password and notifications for everyone, the three
// legal pages, signing out and deleting the account. It follows the signed-in profile, so it redraws after
// a sign-in, a sign-out, a demo switch or a profile edit; a reload that brings the same profile keeps the
// page as it is (and its scroll position).

#include "models/app_user.h"
#include "screens/settings/delete_account_dialog.h"
#include "widgets/screen_context.h"

#include <QCoroTask>
#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <optional>

class AsyncBody;
class PageBar;
class QLabel;
class QPushButton;
class ListTile;

class SettingsScreen : public QWidget {
    Q_OBJECT

public:
    explicit SettingsScreen(const ScreenContext& context, QWidget* parent = nullptr);

    // Where "Dati Personali" leads from `location`: the edit-profile page of the shell whose settings are
    // shown ("/admin…" and "/parent…" have their own, every other location the educator's).
    static QString editProfilePath(const QString& location);

    QLabel* titleLabel() const;

    // What the page shows, for tests: the entries and section titles in page order (empty unless a
    // profile is shown), one entry by its title, the two buttons at the bottom.
    QList<ListTile*> tiles() const;
    ListTile* tile(const QString& title) const;
    QStringList sectionTitles() const;
    QPushButton* signOutButton() const;
    QPushButton* deleteAccountButton() const;
    // The open deletion dialog's content, if any.
    DeleteAccountDialog* deleteAccountDialog() const { return m_deleteDialog; }

    // Demo mode off, sign-out started, "/login" at once.
    void signOut();
    // Opens the deletion dialog; completes when it closes.
    QCoro::Task<> showDeleteAccountDialog();
    // Opens the notification sheet; completes when it closes.
    QCoro::Task<> showNotificationsSettings();
    // Asks the system to open the page; says so when it could not.
    void openLink(const QUrl& address);

private:
    QWidget* showProfile(const std::optional<AppUser>& user);
    QWidget* buildList(const AppUser& user);
    void openInstallationPage(int which);

    ScreenContext m_context;
    PageBar* m_bar = nullptr;
    AsyncBody* m_body = nullptr;
    std::optional<std::optional<AppUser>> m_shownProfile; // what the shown body was built for
    QPointer<DeleteAccountDialog> m_deleteDialog;
};
