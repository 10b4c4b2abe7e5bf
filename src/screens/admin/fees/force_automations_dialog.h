#pragma once

// The dialog that turns every fee automation of the school into a fee now, due on a day the administrator
// picks. The run reads what it needs afresh when it starts (automations, templates, children, the fees of
// the due month, the school's IBAN), skips the automations whose template or child is gone and the fees a
// child already has for that month, and writes the new fees in one request: all or none. "Annulla" waits
// while a run goes. Run again after a run given up on, the fees that one sent keep their ids and count as
// issued.

#include "widgets/screen_context.h"

#include <QCoroTask>
#include <QDate>
#include <QSet>
#include <QWidget>
#include <optional>

class ListTile;
class ProgressButton;
class QPushButton;

class ForceAutomationsDialog : public QWidget {
    Q_OBJECT

public:
    explicit ForceAutomationsDialog(const ScreenContext& context, QWidget* parent = nullptr);

    // Opens the dialog over the window of `over`; the number of fees issued once a run succeeded.
    static QCoro::Task<std::optional<int>> open(QWidget* over, const ScreenContext& context);

    ListTile* dueTile() const { return m_dueTile; }
    ProgressButton* runButton() const { return m_run; }
    QPushButton* cancelButton() const { return m_cancel; }
    std::optional<QDate> dueDay() const { return m_dueDay; }

    QCoro::Task<> pickDueDay();
    QCoro::Task<> run();

Q_SIGNALS:
    void finished(int issued);
    void cancelled();

private:
    void setRunning(bool running);

    ScreenContext m_context;
    std::optional<QDate> m_dueDay;
    // The moment in the fees' ids, taken at the first run and kept while the dialog is open, and the
    // fees of runs given up on ("non risponde"): run again, they are this run's own, stored once.
    std::optional<qint64> m_firstPress;
    QSet<QString> m_unanswered;
    ListTile* m_dueTile = nullptr;
    ProgressButton* m_run = nullptr;
    QPushButton* m_cancel = nullptr;
};
