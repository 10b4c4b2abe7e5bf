#pragma once

// A child's birth date as a field-like button: its title, then the date (day/month/year without leading
// zeros) or, while none is chosen, "Seleziona la data". A click opens the date picker from 1 January 2010
// to today, starting on the date shown (today while there is none, the nearest end of the range for a
// date outside it); a cancelled picker changes nothing. The accessible name reads "title: date".

#include <QCoroTask>
#include <QDate>
#include <QPushButton>
#include <optional>

class BirthDateButton : public QPushButton {
    Q_OBJECT

public:
    BirthDateButton(const QString& title, const QString& name, QWidget* parent = nullptr);

    std::optional<QDate> date() const { return m_date; }
    void setDate(std::optional<QDate> date);

    // The first day offered (the last is today).
    static QDate firstDay();
    // Where the picker opens while no date is set.
    static QDate firstShownDay();

    // Opens the picker; what a click does.
    QCoro::Task<> pick();

Q_SIGNALS:
    void datePicked(const QDate& date);

private:
    QString m_title;
    std::optional<QDate> m_date;
};
