#pragma once

// What each colour of the chat room's bubbles and composer is for; the colours come from the palette.

#include "theme/palette.h"

namespace ChatColors {

inline constexpr QRgb ownBubble = Palette::inkSlate;
inline constexpr QRgb ownText = Palette::white;
inline constexpr QRgb ownTime = Palette::withAlpha(Palette::white, 179); // 70 %
inline constexpr QRgb otherBubble = Palette::white;
inline constexpr QRgb otherText = Palette::withAlpha(Palette::black, 221); // near black
inline constexpr QRgb otherTime = Palette::grey500;
inline constexpr QRgb bubbleShadow = Palette::withAlpha(Palette::black, 20);
inline constexpr QRgb senderName = Palette::deepOrange500;
inline constexpr QRgb readTick = Palette::lightBlueA200;
inline constexpr QRgb unreadTick = Palette::withAlpha(Palette::white, 138); // faint
inline constexpr QRgb sendButton = Palette::orange500;
inline constexpr QRgb composerField = Palette::cloud;
inline constexpr QRgb readOnlyNote = Palette::grey500;

} // namespace ChatColors
