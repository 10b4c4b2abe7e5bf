#pragma once

// "Nota Armadietto Multipla": one message to the parents of every ticked child. "ANNULLA" closes it
// without one; "SALVA" closes it with the trimmed text, and does nothing while the text is blank.

#include <QString>
#include <QWidget>

class QPlainTextEdit;
class QPushButton;

class ClassLockerNoteDialog : public QWidget {
    Q_OBJECT

public:
    explicit ClassLockerNoteDialog(QWidget* parent = nullptr);

    QPlainTextEdit* textEdit() const { return m_text; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    QPlainTextEdit* m_text = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_cancel = nullptr;
};
