#pragma once

// The sign-in e-mail of a registering parent, checked live against the existing profiles.
//
// Each change (trimmed and lower-cased) is asked about 400 ms after the typing stops, and only the
// answer to the latest question for the text still in the field counts: an answer that arrives after
// the text changed is dropped. While the question is pending a small progress circle sits at the end
// of the field; then a red icon with "Questa email è già in uso!" tells an e-mail in use, a green check
// a free one. A failed check is silent and leaves the e-mail free. On submit the field refuses a blank
// text, a text without "@" and an e-mail marked in use.

#include <QCoroTask>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>

class ProgressCircle;
class TextField;
class UniversalIcon;

class EmailCheckField : public QWidget {
    Q_OBJECT

public:
    static constexpr int debounceMs = 400;
    static inline const QString inUseNotice = QStringLiteral("Questa email è già in uso!");
    static inline const QString inUseMessage = QStringLiteral("Email già in uso");
    static inline const QString invalidMessage = QStringLiteral("Inserisci un'email valida");

    // Answers whether a profile already uses the (normalised) e-mail.
    using Checker = std::function<QCoro::Task<bool>(QString email)>;

    EmailCheckField(const QString& editName, Checker checker, QWidget* parent = nullptr);

    TextField* field() const { return m_field; }
    QString text() const;
    // Trimmed and lower-cased.
    QString email() const;

    bool isChecking() const { return m_checking; }
    // The progress circle and the in-use / free icon at the end of the field.
    ProgressCircle* progressCircle() const { return m_spinner; }
    UniversalIcon* statusIcon() const { return m_status; }
    bool isInUse() const { return m_inUse; }

    // While inactive, changes ask nothing (the second parent's field while its form is hidden).
    // Becoming active checks the text already typed.
    void setActive(bool active);
    // Marks the current e-mail as in use (a check made elsewhere found it taken).
    void markInUse();

    bool validate();

Q_SIGNALS:
    // The backend is being asked about `email` now.
    void checkStarted(const QString& email);
    // The answer to the latest question was applied (or the check failed).
    void checkFinished();
    // What the field shows about the e-mail (checking, in use, free) may have changed.
    void statusChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onTextChanged();
    void startCheck();
    QCoro::Task<> runCheck(QString email, quint64 generation);
    void refresh();

    TextField* m_field;
    ProgressCircle* m_spinner;
    UniversalIcon* m_status;
    QTimer m_debounce;
    Checker m_checker;
    quint64 m_generation = 0;
    bool m_active = true;
    bool m_checking = false;
    bool m_inUse = false;
};
