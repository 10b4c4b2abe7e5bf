#pragma once

#include <QColor>
#include <QMetaType>
#include <QString>
#include <QStringView>
#include <array>
#include <optional>

// The kinds of diary entry, stored in `daily_events.type` by these exact names.
enum class EventType {
    presence,
    absence,
    earlyExit,
    lateEntry,
    sleep,
    meal,
    bathroom,
    activity,
    payment,
    adminNote
};

inline constexpr std::array<EventType, 10> allEventTypes{
    EventType::presence, EventType::absence,  EventType::earlyExit, EventType::lateEntry,
    EventType::sleep,    EventType::meal,     EventType::bathroom,  EventType::activity,
    EventType::payment,  EventType::adminNote};

QString storedName(EventType type);
// Exact enumerator name only: a label such as "Nanna" is not a stored name.
std::optional<EventType> eventTypeFromName(QStringView name);

namespace EventTypeExtension {
// The Italian label shown for the kind ("Nanna" for sleep).
QString displayName(EventType type);
// The kind's colour, from the Material palette.
QColor color(EventType type);
} // namespace EventTypeExtension

Q_DECLARE_METATYPE(EventType)
