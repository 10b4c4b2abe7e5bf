#pragma once

// Material palette colours the calendar pages use beyond the theme's own.

#include <QColor>

namespace calendarview::colors {

inline constexpr QRgb green = 0xFF4CAF50;     // green 500
inline constexpr QRgb red = 0xFFF44336;       // red 500
inline constexpr QRgb orange = 0xFFFF9800;    // orange 500
inline constexpr QRgb purple = 0xFF9C27B0;    // purple 500
inline constexpr QRgb blue = 0xFF2196F3;      // blue 500
inline constexpr QRgb teal = 0xFF009688;      // teal 500
inline constexpr QRgb darkGrey = 0xFF616161;  // grey 700
inline constexpr QRgb lightGrey = 0xFFE0E0E0; // grey 300

inline QColor of(QRgb rgb) {
    return QColor::fromRgba(rgb);
}

} // namespace calendarview::colors
