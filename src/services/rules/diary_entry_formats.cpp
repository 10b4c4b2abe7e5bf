/*
 * Writes diary entries and reads their texts back. The reading side maps an entry's kind to an
 * emoji, a lead-in and a burst size. The writing side builds meal, nap, bathroom and presence
 * entries with fixed wording. Nap texts go both ways: napStartDescription writes a start,
 * todaysNapStart finds it, and napStartText with napStartMinutes reads it back when the end entry
 * is composed.
 */
#include "services/rules/diary_entry_formats.h"

using namespace Qt::StringLiterals;

namespace diaryEntry {

QString kindEmoji(EventType type) {
    switch (type) {
    case EventType::bathroom:
        return u"💩"_s;
    case EventType::meal:
        return u"🍲"_s;
    case EventType::sleep:
        return u"💤"_s;
    default:
        return u"✨"_s;
    }
}

namespace {

QString leadIn(EventType type) {
    switch (type) {
    case EventType::bathroom:
        return u"Ha fatto: "_s;
    case EventType::meal:
        return u"Ha mangiato: "_s;
    case EventType::sleep:
        return u"Ha dormito: "_s;
    default:
        return u"Registrato: "_s;
    }
}

} // namespace

QString shownDescription(const DailyEvent& entry) {
    // A copy is needed because QString::replace changes the string it is called on, and entry is
    // const.
    QString text = entry.description;
    return text.replace(u"Ha fatto/mangiato/dormito: "_s, leadIn(entry.type));
}

std::optional<int> burstCount(const DailyEvent& entry) {
    switch (entry.type) {
    case EventType::meal:
    case EventType::sleep:
    case EventType::bathroom:
        // A rating of 2 is assumed when none is set: no rating or 2 gives 15, 0 gives 5 and 3
        // gives 20.
        return 5 * entry.rating.value_or(2) + 5;
    default:
        return std::nullopt;
    }
}

std::optional<Burst> familyBurst(const DailyEvent& entry) {
    // Activity is handled here because burstCount returns none for it.
    if (entry.type == EventType::activity) return Burst{u"🎨"_s, 5 * entry.rating.value_or(2) + 5};
    const std::optional<int> count = burstCount(entry);
    if (!count) return std::nullopt;
    return Burst{kindEmoji(entry.type), *count};
}

DailyEvent newEntry(EventType type, const QString& title, const QString& description, const QString& childId,
                    const QString& authorId, const QDateTime& now) {
    DailyEvent entry;
    // The id depends only on now. newMealEntry adds the child id so that meals written at the same
    // moment for several children differ.
    entry.id = u"evt_"_s + QString::number(now.toMSecsSinceEpoch());
    entry.date = now;
    entry.type = type;
    entry.title = title;
    entry.description = description;
    entry.childId = childId;
    entry.authorId = authorId;
    return entry;
}

} // namespace diaryEntry

