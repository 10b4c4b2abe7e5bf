/*
 * Builds, on first use, the fixed lists the class sheet offers. There are twelve colours, then
 * icon descriptors: eleven icon-font glyphs followed by twenty-three emoji. Both lists keep the
 * order written here, so a choice can be found again by its position.
 */
#include "theme/class_choices.h"

#include "theme/material_icons.h"
#include "theme/palette.h"

using namespace Qt::StringLiterals;

namespace {
// The three 500 shades that only classes use.
constexpr QRgb cyan500 = 0xFF00BCD4;
constexpr QRgb lightGreen500 = 0xFF8BC34A;
constexpr QRgb deepPurple500 = 0xFF673AB7;
} // namespace

// The function-local static is filled once on the first call; each later call returns the same
// list.
const QList<QColor>& classColorChoices() {
    static const QList<QColor> colours = [] {
        QList<QColor> list;
        for (const QRgb colour :
             {cyan500, Palette::teal500, Palette::green500, lightGreen500, Palette::orange500,
              Palette::deepOrange500, Palette::red500, Palette::pink500, Palette::purple500, deepPurple500,
              Palette::indigo500, Palette::blue500})
            list.append(QColor::fromRgba(colour));
        // Twelve entries: cyan, teal, green, light green, orange, deep orange, red, pink, purple,
        // deep purple, indigo and blue.
        return list;
    }();
    return colours;
}

const QList<IconDescriptor>& classIconChoices() {
    // Each descriptor carries the codepoint as an int and a family tag, "MaterialIcons" or
    // "Emoji", with its optional field left empty.
    static const QList<IconDescriptor> icons = [] {
        QList<IconDescriptor> list;
        for (const char32_t glyph :
             {MaterialIcons::star, MaterialIcons::pets, MaterialIcons::face, MaterialIcons::rocket_launch,
              MaterialIcons::music_note, MaterialIcons::brush, MaterialIcons::sports_soccer,
              MaterialIcons::castle, MaterialIcons::wb_sunny, MaterialIcons::beach_access,
              MaterialIcons::sailing})
            list.append(IconDescriptor{int(glyph), u"MaterialIcons"_s, std::nullopt});
        // From the butterfly (U+1F98B) to the balloon (U+1F388).
        for (const int emoji : {0x1F98B, 0x1F41B, 0x1F41E, 0x1F423, 0x1F343, 0x1F95A, 0x1F41D, 0x1F40C,
                                0x1F438, 0x1F422, 0x1F43B, 0x1F430, 0x1F98A, 0x1F42C, 0x1F427, 0x1F989,
                                0x1F33B, 0x1F344, 0x1F31F, 0x1F308, 0x1F3A8, 0x1F9F8, 0x1F388})
            list.append(IconDescriptor{emoji, u"Emoji"_s, std::nullopt});
        // The font glyphs come first, at positions 0 to 10, and the emoji at 11 to 33.
        return list;
    }();
    return icons;
}
