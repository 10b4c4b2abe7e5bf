#pragma once

// "Impostazioni Mensa": the daily time after which parents can no longer book or cancel today's lunch.
// The orange button shows the chosen time and opens the time picker on it; "Salva" writes the time shown
// through the page's save and closes once it is written: a refusal (a conflict with another administrator's
// change) is shown over the dialog, which stays open so that the time can be checked and saved again.
// "Annulla" closes it without writing.

#include "models/booking_deadline.h"
#include "screens/admin/booking_deadline_button.h"

#include <QCoroTask>
#include <QTime>
#include <QWidget>
#include <functional>

class FormSave;
class QPushButton;

class CanteenSettingsDialog : public QWidget {
    Q_OBJECT

public:
    // Writes the time chosen; throws what the person should read when it was not written.
    using Save = std::function<QCoro::Task<>(QTime)>;

    CanteenSettingsDialog(const BookingDeadline& stored, Save save, QWidget* parent = nullptr);

    // Whether a time was written ("Salva" and the write answered); false on "Annulla".
    static QCoro::Task<bool> ask(QWidget* page, BookingDeadline stored, Save save);

    QTime chosen() const;
    BookingDeadlineButton* timeButton() const { return m_time; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    QCoro::Task<> saveChosen();

    Save m_write;
    FormSave* m_saving = nullptr;
    BookingDeadlineButton* m_time = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_cancel = nullptr;
};
