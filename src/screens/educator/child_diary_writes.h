#pragma once

// The child page's diary writes: the quick entries (sleep, bathroom), the nap end that replaces its
// start, the meal, and the insert they and the presence and activity writes share. Each write finishes
// even when its sheet or the page has gone; it reports on `page` only while that page is shown.

#include "models/daily_event.h"
#include "models/event_type.h"
#include "services/rules/diary_entry_formats.h"
#include "widgets/screen_context.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QTime>

class QWidget;

namespace diary_writes {

// What a write says when nobody is signed in: the server takes entries only from their own author.
QString noProfileMessage();
// Says it in red on `page` (when shown).
void showNoProfile(QWidget* page);

// True while the write may report on `page`.
bool isShown(const QPointer<QWidget>& page);

// Inserts `entry` with the signed-in user as its author, in their school. False, with nothing written,
// when nobody is signed in; throws what the backend says.
QCoro::Task<bool> insertAsSignedInUser(ScreenContext context, DailyEvent entry);

// The same, saying on `page` why nothing was written (nobody signed in, or the backend's refusal).
QCoro::Task<bool> insertReporting(ScreenContext context, QPointer<QWidget> page, DailyEvent entry);

// "Registrato: <description>!" in the kind's colour with its emoji, for 2 seconds.
void showRecorded(QWidget* page, EventType kind, const QString& description);

// One quick entry about the child, dated now. Stored: the child's diary reloads, `sheet` closes (when
// still open) and the page, while shown, says it in the kind's colour. Refused, or nobody
// signed in: a red message, and the sheet stays open. True when stored.
QCoro::Task<bool> addCustomEvent(ScreenContext context, QPointer<QWidget> page, QString childId,
                                 EventType kind, QString title, QString description,
                                 QPointer<QWidget> sheet = {});

// The end of a nap at `end`: paired with today's start in the child's diary as loaded now, or "Sveglio/a
// alle …" without one. The paired entry is written before the start goes, so a refused write loses
// nothing; a start that cannot be deleted stays and is reported.
QCoro::Task<> recordNapEnd(ScreenContext context, QPointer<QWidget> page, QString childId, QTime end,
                           QPointer<QWidget> sheet = {});

// The meal of the chosen phases (nothing chosen: nothing written, nothing said). Stored: every diary list
// reloads (the school's too) and the page says "Pasto registrato con successo.".
QCoro::Task<> applyMealPhasesEvent(ScreenContext context, QPointer<QWidget> page, QString childId,
                                   diaryEntry::MealPhases phases);

} // namespace diary_writes
