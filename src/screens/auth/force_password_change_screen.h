#pragma once

// The forced password change ("/force_password_change"), for an account whose profile requires it. No
// way back: after the change it clears the profile's flag, reads the profile again and restarts the
// start-up decision at "/splash".
//
// Once the new password is saved, a failure of clearing the flag does not throw the change away: the page
// says that the password was already changed, locks the fields, and the button then retries only the
// clearing (signing in again with the old password would fail now).

#include "widgets/screen_context.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class FormSave;
class PasswordChangeForm;
class Notice;

class ForcePasswordChangeScreen : public QWidget {
    Q_OBJECT

public:
    explicit ForcePasswordChangeScreen(const ScreenContext& context, QWidget* parent = nullptr);

    PasswordChangeForm* form() const { return m_form; }
    bool isLoading() const;
    // The new password is saved but the flag is not cleared yet.
    bool isAwaitingFlagClearing() const { return !m_changedUserId.isEmpty(); }

    QCoro::Task<> updatePassword();

private:
    ScreenContext m_context;
    PasswordChangeForm* m_form = nullptr;
    Notice* m_alreadyChanged = nullptr;
    FormSave* m_save = nullptr;
    QString m_changedUserId;
};
