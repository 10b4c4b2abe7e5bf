#pragma once

// A button whose action is awaited: while it runs the button is disabled and shows a small
// progress circle instead of its text, so a save cannot be submitted twice. Its spoken name is its text,
// also while busy.

#include <QCoroTask>
#include <QPushButton>
#include <functional>

class ProgressCircle;

class ProgressButton : public QPushButton {
    Q_OBJECT

public:
    using Action = std::function<QCoro::Task<>()>;

    explicit ProgressButton(const QString& text, QWidget* parent = nullptr);

    // The action run on click. It should catch and show its own errors; one that escapes is logged.
    void setAction(Action action);
    // Runs the action now (as a click does); completes when the action has finished.
    QCoro::Task<> run();

    bool isBusy() const { return m_busy; }
    // For callers that drive the state themselves.
    void setBusy(bool busy);
    ProgressCircle* progressCircle() const { return m_circle; }

Q_SIGNALS:
    void busyChanged(bool busy);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    Action m_action;
    ProgressCircle* m_circle = nullptr;
    QString m_text;
    bool m_busy = false;
};
