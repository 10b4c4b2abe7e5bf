#pragma once

// The writes of the class-wide diary: one row per child, one after the other, each built (and dated) just
// before its write, as the signed-in educator. A diary row's id is "evt_<ms>_<child>", a locker note's
// "lock_<ms>_<child>", so the rows of one moment stay apart. The writes stop at the first refusal (the
// rows before it stay; the error is shown on `page`), when nobody is signed in (nothing is written; said
// on `page`) and when the page has gone (before the next child; nothing is said).

#include "models/event_type.h"
#include "widgets/screen_context.h"

#include <QCoroTask>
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

// The diary rows of `kind` titled `title`; the number written, or none when the writes stopped.
QCoro::Task<std::optional<int>> writeEntries(ScreenContext context, QPointer<QWidget> page, EventType kind,
                                             QString title, QList<ChildRow> rows);

// A locker note with `text` for each child; the number written, or none when the writes stopped.
QCoro::Task<std::optional<int>> writeLockerNotes(ScreenContext context, QPointer<QWidget> page,
                                                 QStringList childIds, QString text);

} // namespace class_bulk
