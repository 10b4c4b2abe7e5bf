#pragma once

// "/parent/attendance_log", "Registro Presenze": a day at a time (today at first, one calendar day per
// chevron, without bound), the attendance entries of the parent's children (those the parent heads or is a
// guardian of): presences the school recorded and the absences, early exits and late entries scheduled,
// newest first. "Programma Assenza" opens the scheduling sheet; the page writes what the sheet hands back
// and reports it. An entry given up on (no answer in time) may have been stored: scheduled again with the
// same choices, it is sent under the first send's id and stored once.
//
// The school's diary list holds today and the year ahead; an earlier day is read for itself, and read again
// whenever that list reloads (the minute's refresh, a write). Each day is an AsyncBody over its list and
// the children: loading, an error with a retry, the day without entries, or the entries.

#include "models/app_user.h"
#include "models/child_profile.h"
#include "models/daily_event.h"
#include "widgets/screen_context.h"
#include "widgets/searchable_list_fwd.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>

class AsyncBody;
class DaySwitchRow;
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

    AsyncBody* body() const { return m_body; }

private:
    void setProfile(const std::optional<AppUser>& profile);
    void showDay();
    // An entry of the day's log with the first name of its child.
    struct LogRow {
        DailyEvent event;
        QString firstName;
        bool operator==(const LogRow&) const = default;
    };

    QWidget* dayView(const QList<DailyEvent>& events, const QList<ChildProfile>& allChildren, QDate day,
                     QWidget* shown);
    static ListTile* row(const LogRow& entry);

    ScreenContext m_context;
    std::optional<AppUser> m_profile;

    DaySwitchRow* m_dayRow = nullptr;
    QVBoxLayout* m_slot = nullptr;
    AsyncBody* m_body = nullptr;
    QDate m_bodyDay;
    QPointer<SearchableList<LogRow>> m_log; // the day's, kept across its reloads
    FloatingActionButton* m_schedule = nullptr;
};
