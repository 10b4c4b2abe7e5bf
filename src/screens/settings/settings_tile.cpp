#include "screens/settings/settings_tile.h"

#include "theme/app_theme.h"
#include "theme/material_icons.h"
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
    square->setAttribute(Qt::WA_StyledBackground);
    square->setFixedSize(44, 44);
    square->setStyleSheet(u"QWidget#tileIconSquare { background: %1; border-radius: 12px; }"_s.arg(
        AppTheme::css(AppTheme::withOpacity(color, 0.12))));
    auto* squareLayout = new QVBoxLayout(square);
    squareLayout->setContentsMargins(0, 0, 0, 0);
    squareLayout->addWidget(new UniversalIcon(IconData::material(icon), QColor::fromRgba(color), 24, square),
                            0, Qt::AlignCenter);
    row->addWidget(square);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* titleLabel = themedLabel(title, AppTheme::font(16, QFont::DemiBold), AppTheme::textDark, content);
    titleLabel->setObjectName(u"tileTitleLabel"_s);
    texts->addWidget(titleLabel);
    auto* subtitleLabel = wrappedLabel(subtitle, AppTheme::font(13), AppTheme::textGrey, content);
    subtitleLabel->setObjectName(u"tileSubtitleLabel"_s);
    texts->addWidget(subtitleLabel);
    row->addLayout(texts, 1);

    row->addWidget(new UniversalIcon(IconData::material(MaterialIcons::chevron_right),
                                     AppTheme::color(AppTheme::textGrey), 22, content));
    setChild(content);
}

QLabel* settingsSectionHeader(const QString& title, QWidget* parent) {
    auto* label = new QLabel(title.toUpper(), parent);
    label->setObjectName(u"sectionHeaderLabel"_s);
    label->setFont(AppTheme::font(13, QFont::Bold));
    label->setStyleSheet(u"color: %1; padding: 8px 4px 0px 4px;"_s.arg(AppTheme::css(AppTheme::textGrey)));
    return label;
}
