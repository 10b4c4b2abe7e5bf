#pragma once

// The writes of the class-wide diary: one row per child, all sent in one request as the signed-in
// educator, so the backend writes every row or none. A diary row's id is "evt_<ms>_<child>", a locker
// note's "lock_<ms>_<child>", so the rows of one moment stay apart. A refusal writes nothing, so a save
// pressed again never writes a child twice: when it came from children who left the class since the page
// listed them, it is said with their names on `page`, otherwise the error is shown there. A save given up
// on (no answer in time) may have been stored: pressed again with the same `moment` (its first press), its
// rows have the same ids and are found stored instead of written twice. Nobody signed
// in writes nothing (said on `page`); a page gone before the request writes nothing and says nothing.

#include "models/child_profile.h"
#include "models/event_type.h"
#include "widgets/screen_context.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace class_bulk {

struct ChildRow {
    QString childId;
    QString description;
};

// The class a save is for, and its pupils as the page listed them (for the names a refusal tells).
struct Roster {
    QString classId;
    QList<ChildProfile> pupils;
};

// What a save did: the rows written, or none when nothing was; and, when refused, the children of the
// save the class no longer holds.
struct Outcome {
    std::optional<int> written;
    QStringList leftClass;
    bool unanswered = false; // no answer in time: the rows may be stored all the same
};

// The diary rows of `kind` titled `title`, dated `moment`.
QCoro::Task<Outcome> writeEntries(ScreenContext context, QPointer<QWidget> page, Roster roster,
                                  EventType kind, QString title, QList<ChildRow> rows, QDateTime moment);

// A locker note with `text` for each child, added at `moment`.
QCoro::Task<Outcome> writeLockerNotes(ScreenContext context, QPointer<QWidget> page, Roster roster,
                                      QStringList childIds, QString text, QDateTime moment);

// The sentence for a save refused because these children left the class.
QString leftClassMessage(const QStringList& names);

} // namespace class_bulk
