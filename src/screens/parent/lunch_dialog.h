#pragma once

// The two questions of the canteen booking sheet, each a dialog that runs its own write: "Conferma Pasto"
// (with the optional note for the kitchen) and "Annulla Pasto". While the write runs both buttons are off
// and the confirm button turns; a refused write is reported and the dialog stays open for another try; a
// write that went through closes it. "CONFERMA" asks the clock again: once the day's booking deadline has
// passed while the dialog was open, nothing is written, the dialog closes and says why.

#include "models/booking_deadline.h"

#include <QCoroTask>
#include <QDate>
#include <QString>
#include <QWidget>
#include <functional>

class FormSave;
class ProgressButton;
class QPlainTextEdit;
class QPushButton;

class LunchDialog : public QWidget {
    Q_OBJECT

public:
    enum class Kind { book, cancel };
    // The write: given the note as typed (empty for a cancellation); its error is the dialog's to show.
    using Action = std::function<QCoro::Task<>(QString notes)>;

    LunchDialog(Kind kind, QDate day, const BookingDeadline& deadline, Action action,
                QWidget* parent = nullptr);

    // Opens the dialog over the window of `context` for the lunch of `day`; true once its write went
    // through.
    static QCoro::Task<bool> ask(QWidget* context, Kind kind, QDate day, BookingDeadline deadline,
                                 Action action);

    // Shown when the day's deadline passed before "CONFERMA".
    static QString deadlinePassedText(const BookingDeadline& deadline);

    Kind kind() const { return m_kind; }
    // Null for a cancellation.
    QPlainTextEdit* notesEdit() const { return m_notes; }
    QPushButton* keepButton() const { return m_keep; }
    ProgressButton* confirmButton() const { return m_confirm; }
    bool isBusy() const;

    QCoro::Task<> confirm();

private:
    Kind m_kind;
    QDate m_day;
    BookingDeadline m_deadline;
    Action m_action;
    QPlainTextEdit* m_notes = nullptr;
    QPushButton* m_keep = nullptr;
    ProgressButton* m_confirm = nullptr;
    FormSave* m_save = nullptr;
};
