/*
 * Builds one clickable chat-hub card. The content row is built first and then handed to a
 * PremiumCard, which is the widget returned under `parent`, and the title is also the card's
 * accessible name.
 */
#include "screens/educator/chat_hub_card.h"

#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "theme/surface_style.h"
#include "widgets/premium_card.h"
#include "widgets/themed_label.h"
#include "widgets/universal_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

PremiumCard* chatHubCard(char32_t icon, QRgb colour, const QString& title, const QString& subtitle,
                         QWidget* parent) {
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(14);
    // The avatar is a 44×44 square with radius 22, half its side, so the surface draws a circle:
    // the entry colour at 12% opacity behind the icon in the full colour.
    auto* avatar = new QWidget(content);
    avatar->setFixedSize(44, 44);
    Style::surface(avatar, {.background = AppTheme::withOpacity(colour, 0.12), .radius = 22});
    auto* avatarLayout = new QHBoxLayout(avatar);
    avatarLayout->setContentsMargins(0, 0, 0, 0);
    avatarLayout->addWidget(new UniversalIcon(IconData::material(icon), QColor::fromRgba(colour), 24, avatar),
                            0, Qt::AlignCenter);
    row->addWidget(avatar);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* heading =
        themedLabel(title, AppTheme::font(TextStyle::bodyLarge, QFont::Bold), AppTheme::textDark, content);
    heading->setObjectName(u"chatTitleLabel"_s);
    texts->addWidget(heading);
    texts->addWidget(
        wrappedLabel(subtitle, AppTheme::font(TextStyle::footnote), AppTheme::textGrey, content));
    // Stretch factor 1 gives the text column all the spare width, which pushes the chevron to the
    // right edge.
    row->addLayout(texts, 1);
    row->addWidget(new UniversalIcon(IconData::material(MaterialIcons::chevron_right),
                                     AppTheme::color(AppTheme::textGrey), 24, content));
    auto* card = new PremiumCard(content, parent);
    card->setObjectName(u"chatCard"_s);
    card->setClickable(true);
    card->setAccessibleName(title);
    return card;
}
