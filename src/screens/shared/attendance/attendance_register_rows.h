#pragma once

// The rows of the attendance register: one per child movement (the child's name, the event's title, its
// time, the kind's mark) and one per staff clock record, each with the green "In Struttura" mark while
// its person is in the building today.

#include "models/attendance_record.h"
#include "models/child_profile.h"
#include "models/daily_event.h"
#include "models/educator_profile.h"

#include <QColor>
#include <QList>
#include <QString>

class ListTile;
class QWidget;

namespace attendanceRegister {

struct RowMark {
    char32_t icon;
    QColor color;
};

// An exit recorded as a presence ("Uscita registrata") shows the door it leaves by, in orange; every
// other movement its kind's icon in its kind's colour.
RowMark movementMark(const DailyEvent& event);
// "Nome Cognome", or "Bambino Sconosciuto" when the event names no child of the list.
QString childName(const QList<ChildProfile>& children, const std::optional<QString>& childId);
// The educator's name, or "Educatore Sconosciuto".
QString educatorName(const QList<EducatorProfile>& educators, const QString& educatorId);

ListTile* movementRow(const DailyEvent& event, const QString& name, bool inBuilding,
                      QWidget* parent = nullptr);
ListTile* clockRow(const AttendanceRecord& record, const QString& name, bool inBuilding,
                   QWidget* parent = nullptr);

} // namespace attendanceRegister
