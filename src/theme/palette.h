#pragma once

// Every colour the pages use, by name: the Material swatches (hue and shade, as in the Material colour
// tables) and, after them, the few tones of the brand and of single pages that are not Material. AppTheme
// names the roles (primary, textDark, divider…); everything else comes from here. Screens never spell a
// colour in hex: add it here under its swatch name first.
//
//   themedLabel(u"Chiuso"_s, AppTheme::font(TextStyle::bodyLarge), Palette::red500);
//   AppTheme::withOpacity(Palette::white, 0.85);

#include <QRgb>

namespace Palette {

// A colour with another alpha (0..255), usable in constant expressions.
constexpr QRgb withAlpha(QRgb colour, int alpha) {
    return (colour & 0x00FFFFFFu) | (QRgb(alpha & 0xFF) << 24);
}

inline constexpr QRgb white = 0xFFFFFFFF;
inline constexpr QRgb black = 0xFF000000;

// Material swatches.
inline constexpr QRgb red500 = 0xFFF44336;
inline constexpr QRgb red600 = 0xFFE53935;
inline constexpr QRgb redA200 = 0xFFFF5252;
inline constexpr QRgb pink500 = 0xFFE91E63;
inline constexpr QRgb pinkA200 = 0xFFFF4081;
inline constexpr QRgb purple500 = 0xFF9C27B0;
inline constexpr QRgb purpleA200 = 0xFFE040FB;
inline constexpr QRgb indigo50 = 0xFFE8EAF6;
inline constexpr QRgb indigo500 = 0xFF3F51B5;
inline constexpr QRgb blue500 = 0xFF2196F3;
inline constexpr QRgb blue600 = 0xFF1E88E5;
inline constexpr QRgb blue800 = 0xFF1565C0;
inline constexpr QRgb blue900 = 0xFF0D47A1;
inline constexpr QRgb lightBlue700 = 0xFF0288D1;
inline constexpr QRgb lightBlue800 = 0xFF0277BD;
inline constexpr QRgb lightBlueA200 = 0xFF40C4FF;
inline constexpr QRgb cyan400 = 0xFF26C6DA;
inline constexpr QRgb teal500 = 0xFF009688;
inline constexpr QRgb green200 = 0xFFA5D6A7;
inline constexpr QRgb green500 = 0xFF4CAF50;
inline constexpr QRgb green600 = 0xFF43A047;
inline constexpr QRgb amber50 = 0xFFFFF8E1;
inline constexpr QRgb amber200 = 0xFFFFE082;
inline constexpr QRgb amber500 = 0xFFFFC107;
inline constexpr QRgb amber700 = 0xFFFFA000;
inline constexpr QRgb amber800 = 0xFFFF8F00;
inline constexpr QRgb orange50 = 0xFFFFF3E0;
inline constexpr QRgb orange200 = 0xFFFFCC80;
inline constexpr QRgb orange400 = 0xFFFFA726;
inline constexpr QRgb orange500 = 0xFFFF9800;
inline constexpr QRgb deepOrange500 = 0xFFFF5722;
inline constexpr QRgb brown500 = 0xFF795548;
inline constexpr QRgb grey50 = 0xFFFAFAFA;
inline constexpr QRgb grey100 = 0xFFF5F5F5;
inline constexpr QRgb grey300 = 0xFFE0E0E0;
inline constexpr QRgb grey400 = 0xFFBDBDBD;
inline constexpr QRgb grey500 = 0xFF9E9E9E;
inline constexpr QRgb grey700 = 0xFF616161;
inline constexpr QRgb pebble = 0xFFA7B1BE; // a grey that still shows on light blue
inline constexpr QRgb blueGrey500 = 0xFF607D8B;
inline constexpr QRgb blueGrey700 = 0xFF455A64;
inline constexpr QRgb purple700 = 0xFF7B1FA2;
inline constexpr QRgb purple900 = 0xFF4A148C;
inline constexpr QRgb indigo700 = 0xFF303F9F;
inline constexpr QRgb teal700 = 0xFF00796B;
inline constexpr QRgb green700 = 0xFF388E3C;
inline constexpr QRgb grey600 = 0xFF757575;

// Slate greys and sky blues of the sign-in, splash and school pages.
inline constexpr QRgb slate50 = 0xFFF8FAFC;
inline constexpr QRgb slate100 = 0xFFF1F5F9;
inline constexpr QRgb slate200 = 0xFFE2E8F0;
inline constexpr QRgb slate300 = 0xFFCBD5E1;
inline constexpr QRgb slate500 = 0xFF64748B;
inline constexpr QRgb slate800 = 0xFF1E293B;
inline constexpr QRgb sky100 = 0xFFE0F2FE;
inline constexpr QRgb sky400 = 0xFF38BDF8;
inline constexpr QRgb sand100 = 0xFFFEF3C7;
inline constexpr QRgb honey500 = 0xFFF59E0B;
inline constexpr QRgb cocoa = 0xFF8A4B00; // text on orange50

// The school transition page's night sky and its three glows.
inline constexpr QRgb night = 0xFF0F111A;
inline constexpr QRgb violet600 = 0xFF7C3AED;
inline constexpr QRgb royal600 = 0xFF2563EB;
inline constexpr QRgb iris600 = 0xFF4F46E5;

// The brand's navy and cyan (welcome page and registration help).
inline constexpr QRgb brandNavy = 0xFF2E3192;
inline constexpr QRgb brandCyan = 0xFF1BFFFF;
inline constexpr QRgb mist = 0xFFF5F7FA;
inline constexpr QRgb skyWash = 0xFFD6E9FB;

// The dark petrol of the account pages' bar and identity card.
inline constexpr QRgb petrolDark = 0xFF0F2027;
inline constexpr QRgb petrol = 0xFF203A43;
inline constexpr QRgb petrolLight = 0xFF2C5364;

// The chat room.
inline constexpr QRgb inkSlate = 0xFF2D3142; // own bubbles
inline constexpr QRgb cloud = 0xFFF1F3F6;    // the composer's field

} // namespace Palette
