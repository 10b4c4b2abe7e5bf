#pragma once

// The flow and the form shared by the forced and the voluntary password change: confirm the current
// password by signing in again with it, then set the new one. The three fields are validated together
// on submit; no field is trimmed.

#include <QCoroTask>
#include <QString>
#include <QWidget>
#include <exception>
#include <functional>

enum class SnackbarKind;

class ProgressButton;
class QLabel;
class TextField;

namespace PasswordChange {

// Logs a failed change and shows its sentence on `page` as a snackbar of `kind`: "La password attuale non
// è corretta." when its text names invalid login credentials, the no-connection message when no answer
// arrived, else what ErrorHandler says for that text.
void showFailure(QWidget* page, std::exception_ptr failure, SnackbarKind kind);

} // namespace PasswordChange

class PasswordChangeForm : public QWidget {
    Q_OBJECT

public:
    // `currentLabel` and `shortPasswordMessage` differ between the two pages.
    PasswordChangeForm(const QString& currentLabel, const QString& shortPasswordMessage,
                       QWidget* parent = nullptr);

    // Runs all three rules; each failing field shows its message under it.
    bool validate();
    QString currentPassword() const;
    QString newPassword() const;
    void setFieldsReadOnly(bool readOnly);

    TextField* currentField() const { return m_current; }
    TextField* newField() const { return m_new; }
    TextField* confirmField() const { return m_confirm; }
    ProgressButton* submitButton() const { return m_submit; }

private:
    TextField* m_current;
    TextField* m_new;
    TextField* m_confirm;
    ProgressButton* m_submit;
};