namespace diaryEntry {

namespace {

// napStartDescription writes this lead, and napStartText and todaysNapStart strip or match it, so
// one constant keeps the three in step.
const QString napStartLead = u"Iniziata alle "_s;

int minutesOf(QTime time) {
    return time.hour() * 60 + time.minute();
}

// A whole number, or 0 when the part is not one.
int wholeNumber(const QString& part) {
    bool ok = false;
    const int value = part.trimmed().toInt(&ok);
    return ok ? value : 0;
}

} // namespace

const QStringList& mealPhaseNames() {
    static const QStringList names{u"Colazione"_s, u"Primo"_s, u"Secondo"_s,
                                   u"Contorno"_s,  u"Pane"_s,  u"Frutta/Dessert"_s};
    return names;
}

QString mealRatingLabel(int value) {
    switch (value) {
    case 0:
        return u"Niente"_s;
    case 1:
        return u"Poco"_s;
    case 2:
        return u"Metà"_s;
    case 3:
        return u"Tutto"_s;
    default:
        return {};
    }
}

QString mealDescription(const MealPhases& phases) {
    QStringList parts;
    // Walking the fixed name list, rather than the map in its alphabetical order, sets the telling
    // order and drops any phase not in the list.
    for (const QString& phase : mealPhaseNames()) {
        const auto it = phases.constFind(phase);
        if (it == phases.cend()) continue;
        const QString label = mealRatingLabel(it.value());
        // An out-of-range rating yields an empty label, so its phase is left out.
        if (!label.isEmpty()) parts.append(phase + u": "_s + label);
    }
    return parts.join(u" • "_s);
}

DailyEvent newMealEntry(const MealPhases& phases, const QString& childId, const QString& authorId,
                        const QDateTime& now) {
    DailyEvent entry = newEntry(EventType::meal, u"Pappa"_s, mealDescription(phases), childId, authorId, now);
    entry.id += u'_' + childId;
    return entry;
}

QString timeText(QTime time) {
    return time.toString(u"HH:mm"_s);
}

QString napStartDescription(QTime start) {
    return napStartLead + timeText(start);
}

int napStartMinutes(const QString& startText) {
    const QStringList parts = startText.split(u':');
    if (parts.size() != 2) return 0;
    // For example "09:30" gives 9 × 60 + 30 = 570, while "0930" has one part and gives 0.
    return wholeNumber(parts.at(0)) * 60 + wholeNumber(parts.at(1));
}

QString napDurationText(int minutes) {
    const int total = qMax(0, minutes);
    const int hours = total / 60;
    const int rest = total - 60 * hours;
    QString text;
    // Exactly 60 minutes first makes "1 ore e ", which the chop below trims to "1 ore"; 135
    // minutes gives "2 ore e 15 min".
    if (hours >= 1) text += QString::number(hours) + u" ore e "_s;
    if (rest > 0) text += QString::number(rest) + u" min"_s;
    if (text.endsWith(u" e "_s)) text.chop(3);
    return text.isEmpty() ? u"meno di 1 min"_s : text;
}

QString napEndDescription(const QString& startText, QTime end) {
    // An end earlier than the start gives a negative difference, which napDurationText turns into
    // "meno di 1 min".
    const int minutes = minutesOf(end) - napStartMinutes(startText);
    return u"Dalle "_s + startText + u" alle "_s + timeText(end) + u" (Durata: "_s +
           napDurationText(minutes) + u")"_s;
}

QString wokeUpDescription(QTime end) {
    return u"Sveglio/a alle "_s + timeText(end);
}

QString napStartText(const DailyEvent& startEntry) {
    QString text = startEntry.description;
    // QString::remove takes out every occurrence of the lead, not only the one at the start.
    return text.remove(napStartLead);
}

std::optional<DailyEvent> todaysNapStart(const QList<DailyEvent>& entries, QDate today) {
    const DailyEvent* newest = nullptr;
    for (const DailyEvent& entry : entries) {
        if (entry.type != EventType::sleep || entry.date.toLocalTime().date() != today) continue;
        // The lead is matched trimmed, so a description that begins "Iniziata alle" without the
        // trailing space also counts.
        if (!entry.description.startsWith(napStartLead.trimmed())) continue;
        // The comparison is strict, so of two entries at the same moment the one listed first is
        // kept.
        if (!newest || entry.date > newest->date) newest = &entry;
    }
    if (!newest) return std::nullopt;
    return *newest;
}

std::optional<QString> newestOfKind(const QList<DailyEvent>& entries, EventType kind, QDate day) {
    const DailyEvent* newest = nullptr;
    for (const DailyEvent& entry : entries) {
        if (entry.type != kind || entry.date.toLocalTime().date() != day) continue;
        if (!newest || entry.date > newest->date) newest = &entry;
    }
    if (!newest) return std::nullopt;
    return newest->id;
}

QString bathroomDescription(const QString& quantity, const QString& type) {
    return u"Fatta (Quantità: "_s + quantity + u", Tipologia: "_s + type + u")"_s;
}

QString presenceTitle(bool entering) {
    // Only the entering title holds "Ingresso" in the case titleMeansEntry looks for, so that
    // entry reads as present and the exit one as absent.
    return entering ? u"Ingresso registrato (Manuale)"_s : u"Uscita registrata (Manuale)"_s;
}

QString presenceDescription() {
    return u"Registrata presenza manualmente"_s;
}

} // namespace diaryEntry
