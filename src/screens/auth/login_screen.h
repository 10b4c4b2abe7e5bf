#pragma once

// The sign-in page ("/login"): e-mail and password with remember-me, quick demo access for three roles,
// the way into family registration with its help dialog, and links to the product's web pages.
//
// A sign-in switches demo mode off, signs in, reads the profile and sends the account on as
// AccountLanding says: an account waiting for approval is signed out with a message, a role without a
// workspace stays here with "Ruolo sconosciuto.". Remember-me on stores the e-mail, the password (in the
// credential store) and "auto_login" = true; off removes the first two and stores "auto_login" = false.
// A password filled from the credential store cannot be shown until the field is typed into or cleared.

#include "models/user_role.h"
#include "widgets/screen_context.h"

#include <QCoroTask>
#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <exception>

struct AppUser;
class FormSave;
class LinkButton;
class ProgressButton;
class QCheckBox;
class QPushButton;
class QToolButton;
class TextField;

class LoginScreen : public QWidget {
    Q_OBJECT

public:
    static constexpr int demoDelayMs = 600;

    explicit LoginScreen(const ScreenContext& context, QWidget* parent = nullptr);

    bool isLoading() const;

    // What the buttons run (tests await them).
    QCoro::Task<> handleLogin();
    QCoro::Task<> handleDemoLogin(UserRole role);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildForm();
    QWidget* buildDemoBox();
    QWidget* buildFooter();
    void loadSavedCredentials();
    void lockRevealForStoredPassword();
    void checkAndShowTutorial();
    // The registration help; the focus goes to `returnTo` after it unless it went back where it was.
    QCoro::Task<> showHelp(bool automatically, QWidget* returnTo);
    void saveCredentials(const QString& email, const QString& password);
    // Where the signed-in account goes from here, as AccountLanding says.
    QCoro::Task<> land(const AppUser& profile, QString email, QString password);
    void showRefusal(std::exception_ptr failure);
    void launchUrl(const QUrl& address);
    QUrl webPage(int which) const;

    ScreenContext m_context;
    TextField* m_email = nullptr;
    TextField* m_password = nullptr;
    QCheckBox* m_rememberMe = nullptr;
    ProgressButton* m_loginButton = nullptr;
    FormSave* m_save = nullptr;
};
