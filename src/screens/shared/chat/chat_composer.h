#pragma once

// The message composer at the bottom of a writable chat room: a rounded, growing multi-line field and a
// round orange send button. Enter (or Return) in the field asks to send as the button does, Shift+Enter
// starts a new line. The button is always enabled; the page decides what a request to send does.

#include <QString>
#include <QWidget>

class QPlainTextEdit;
class QToolButton;

class ChatComposer : public QWidget {
    Q_OBJECT

public:
    static inline const QString hint = QStringLiteral("Scrivi un messaggio...");
    static constexpr int maxVisibleLines = 6; // more lines scroll inside the field

    explicit ChatComposer(QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    // After a send: nothing is left to lose.
    void clear();
    // A text whose send failed is back, unsent: leaving asks again before it is lost. The send may have
    // been stored all the same, so the text keeps the message's id for as long as it reads the same.
    void giveBack(const QString& text, const QString& messageId);
    // The id the text in the field was sent under before, while it reads the same; empty otherwise.
    QString messageId() const;

    QPlainTextEdit* field() const { return m_field; }
    QToolButton* sendButton() const { return m_send; }

Q_SIGNALS:
    void sendRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitHeight();

    QPlainTextEdit* m_field = nullptr;
    QToolButton* m_send = nullptr;
    QString m_givenBack; // trimmed, as it was sent
    QString m_givenBackId;
};
