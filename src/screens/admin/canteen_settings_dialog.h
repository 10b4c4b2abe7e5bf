#pragma once

// "Impostazioni Mensa": the daily time after which parents can no longer book or cancel today's lunch.
// The orange button shows the chosen time and opens the time picker on it; "Salva" closes the dialog with
// the time shown (the page writes it), "Annulla" closes it without.

#include "models/booking_deadline.h"
#include "screens/admin/booking_deadline_button.h"

#include <QCoroTask>
#include <QTime>
#include <QWidget>
#include <optional>

class QPushButton;

class CanteenSettingsDialog : public QWidget {
    Q_OBJECT

public:
    explicit CanteenSettingsDialog(const BookingDeadline& stored, QWidget* parent = nullptr);

    // The time chosen on "Salva"; none otherwise.
    static QCoro::Task<std::optional<QTime>> ask(QWidget* page, BookingDeadline stored);

    QTime chosen() const;
    BookingDeadlineButton* timeButton() const { return m_time; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    BookingDeadlineButton* m_time = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_cancel = nullptr;
};
