#pragma once

// "Programma Assenza": the sheet in which a parent schedules an absence, an early exit or a late entry for
// one of the children. The child drop-down shows only with two or more children (else the only one is
// meant); the day starts tomorrow at the present time of day and may be picked from today to a year ahead;
// the time of day (09:00 at first) shows for the two kinds that happen at a time. "Conferma
// Programmazione" closes the sheet with the diary event to write: the page that opened it writes it and
// reports, so nothing can be saved twice from one opening.

#include "models/app_user.h"
#include "models/child_profile.h"
#include "models/daily_event.h"
#include "widgets/app_ui.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QTime>
#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;

class AttendanceScheduleSheet : public QWidget {
    Q_OBJECT

public:
    using Result = DailyEvent;
    static BottomSheetOptions sheetOptions() { return {.isScrollControlled = true}; }

    // `children` is never empty.
    AttendanceScheduleSheet(const QList<ChildProfile>& children, const AppUser& profile,
                            QWidget* parent = nullptr);

    // Null with a single child.
    QComboBox* childCombo() const { return m_childCombo; }
    QComboBox* kindCombo() const { return m_kindCombo; }
    QPushButton* dateButton() const { return m_dateButton; }
    // Hidden for an absence.
    QWidget* timeBox() const { return m_timeBox; }
    QLabel* timeLabel() const { return m_timeLabel; }
    QPushButton* timeButton() const { return m_timeButton; }
    QPushButton* confirmButton() const { return m_confirm; }

    QString selectedChildId() const { return m_childId; }
    EventType kind() const { return m_kind; }
    QDateTime heldDate() const { return m_date; }
    QTime heldTime() const { return m_time; }

    QCoro::Task<> pickDate();
    QCoro::Task<> pickTime();
    // Closes the sheet with the event to write.
    void save();

private:
    void showValues();

    AppUser m_profile;
    QString m_childId;
    EventType m_kind = EventType::absence;
    QDateTime m_date;
    QTime m_time = QTime(9, 0);

    QComboBox* m_childCombo = nullptr;
    QComboBox* m_kindCombo = nullptr;
    QPushButton* m_dateButton = nullptr;
    QWidget* m_timeBox = nullptr;
    QLabel* m_timeLabel = nullptr;
    QPushButton* m_timeButton = nullptr;
    QPushButton* m_confirm = nullptr;
};
