/*
 * Builds a settings entry as a clickable PremiumCard whose single child is a row. The row holds a
 * 44-pixel square tinted with the entry colour at 12% opacity around a 24-pixel icon, a stretching
 * column with the title and a wrapped grey subtitle, and a grey chevron. The title and subtitle
 * are kept for the accessors and also set as the accessible name and description.
 * settingsSectionHeader separately makes the small bold grey label used as a section title.
 */
#include "screens/settings/settings_tile.h"

#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "theme/surface_style.h"
#include "widgets/themed_label.h"
#include "widgets/universal_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

SettingsTile::SettingsTile(char32_t icon, QRgb color, const QString& title, const QString& subtitle,
                           QWidget* parent)
    : PremiumCard(nullptr, parent)
    , m_title(title)
    , m_subtitle(subtitle) {
    setObjectName(u"settingsTile"_s);
    setClickable(true);
    setAccessibleName(title);
    setAccessibleDescription(subtitle);
    setPadding(QMargins(16, 12, 12, 12));

    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);

    auto* square = new QWidget(content);
    square->setObjectName(u"tileIconSquare"_s);
    square->setFixedSize(44, 44);
    // A radius of 12 on the 44-pixel square gives rounded corners. The icon is centred inside the
    // square through a zero-margin layout.
    Style::surface(square, {.background = AppTheme::withOpacity(color, 0.12), .radius = 12});
    auto* squareLayout = new QVBoxLayout(square);
    squareLayout->setContentsMargins(0, 0, 0, 0);
    squareLayout->addWidget(new UniversalIcon(IconData::material(icon), QColor::fromRgba(color), 24, square),
                            0, Qt::AlignCenter);
    row->addWidget(square);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* titleLabel = themedLabel(title, AppTheme::font(TextStyle::bodyLarge, QFont::DemiBold),
                                   AppTheme::textDark, content);
    titleLabel->setObjectName(u"tileTitleLabel"_s);
    texts->addWidget(titleLabel);
    auto* subtitleLabel =
        wrappedLabel(subtitle, AppTheme::font(TextStyle::footnote), AppTheme::textGrey, content);
    subtitleLabel->setObjectName(u"tileSubtitleLabel"_s);
    texts->addWidget(subtitleLabel);
    // A stretch factor of 1 lets the text column take all spare width, which pins the chevron to
    // the right edge.
    row->addLayout(texts, 1);

    row->addWidget(new UniversalIcon(IconData::material(MaterialIcons::chevron_right),
                                     AppTheme::color(AppTheme::textGrey), 22, content));
    setChild(content);
}

QLabel* settingsSectionHeader(const QString& title, QWidget* parent) {
    // The text is uppercased when the label is made, so anything that reads the label's text gets
    // the capitalised form, not the title as it was passed.
    auto* label = new QLabel(title.toUpper(), parent);
    label->setObjectName(u"sectionHeaderLabel"_s);
    label->setFont(AppTheme::font(TextStyle::footnote, QFont::Bold));
    Style::surface(label, {.text = AppTheme::color(AppTheme::textGrey), .padding = {4, 8, 4, 0}});
    return label;
}
