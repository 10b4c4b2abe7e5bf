#pragma once

// The "Orario Standard" tab of the school calendar: the school's usual opening hours, one card per
// weekday, read afresh from the school's row (schoolWeeklyScheduleProvider). While nobody is signed in it
// waits; a failed read says "Errore: …", a school without a row "Dati non trovati".

#include "models/weekly_schedule.h"
#include "widgets/async_body.h"

#include <QString>

class WeeklyHoursView : public AsyncBody {
    Q_OBJECT

public:
    explicit WeeklyHoursView(const ScreenContext& context, QWidget* parent = nullptr);

    // The information strip and the seven day cards, Monday first; a day missing from the timetable is
    // closed.
    static QWidget* buildSchedule(const WeeklySchedule& schedule);
    // One card: the day's name on the left; the hours, or "Chiuso" for a closed day, on the right.
    static QWidget* buildDayCard(const QString& dayName, const DaySchedule& day, QWidget* parent = nullptr);
};
