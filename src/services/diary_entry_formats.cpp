/*
 * Gives each diary event kind its emoji, its Italian lead-in and its tap-burst size, and builds
 * new entries. Only meal, sleep and bathroom get their own emoji, lead-in and burst; every other
 * kind shares the fallback. shownDescription swaps the shared written lead-in for the kind's own
 * when the card is shown.
 */
#include "services/diary_entry_formats.h"

using namespace Qt::StringLiterals;

namespace diary_entry {

QString kindEmoji(EventType type) {
    switch (type) {
    case EventType::bathroom: return u"💩"_s;
    case EventType::meal: return u"🍲"_s;
    case EventType::sleep: return u"💤"_s;
    default: return u"✨"_s;
    }
}

namespace {

QString leadIn(EventType type) {
    switch (type) {
    case EventType::bathroom: return u"Ha fatto: "_s;
    case EventType::meal: return u"Ha mangiato: "_s;
    case EventType::sleep: return u"Ha dormito: "_s;
    default: return u"Registrato: "_s;
    }
}

} // namespace

QString shownDescription(const DailyEvent& entry) {
    QString text = entry.description;
    // QString::replace swaps every occurrence; a description without the shared lead-in comes back
    // unchanged.
    return text.replace(u"Ha fatto/mangiato/dormito: "_s, leadIn(entry.type));
}

std::optional<int> burstCount(const DailyEvent& entry) {
    switch (entry.type) {
    case EventType::meal:
    case EventType::sleep:
    // A rating of 3 gives 5 × 3 + 5 = 20 emojis; no rating counts as 2, giving 15.
    case EventType::bathroom: return 5 * entry.rating.value_or(2) + 5;
    default: return std::nullopt;
    }
}

DailyEvent newEntry(EventType type, const QString& title, const QString& description, const QString& childId,
                    const QString& authorId, const QDateTime& now) {
    DailyEvent entry;
    entry.id = u"evt_"_s + QString::number(now.toMSecsSinceEpoch());
    entry.date = now;
    entry.type = type;
    entry.title = title;
    entry.description = description;
    entry.childId = childId;
    entry.authorId = authorId;
    return entry;
}

} // namespace diary_entry
