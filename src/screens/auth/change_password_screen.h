#pragma once

// The voluntary password change ("/change_password"), pushed by the settings page; it closes itself
// after a successful change.

#include "widgets/screen_context.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class FormSave;
class PasswordChangeForm;

class ChangePasswordScreen : public QWidget {
    Q_OBJECT

public:
    explicit ChangePasswordScreen(const ScreenContext& context, QWidget* parent = nullptr);

    PasswordChangeForm* form() const { return m_form; }
    bool isLoading() const;

    QCoro::Task<> updatePassword();

private:
    ScreenContext m_context;
    PasswordChangeForm* m_form = nullptr;
    FormSave* m_save = nullptr;
};
