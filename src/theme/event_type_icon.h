#pragma once

// The icon of a diary entry's kind, beside its colour and label in models/event_type.h; kept here
// because the glyph names belong to the icon font the interface carries.

#include "models/event_type.h"

namespace EventTypeExtension {
// The kind's Material icon ("bed" for sleep, "attach_money" for payment).
char32_t icon(EventType type);
} // namespace EventTypeExtension
