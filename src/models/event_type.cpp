/*
 * Keeps three tables parallel to EventType's enumerators: stored names, Italian labels and ARGB
 * colours. Each one is looked up by the enumerator's index. The stored-name table also serves the
 * reverse lookup from a row's text back to an enumerator.
 */
#include "models/event_type.h"

#include "models/enum_names.h"

namespace {

// All three tables must follow EventType's enumerator order; reordering one would store or show a
// kind under another kind's name or colour.
constexpr std::array<QStringView, 10> eventTypeNames{u"presence", u"absence",  u"earlyExit", u"lateEntry",
                                                     u"sleep",    u"meal",     u"bathroom",  u"activity",
                                                     u"payment",  u"adminNote"};

constexpr std::array<QStringView, 10> eventTypeLabels{u"Presenza",
                                                      u"Assenza Programmata",
                                                      u"Uscita Anticipata",
                                                      u"Entrata in Ritardo",
                                                      u"Nanna",
                                                      u"Pappa",
                                                      u"Bagno",
                                                      u"Attività",
                                                      u"Pagamento",
                                                      u"Nota Responsabile"};

constexpr std::array<QRgb, 10> eventTypeColours{
    0xFF4CAF50, // green 500
    0xFFFF5252, // red accent 200
    0xFFFFAB40, // orange accent 200
    0xFFFFC107, // amber 500
    0xFF3F51B5, // indigo 500
    0xFFFF9800, // orange 500
    0xFF03A9F4, // light blue 500
    0xFF9C27B0, // purple 500
    0xFF009688, // teal 500
    0xFF616161, // grey 700
};

} // namespace

QString storedName(EventType type) {
    return models::enumName(eventTypeNames, type);
}

std::optional<EventType> eventTypeFromName(QStringView name) {
    return models::enumFromName<EventType>(eventTypeNames, name);
}

QString EventTypeExtension::displayName(EventType type) {
    // enumName returns an empty string for an index past the end of the table.
    return models::enumName(eventTypeLabels, type);
}

QColor EventTypeExtension::color(EventType type) {
    // at() throws std::out_of_range for an index past the end, whereas the name lookups return an
    // empty string instead.
    return QColor::fromRgba(eventTypeColours.at(static_cast<std::size_t>(type)));
}
