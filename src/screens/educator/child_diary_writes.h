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
#include <optional>

class QWidget;

namespace diary_writes {

// What a write says when nobody is signed in: the server takes entries only from their own author.
QString noProfileMessage();
// Says it in red on `page` (when shown).
void showNoProfile(QWidget* page);

// True while the write may report on `page`.
bool isShown(const QPointer<QWidget>& page);

// What a new entry pairs with, as the page showed the child's diary when the user pressed: the start it
// closes, or the newest entry of its kind it follows (none: there was none that day). The server stores
// the entry only while that still holds, so two PCs recording the same moment store it once; the other
// one says `refused` and reloads the diary.
struct Pairing {
    enum class Kind { none, closes, follows };
    Kind kind = Kind::none;
    std::optional<QString> id;
    QString refused;
};

// Inserts `entry` with the signed-in user as its author, in their school, as `pairing` says. False, with
// nothing written, when nobody is signed in; throws what the backend says.
QCoro::Task<bool> insertAsSignedInUser(ScreenContext context, DailyEvent entry, Pairing pairing = {});

// The same, saying on `page` why nothing was written (nobody signed in, the pairing gone, or the
// backend's refusal).
QCoro::Task<bool> insertReporting(ScreenContext context, QPointer<QWidget> page, DailyEvent entry,
                                  Pairing pairing = {});

// "Registrato: <description>!" in the kind's colour with its emoji, for 2 seconds.
void showRecorded(QWidget* page, EventType kind, const QString& description);

// One quick entry about the child, dated now. Stored: the child's diary reloads, `sheet` closes (when
// still open) and the page, while shown, says it in the kind's colour. Refused, or nobody
// signed in: a red message, and the sheet stays open. True when stored.
QCoro::Task<bool> addCustomEvent(ScreenContext context, QPointer<QWidget> page, QString childId,
                                 EventType kind, QString title, QString description,
                                 QPointer<QWidget> sheet = {}, Pairing pairing = {});

// The child's nap as the page shows it now: today's start still open, and the newest sleep entry of
// today (what a wake-up without a start follows).
struct NapSeen {
    std::optional<DailyEvent> start;
    std::optional<QString> newestSleep;
};
NapSeen napSeen(ScreenContext context, QString childId);

// The end of a nap at `end`: paired with the start `seen` (the entry replaces it in one server step), or
// "Sveglio/a alle …" without one. A start closed meanwhile on another PC, or a sleep entry recorded there
// since, writes nothing: the page says so and the diary reloads.
QCoro::Task<> recordNapEnd(ScreenContext context, QPointer<QWidget> page, QString childId, QTime end,
                           NapSeen seen, QPointer<QWidget> sheet = {});

// The meal of the chosen phases (nothing chosen: nothing written, nothing said). Stored: every diary list
// reloads (the school's too) and the page says "Pasto registrato con successo.".
QCoro::Task<> applyMealPhasesEvent(ScreenContext context, QPointer<QWidget> page, QString childId,
                                   diaryEntry::MealPhases phases);

} // namespace diary_writes
