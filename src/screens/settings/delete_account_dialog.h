#pragma once

// The content of the account-deletion dialog: a warning, a field where the person types ELIMINA, and
// "Annulla" / "Elimina definitivamente". The confirm button works only once the word is typed (capitals,
// blanks around it allowed) and no deletion runs; while one runs both buttons are off and the confirm
// button spins. The page that opens the dialog decides what follows a success or a failure.

#include <QCoroTask>
#include <QWidget>
#include <functional>

class FormSave;
class ProgressButton;
class QLineEdit;
class QPushButton;

class DeleteAccountDialog : public QWidget {
    Q_OBJECT

public:
    // Deletes the account; throws on failure.
    using DeleteAction = std::function<QCoro::Task<>()>;

    explicit DeleteAccountDialog(DeleteAction deleteAccount, QWidget* parent = nullptr);

    // The typed text, blanks around it removed, is exactly "ELIMINA".
    static bool isConfirmation(const QString& typed);

    QLineEdit* confirmationEdit() const { return m_edit; }
    QPushButton* cancelButton() const { return m_cancel; }
    ProgressButton* confirmButton() const { return m_confirm; }
    bool isDeleting() const;

    // Runs the deletion when the confirm button would accept a press; otherwise does nothing.
    QCoro::Task<> confirm();

Q_SIGNALS:
    // A failure is shown through ErrorHandler; the dialog is then ready for another attempt.
    void deleted();

private:
    void updateButtons();

    DeleteAction m_deleteAccount;
    QLineEdit* m_edit = nullptr;
    QPushButton* m_cancel = nullptr;
    ProgressButton* m_confirm = nullptr;
    FormSave* m_save = nullptr;
};
