#pragma once

// The "Orario Standard" tab of the school calendar: the school's usual opening hours, one card per
// weekday. Each reload reads the school row again; only the latest read may fill the tab.

#include "models/weekly_schedule.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

class SupabaseDataService;
class QVBoxLayout;

class WeeklyHoursView : public QWidget {
    Q_OBJECT

public:
    explicit WeeklyHoursView(QWidget* parent = nullptr);

    // While no profile is known.
    void showWaitingForProfile();
    // Reads the school row and shows its timetable (the default one when the row has none).
    QCoro::Task<> load(SupabaseDataService service, QString schoolId);

    // The information strip and the seven day cards, Monday first; a day missing from the timetable is
    // closed.
    void showSchedule(const WeeklySchedule& schedule);
    // One card: the day's name on the left; the hours, or "Chiuso" for a closed day, on the right.
    static QWidget* buildDayCard(const QString& dayName, const DaySchedule& day, QWidget* parent = nullptr);

private:
    void setContent(QWidget* content);
    void showMessage(const QString& text);

    QVBoxLayout* m_layout = nullptr;
    QWidget* m_content = nullptr;
    quint64 m_generation = 0;
};
