#pragma once

// The administrator's question before giving an account a new temporary password: a title, a sentence
// naming the person, a hidden field for the new password, "Annulla" and the confirm button. The confirm
// button does nothing while the field is empty. The staff and the families pages ask it with their own
// texts:
//
//   const std::optional<QString> password = co_await ResetPasswordDialog::ask(this,
//       {.text = u"Stai per resettare la password di "_s + name + u". …"_s});
//   if (!self || !password) co_return;

#include <QCoroTask>
#include <QString>
#include <QWidget>
#include <optional>

class QPushButton;
class TextField;

struct ResetPasswordTexts {
    QString title = QStringLiteral("Resetta Password");
    QString text;
    QString fieldLabel = QStringLiteral("Nuova Password Temporanea");
    QString confirmLabel = QStringLiteral("Resetta");
};

class ResetPasswordDialog : public QWidget {
    Q_OBJECT

public:
    explicit ResetPasswordDialog(const ResetPasswordTexts& texts, QWidget* parent = nullptr);

    // The password exactly as typed (not trimmed) when confirmed; none on "Annulla", Escape or a tap
    // beside the dialog.
    static QCoro::Task<std::optional<QString>> ask(QWidget* context, ResetPasswordTexts texts);

    TextField* passwordField() const { return m_password; }
    QPushButton* confirmButton() const { return m_confirm; }
    QPushButton* cancelButton() const { return m_cancel; }

Q_SIGNALS:
    void confirmed(const QString& password);
    void cancelled();

private:
    TextField* m_password = nullptr;
    QPushButton* m_confirm = nullptr;
    QPushButton* m_cancel = nullptr;
};
