#pragma once

// The administrator's question before giving an account a temporary password: the password typed, or
// nothing on "Annulla" or a dismissal. "Resetta" does nothing while the field is empty; the text is
// returned as typed (spaces too): the key holder decides what a password may be.

#include <QCoroTask>
#include <QString>
#include <QWidget>
#include <optional>

class TextField;

class ResetPasswordDialog : public QWidget {
    Q_OBJECT

public:
    explicit ResetPasswordDialog(const QString& fullName, QWidget* parent = nullptr);

    TextField* passwordField() const { return m_password; }

    static QCoro::Task<std::optional<QString>> ask(QWidget* context, QString fullName);

Q_SIGNALS:
    void answered(const QString& password);
    void cancelled();

private:
    TextField* m_password = nullptr;
};
