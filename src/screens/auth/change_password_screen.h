#pragma once

// The voluntary password change ("/change_password"), pushed by the settings page; it closes itself
// after a successful change.

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class PasswordChangeForm;
class Router;
namespace state {
class ProviderContainer;
}

class ChangePasswordScreen : public QWidget {
    Q_OBJECT

public:
    ChangePasswordScreen(state::ProviderContainer& container, Router& router, QWidget* parent = nullptr);

    PasswordChangeForm* form() const { return m_form; }
    bool isLoading() const { return m_loading; }

    QCoro::Task<> updatePassword();

private:
    void setLoading(bool loading);

    state::ProviderContainer& m_container;
    QPointer<Router> m_router;
    PasswordChangeForm* m_form = nullptr;
    bool m_loading = false;
};
