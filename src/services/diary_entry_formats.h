#pragma once

// How the child page writes diary entries and how every reader shows them back. The parents' diary,
// the class page and the history calendar read these texts, so they are written in one place.

#include "models/daily_event.h"
#include "models/event_type.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace diary_entry {

// "💩" bathroom, "🍲" meal, "💤" sleep, "✨" every other kind.
QString kindEmoji(EventType type);

// The description as a card shows it: "Ha fatto/mangiato/dormito: " becomes the kind's own lead-in
// ("Ha fatto: ", "Ha mangiato: ", "Ha dormito: ", "Registrato: " for the other kinds).
QString shownDescription(const DailyEvent& entry);

// Emojis released by tapping a meal, sleep or bathroom card: 5 × rating (2 without one) + 5; none for
// the other kinds.
std::optional<int> burstCount(const DailyEvent& entry);

// A new entry about one child, dated `now`: id "evt_" + milliseconds, no rating and no media.
DailyEvent newEntry(EventType type, const QString& title, const QString& description, const QString& childId,
                    const QString& authorId, const QDateTime& now);

} // namespace diary_entry
