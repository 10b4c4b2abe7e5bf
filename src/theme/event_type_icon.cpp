/*
 * Maps each diary entry kind to a codepoint of the bundled Material icon font, one switch case per
 * kind.
 */
#include "theme/event_type_icon.h"

#include "theme/material_icons.h"

char32_t EventTypeExtension::icon(EventType type) {
    switch (type) {
    case EventType::presence:
        return MaterialIcons::how_to_reg;
    case EventType::absence:
        return MaterialIcons::event_busy;
    case EventType::earlyExit:
        return MaterialIcons::directions_run;
    case EventType::lateEntry:
        return MaterialIcons::access_time_filled;
    case EventType::sleep:
        return MaterialIcons::bed;
    case EventType::meal:
        return MaterialIcons::restaurant;
    case EventType::bathroom:
        return MaterialIcons::baby_changing_station;
    case EventType::activity:
        return MaterialIcons::palette;
    case EventType::payment:
        return MaterialIcons::attach_money;
    case EventType::adminNote:
        return MaterialIcons::note;
    }
    // Reached only for a value outside the enumerators; it falls back to the admin note's glyph.
    return MaterialIcons::note;
}
