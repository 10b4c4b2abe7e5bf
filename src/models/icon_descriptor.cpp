/*
 * Turns stored icon columns into a descriptor, overriding the font package whenever the family
 * names the bundled community font.
 */
#include "models/icon_descriptor.h"

using namespace Qt::StringLiterals;

bool IconDescriptor::isCommunityFamily(const QString& family) {
    // Only these two spellings match; any other capitalisation keeps its stored package.
    return family == u"materialDesignIcons"_s || family == u"MaterialDesignIcons"_s;
}

IconDescriptor IconDescriptor::fromStored(int codePoint, const std::optional<QString>& family,
                                          const std::optional<QString>& package) {
    IconDescriptor icon{codePoint, family, package};
    if (family && isCommunityFamily(*family)) icon.fontPackage = communityIconsPackage;
    return icon;
}
