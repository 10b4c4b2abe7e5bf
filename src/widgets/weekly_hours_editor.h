#pragma once

// The school's standard week as an editor: seven day cards, Monday to Sunday, each with the day's name
// and an open switch and, while the day is open, its start and end time buttons. Switching a day on
// opens it 08:00-16:00 whatever it had, off closes it without times; a time button shows "--:--" for a
// missing time and opens the time picker there (08:00 for none). Start and end are not compared. A page
// may word it otherwise (Texts): names for the missing times, a word for a closed day, where the
// picker of a missing closing time starts.
//
//   auto* week = new WeeklyHoursEditor(page);
//   week->setValue(tenant.weeklySchedule.value_or(WeeklySchedule::defaultSchedule()));
//   … week->value() …

#include "models/weekly_schedule.h"

#include <QCoroTask>
#include <QString>
#include <QTime>
#include <QWidget>
#include <array>

class QLabel;
class QPushButton;
class ToggleSwitch;

class WeeklyHoursEditor : public QWidget {
    Q_OBJECT

public:
    struct Texts {
        QString missingStart = QStringLiteral("--:--");
        QString missingEnd = QStringLiteral("--:--");
        // Shown in red in place of the times of a closed day; none when empty.
        QString closed;
        QTime endPickerStart = QTime(8, 0);
    };

    explicit WeeklyHoursEditor(QWidget* parent = nullptr);
    explicit WeeklyHoursEditor(Texts texts, QWidget* parent = nullptr);

    WeeklySchedule value() const { return m_week; }
    // A day missing from `week` is closed.
    void setValue(const WeeklySchedule& week);

    // Day 1 (Monday) to 7 (Sunday).
    ToggleSwitch* daySwitch(int day) const { return m_cards.at(day).open; }
    QPushButton* timeButton(int day, bool start) const {
        return start ? m_cards.at(day).start : m_cards.at(day).end;
    }
    // Null without a word for a closed day.
    QLabel* closedLabel(int day) const { return m_cards.at(day).closed; }

Q_SIGNALS:
    void scheduleChanged(const WeeklySchedule& week);

private:
    struct DayCard {
        QString name;
        QLabel* title = nullptr;
        ToggleSwitch* open = nullptr;
        QWidget* hours = nullptr;
        QPushButton* start = nullptr;
        QPushButton* end = nullptr;
        QLabel* closed = nullptr;
    };

    QWidget* buildCard(int day);
    QPushButton* buildTimeButton(int day, bool start, QWidget* parent);
    void show(int day);
    void change(int day, const DaySchedule& schedule);
    QCoro::Task<> pickTime(int day, bool start);

    Texts m_texts;
    WeeklySchedule m_week;
    std::array<DayCard, 8> m_cards; // index 0 unused
};
