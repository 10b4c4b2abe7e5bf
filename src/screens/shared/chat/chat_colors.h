#pragma once

// Colours of the chat room's bubbles and composer.

#include <QRgb>

namespace ChatColors {

inline constexpr QRgb ownBubble = 0xFF2D3142; // dark slate
inline constexpr QRgb ownText = 0xFFFFFFFF;
inline constexpr QRgb ownTime = 0xB3FFFFFF; // white at 70 %
inline constexpr QRgb otherBubble = 0xFFFFFFFF;
inline constexpr QRgb otherText = 0xDD000000; // near black
inline constexpr QRgb otherTime = 0xFF9E9E9E; // grey
inline constexpr QRgb bubbleShadow = 0x14000000;
inline constexpr QRgb senderName = 0xFFFF5722; // deep orange
inline constexpr QRgb readTick = 0xFF40C4FF;   // light blue
inline constexpr QRgb unreadTick = 0x8AFFFFFF; // faint white
inline constexpr QRgb sendButton = 0xFFFF9800; // orange
inline constexpr QRgb composerField = 0xFFF1F3F6;
inline constexpr QRgb readOnlyNote = 0xFF9E9E9E;

} // namespace ChatColors
