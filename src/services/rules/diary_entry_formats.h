#pragma once

// How the child page writes diary entries and how every reader shows them back. The parents' diary,
// the class page and the history calendar read these texts, so they are written in one place.

#include "models/daily_event.h"
#include "models/event_type.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTime>
#include <optional>

namespace diaryEntry {

// "💩" bathroom, "🍲" meal, "💤" sleep, "✨" every other kind.
QString kindEmoji(EventType type);

// The description as a card shows it: "Ha fatto/mangiato/dormito: " becomes the kind's own lead-in
// ("Ha fatto: ", "Ha mangiato: ", "Ha dormito: ", "Registrato: " for the other kinds).
QString shownDescription(const DailyEvent& entry);

// Emojis released by tapping a meal, sleep or bathroom card: 5 × rating (2 without one) + 5; none for
// the other kinds.
std::optional<int> burstCount(const DailyEvent& entry);
// The burst of the families' diary, which also celebrates an activity: its emoji ("💤", "🍲", "💩",
// "🎨") and count (as burstCount); none for the other kinds.
struct Burst {
    QString emoji;
    int count = 0;
    bool operator==(const Burst&) const = default;
};
std::optional<Burst> familyBurst(const DailyEvent& entry);

// A new entry about one child, dated `now`: id "evt_" + milliseconds, no rating and no media.
DailyEvent newEntry(EventType type, const QString& title, const QString& description, const QString& childId,
                    const QString& authorId, const QDateTime& now);

// ---- What the child page writes ----

// A meal's rated phases: phase name → 0 ("Niente") … 3 ("Tutto").
using MealPhases = QMap<QString, int>;

// "Colazione", "Primo", "Secondo", "Contorno", "Pane", "Frutta/Dessert": the order a meal is told in.
const QStringList& mealPhaseNames();
// "Niente", "Poco", "Metà", "Tutto" for 0 to 3; empty for any other value.
QString mealRatingLabel(int value);
// The rated phases in the fixed order, "Colazione: Poco • Primo: Tutto"; unknown phases and values out of
// range are left out.
QString mealDescription(const MealPhases& phases);
// The meal entry "Pappa": its id also ends in "_" + the child's id, as one moment may write several meals.
DailyEvent newMealEntry(const MealPhases& phases, const QString& childId, const QString& authorId,
                        const QDateTime& now);

// A time of day as entries write it: "09:05".
QString timeText(QTime time);
// "Iniziata alle 09:30": the start of a nap still running.
QString napStartDescription(QTime start);
// The minutes a start text stands for: "HH:mm" split at ":" into exactly two parts, each read as a whole
// number (a part that does not read counts 0); any other text is 00:00.
int napStartMinutes(const QString& startText);
// "2 ore e 15 min", "1 ore", "40 min"; under a minute (or negative) "meno di 1 min".
QString napDurationText(int minutes);
// The entry that replaces a start: "Dalle 09:30 alle 11:45 (Durata: 2 ore e 15 min)". `startText` is the
// start entry's time as it was written.
QString napEndDescription(const QString& startText, QTime end);
// A nap end without a start today: "Sveglio/a alle 11:45".
QString wokeUpDescription(QTime end);
// The start text of a start entry ("Iniziata alle 09:30" → "09:30").
QString napStartText(const DailyEvent& startEntry);
// Today's nap still running: the newest sleep entry dated `today` (local day) whose description begins
// with "Iniziata alle"; of two at the same moment the one listed first.
std::optional<DailyEvent> todaysNapStart(const QList<DailyEvent>& entries, QDate today);
// The id of the newest entry of `kind` dated `day` (local day), none when there is none: what a new
// entry of that kind follows, as the page shows the diary.
std::optional<QString> newestOfKind(const QList<DailyEvent>& entries, EventType kind, QDate day);

// "Fatta (Quantità: Normale, Tipologia: Regolare)".
QString bathroomDescription(const QString& quantity, const QString& type);

// "Ingresso registrato (Manuale)" / "Uscita registrata (Manuale)".
QString presenceTitle(bool entering);
// "Registrata presenza manualmente".
QString presenceDescription();

} // namespace diaryEntry
