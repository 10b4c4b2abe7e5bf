/*
 * Builds a diary entry card for one of two readers. Reader changes the object name, whether a long
 * press is enabled, the mark, the description colour, the media button's label and icon, whether a
 * meal shows its time, and the accessible text. The helpers in the anonymous namespace share the
 * time format and the media icon rules, and the static text helpers are used without a card too.
 */
#include "screens/shared/diary/diary_entry_card.h"

#include "models/event_type.h"
#include "services/rules/diary_entry_formats.h"
#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "theme/event_type_icon.h"
#include "theme/material_icons.h"
#include "widgets/box_layouts.h"
#include "widgets/themed_label.h"
#include "widgets/tinted_icon_circle.h"
#include "widgets/universal_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

bool isSingleVideo(const DailyEvent& entry) {
    return entry.mediaAssets.size() == 1 && entry.mediaAssets.first().mediaType == MediaAsset::video;
}

// Only the icon for several attachments differs by reader; one video or one photo gets the same
// icon for both.
char32_t mediaIcon(const DailyEvent& entry, DiaryEntryCard::Reader reader) {
    if (entry.mediaAssets.size() > 1)
        return reader == DiaryEntryCard::Reader::staff ? MaterialIcons::photo_library
                                                       : MaterialIcons::collections;
    return isSingleVideo(entry) ? MaterialIcons::videocam : MaterialIcons::camera_alt;
}

// The stored time is shown in local time as hours and minutes, with no date.
QString timeOf(const DailyEvent& entry) {
    return entry.date.toLocalTime().toString(u"HH:mm"_s);
}

} // namespace

QString DiaryEntryCard::accessibleText(const DailyEvent& entry) {
    QStringList parts{entry.title};
    // Here a meal has no time, which matches only the staff card; the family card's name is built
    // separately below.
    if (entry.type != EventType::meal) parts.append(timeOf(entry));
    const QString description = diaryEntry::shownDescription(entry).simplified();
    if (!description.isEmpty()) parts.append(description);
    return parts.join(u", "_s);
}

QString DiaryEntryCard::mediaButtonText(const DailyEvent& entry) {
    const qsizetype count = entry.mediaAssets.size();
    if (count == 0) return {};
    if (count > 1) return QString::number(count) + u" Allegati"_s;
    return isSingleVideo(entry) ? u"Video"_s : u"Foto"_s;
}

DiaryEntryCard::DiaryEntryCard(const DailyEvent& entry, Reader reader, QWidget* parent)
    : PremiumCard(nullptr, parent)
    , m_entry(entry) {
    const bool staff = reader == Reader::staff;
    // The object names tell the two readers' cards apart.
    setObjectName(staff ? u"diaryEntryCard"_s : u"familyDiaryEntryCard"_s);
    setClickable(true);
    // Only the staff card can be long pressed.
    setLongPressable(staff);
    const QColor colour = EventTypeExtension::color(entry.type);
    const QString description = diaryEntry::shownDescription(entry);

    // Laid by hand, not a ListTile: the title and description wrap, the media button sits under them, and
    // the mark and the time stand at the top (a ListTile centres its ends).
    auto* content = new QWidget;
    auto* row = rowLayout(content, 14, {16, 12, 16, 12});
    // Staff see the kind's emoji, and the family sees the kind's icon, both on the kind's colour.
    const IconData mark = staff ? IconData::emoji(diaryEntry::kindEmoji(entry.type))
                                : IconData::material(EventTypeExtension::icon(entry.type));
    auto* circle = new TintedIconCircle(mark, colour, 44, content);
    circle->setObjectName(u"entryMark"_s);
    row->addWidget(circle, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* title = wrappedLabel(entry.title, AppTheme::font(TextStyle::bodyLarge, QFont::Bold),
                               AppTheme::textDark, content);
    title->setObjectName(u"entryTitleLabel"_s);
    texts->addWidget(title);
    auto* text = wrappedLabel(description, AppTheme::font(TextStyle::body),
                              AppTheme::color(staff ? AppTheme::textGrey : Palette::grey700), content);
    text->setObjectName(u"entryDescriptionLabel"_s);
    texts->addWidget(text);
    if (!entry.mediaAssets.isEmpty()) {
        const QString label = mediaButtonText(entry);
        // Example: one photo gives "Foto" on the staff card and "Visualizza Foto" on the family
        // card.
        m_media = new QPushButton(staff ? label : u"Visualizza "_s + label, content);
        m_media->setObjectName(u"entryMediaButton"_s);
        m_media->setIcon(UniversalIcon::toIcon(mediaIcon(entry, reader), colour, 18));
        m_media->setCursor(Qt::PointingHandCursor);
        Style::button(m_media, ButtonVariant::outlined, {.colour = colour, .size = ButtonSize::compact});
        texts->addWidget(m_media, 0, Qt::AlignLeft);
    }
    row->addLayout(texts, 1);

    // The staff tell a meal by what was eaten, not by when.
    if (!staff || entry.type != EventType::meal) {
        auto* time = themedLabel(timeOf(entry), AppTheme::font(TextStyle::footnote, QFont::Bold),
                                 AppTheme::textGrey, content);
        time->setObjectName(u"entryTimeLabel"_s);
        row->addWidget(time, 0, Qt::AlignTop);
    }
    setChild(content);
    // Staff get one spoken string. The family gets the title and time as the name, even for a
    // meal, with the unsimplified description as the accessible description.
    if (staff) {
        setAccessibleName(accessibleText(entry));
    } else {
        setAccessibleName(entry.title + u", "_s + timeOf(entry));
        setAccessibleDescription(description);
    }
}
