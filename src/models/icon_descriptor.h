#pragma once

#include <QMetaType>
#include <QString>
#include <optional>

// A picture stored as a glyph: code point, font family and font package. The family "Emoji" stands for
// an emoji whose code point is its Unicode scalar value.
struct IconDescriptor {
    // The glyph a class row without `icon_code` shows.
    static constexpr int defaultCodePoint = 0xE165;
    // The package of the community Material Design Icons font the application carries; families that
    // name that font always take their glyphs from it, whatever the row says.
    static inline const QString communityIconsPackage = QStringLiteral("material_design_icons");

    int codePoint = defaultCodePoint;
    std::optional<QString> fontFamily;
    std::optional<QString> fontPackage;

    // Applies the rule on community-font families to a stored family and package.
    static IconDescriptor fromStored(int codePoint, const std::optional<QString>& family,
                                     const std::optional<QString>& package);
    static bool isCommunityFamily(const QString& family);

    bool isEmoji() const { return fontFamily == QStringLiteral("Emoji"); }

    bool operator==(const IconDescriptor&) const = default;
};

Q_DECLARE_METATYPE(IconDescriptor)
