#pragma once

// The canteen's booking deadline as the office sets it, in the settings dialog and in the set-up wizard:
// the heading "Orario Chiusura Prenotazioni" over a line that explains it, and the orange button that
// shows the time and opens the time picker on it. Its spoken name is `spokenPrefix` followed by the time.

#include "models/booking_deadline.h"

#include <QColor>
#include <QCoroTask>
#include <QPushButton>

class QVBoxLayout;

class BookingDeadlineButton : public QPushButton {
    Q_OBJECT

public:
    BookingDeadlineButton(const QString& spokenPrefix, QWidget* parent = nullptr);

    // "Orario Chiusura Prenotazioni" in bold over `explanation` in grey.
    static void addHeading(QVBoxLayout* column, const QString& explanation, QWidget* parent);
    // The setting's row: a clock, `texts` (which tell what the button sets) and the button, returned.
    static BookingDeadlineButton* addRow(QVBoxLayout* column, QWidget* texts, const QString& spokenPrefix,
                                         const QColor& clockColour, int clockSize, QWidget* parent);

    BookingDeadline deadline() const { return m_deadline; }
    void setDeadline(const BookingDeadline& deadline);

    QCoro::Task<> pick();

Q_SIGNALS:
    void deadlineChanged(const BookingDeadline& deadline);

private:
    QString m_spokenPrefix;
    BookingDeadline m_deadline;
};
