/*
 * Builds the card for one diary entry as families see it: the kind's icon on a tint of its colour,
 * then the title and the shown description with an optional media button under them, and the local
 * time at the right edge. The card is made clickable here, but what a click does is up to whoever
 * connects to it. The entry is kept as a member so entry() can return it later.
 */
#include "screens/parent/family_diary_entry_card.h"

#include "models/event_type.h"
#include "screens/shared/diary/child_diary_entry_card.h"
#include "services/rules/diary_entry_formats.h"
#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "theme/material_icons.h"
#include "widgets/themed_label.h"
#include "widgets/tinted_icon_circle.h"
#include "widgets/universal_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Only an entry with exactly one attachment, and that attachment a video, counts; one photo, or
// two videos, do not.
bool isSingleVideo(const DailyEvent& entry) {
    return entry.mediaAssets.size() == 1 && entry.mediaAssets.first().mediaType == MediaAsset::video;
}

// Two or more attachments take the collections icon whatever their kinds; a single one takes the
// video camera or the camera by its media type. In this file it is only reached when the list is
// not empty.
char32_t mediaIcon(const DailyEvent& entry) {
    if (entry.mediaAssets.size() > 1) return MaterialIcons::collections;
    return isSingleVideo(entry) ? MaterialIcons::videocam : MaterialIcons::camera_alt;
}

} // namespace

// Any kind beyond these five, the attendance kinds among them, falls through the default to the
// note icon.
char32_t FamilyDiaryEntryCard::kindIcon(EventType type) {
    switch (type) {
    case EventType::sleep:
        return MaterialIcons::bed;
    case EventType::meal:
        return MaterialIcons::restaurant;
    case EventType::bathroom:
        return MaterialIcons::baby_changing_station;
    case EventType::activity:
        return MaterialIcons::palette;
    case EventType::payment:
        return MaterialIcons::attach_money;
    default:
        return MaterialIcons::note;
    }
}

FamilyDiaryEntryCard::FamilyDiaryEntryCard(const DailyEvent& entry, QWidget* parent)
    : PremiumCard(nullptr, parent)
    , m_entry(entry) {
    setObjectName(u"familyDiaryEntryCard"_s);
    setClickable(true);
    const QColor colour = EventTypeExtension::color(entry.type);
    // The time of day in the device's local zone, on a 24-hour clock (for example 14:05); the
    // clock label and the accessible name use this same string.
    const QString time = entry.date.toLocalTime().toString(u"HH:mm"_s);
    const QString description = diary_entry::shownDescription(entry);

    // Laid by hand, not a ListTile: as the staff's entry card (wrapped texts, media button under them).
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(14);
    // Aligned to the top so that a title wrapped over several lines grows downward beside the icon
    // instead of centring it.
    row->addWidget(new TintedIconCircle(kindIcon(entry.type), colour, 44, content), 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* title = wrappedLabel(entry.title, AppTheme::font(TextStyle::bodyLarge, QFont::Bold),
                               AppTheme::textDark, content);
    title->setObjectName(u"entryTitleLabel"_s);
    texts->addWidget(title);
    auto* text = wrappedLabel(description, AppTheme::font(TextStyle::body), AppTheme::color(Palette::grey700),
                              content);
    text->setObjectName(u"entryDescriptionLabel"_s);
    texts->addWidget(text);
    // With no attachments no button is made and m_media stays null, which is what mediaButton()
    // reports.
    if (!entry.mediaAssets.isEmpty()) {
        m_media = new QPushButton(u"Visualizza "_s + ChildDiaryEntryCard::mediaButtonText(entry), content);
        m_media->setObjectName(u"entryMediaButton"_s);
        m_media->setIcon(UniversalIcon::toIcon(mediaIcon(entry), colour, 18));
        m_media->setCursor(Qt::PointingHandCursor);
        Style::button(m_media, ButtonVariant::outlined, {.colour = colour, .size = ButtonSize::compact});
        texts->addWidget(m_media, 0, Qt::AlignLeft);
    }
    // Stretch 1 gives the texts all the spare width, which keeps the clock at the right edge.
    row->addLayout(texts, 1);

    auto* clock =
        themedLabel(time, AppTheme::font(TextStyle::footnote, QFont::Bold), AppTheme::textGrey, content);
    clock->setObjectName(u"entryTimeLabel"_s);
    row->addWidget(clock, 0, Qt::AlignTop);
    setChild(content);
    // Screen readers get the title and time joined by a comma as the name, and the shown
    // description as the detail.
    setAccessibleName(entry.title + u", "_s + time);
    setAccessibleDescription(description);
}
