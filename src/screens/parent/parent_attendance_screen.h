#pragma once

// "/parent/attendance_log", "Registro Presenze": a day at a time (today at first, one calendar day per
// chevron, without bound), the attendance entries of the parent's children (those the parent heads or is a
// guardian of): presences the school recorded and the absences, early exits and late entries scheduled,
// newest first. "Programma Assenza" opens the scheduling sheet; the page writes what the sheet hands back
// and reports it.
//
// The school's diary list holds today and the year ahead; an earlier day is read for itself, and read again
// whenever that list reloads (the minute's refresh, a write). The lists read as empty until they have
// loaded, or when they cannot: the page has no loading or error view.

#include "models/app_user.h"
#include "models/child_profile.h"
#include "models/daily_event.h"
#include "widgets/screen_context.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QWidget>
#include <optional>
#include <utility>

class DaySwitchRow;
class EmptyState;
class FloatingActionButton;
class ListTile;
class QVBoxLayout;

class ParentAttendanceScreen : public QWidget {
    Q_OBJECT

public:
    explicit ParentAttendanceScreen(const ScreenContext& context, QWidget* parent = nullptr);

    DaySwitchRow* dayRow() const { return m_dayRow; }
    QList<ListTile*> rows() const;
    bool isEmptyShown() const;
    FloatingActionButton* scheduleButton() const { return m_schedule; }

    // "Programma Assenza": the sheet, then the write and its report.
    QCoro::Task<> scheduleAbsenceOrExit();

private:
    void setEvents(const QList<DailyEvent>& events);
    void setChildren(const QList<ChildProfile>& children);
    void setProfile(const std::optional<AppUser>& profile);
    QList<ChildProfile> myChildren() const;
    void refresh();
    void readDayIfNeeded();
    QCoro::Task<> readDay(QDate day);
    ListTile* row(const DailyEvent& event, const QList<ChildProfile>& children);

    ScreenContext m_context;
    std::optional<AppUser> m_profile;
    QList<ChildProfile> m_children;
    QList<DailyEvent> m_events;
    std::optional<std::pair<QDate, QList<DailyEvent>>> m_read; // a day before the list's, as read

    DaySwitchRow* m_dayRow = nullptr;
    QVBoxLayout* m_rows = nullptr;
    EmptyState* m_empty = nullptr;
    FloatingActionButton* m_schedule = nullptr;
};
