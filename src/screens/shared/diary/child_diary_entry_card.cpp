/*
 * Builds a diary entry card. The helpers in the anonymous namespace pick the media icon and the
 * emoji circle, and the constructor lays out the mark, the texts, the optional media button and
 * the time by hand. mediaButtonText and accessibleText are static so they can be used without a
 * card; the constructor uses both.
 */
#include "screens/shared/diary/child_diary_entry_card.h"

#include "models/event_type.h"
#include "services/rules/diary_entry_formats.h"
#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "theme/material_icons.h"
#include "theme/surface_style.h"
#include "widgets/themed_label.h"
#include "widgets/universal_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

bool isSingleVideo(const DailyEvent& entry) {
    // Only a single attachment can count as a video; two videos count as many attachments.
    return entry.mediaAssets.size() == 1 && entry.mediaAssets.first().mediaType == MediaAsset::video;
}

char32_t mediaIcon(const DailyEvent& entry) {
    // Example: three attachments of any type give the library icon, and mediaButtonText gives "3
    // Allegati".
    if (entry.mediaAssets.size() > 1) return MaterialIcons::photo_library;
    return isSingleVideo(entry) ? MaterialIcons::videocam : MaterialIcons::camera_alt;
}

QWidget* emojiCircle(const DailyEvent& entry, const QColor& colour, QWidget* parent) {
    auto* circle = new QWidget(parent);
    circle->setObjectName(u"entryEmojiCircle"_s);
    circle->setFixedSize(44, 44);
    // A plain QWidget paints a styled background only with this attribute, which the tinted circle
    // needs.
    circle->setAttribute(Qt::WA_StyledBackground);
    QColor patch = colour;
    // The kind's colour at 15% opacity; a radius of 22 on a 44-pixel square makes a circle.
    patch.setAlphaF(0.15f);
    Style::surface(circle, {.background = patch, .radius = 22});
    auto* layout = new QHBoxLayout(circle);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(
        new UniversalIcon(IconData::emoji(diary_entry::kindEmoji(entry.type)), std::nullopt, 22, circle), 0,
        Qt::AlignCenter);
    return circle;
}

} // namespace

QString ChildDiaryEntryCard::accessibleText(const DailyEvent& entry) {
    QStringList parts{entry.title};
    // A meal gets no time, the same as the visible card, so the reader speaks what is shown.
    if (entry.type != EventType::meal) parts.append(entry.date.toLocalTime().toString(u"HH:mm"_s));
    // simplified joins line breaks and runs of spaces into single spaces. An empty description is
    // left out, so the text never ends in ", ".
    const QString description = diary_entry::shownDescription(entry).simplified();
    if (!description.isEmpty()) parts.append(description);
    return parts.join(u", "_s);
}

QString ChildDiaryEntryCard::mediaButtonText(const DailyEvent& entry) {
    const qsizetype count = entry.mediaAssets.size();
    if (count == 0) return {};
    if (count > 1) return QString::number(count) + u" Allegati"_s;
    return isSingleVideo(entry) ? u"Video"_s : u"Foto"_s;
}

ChildDiaryEntryCard::ChildDiaryEntryCard(const DailyEvent& entry, QWidget* parent)
    : PremiumCard(nullptr, parent)
    , m_entry(entry) {
    setObjectName(u"diaryEntryCard"_s);
    // A tap and a long press are both enabled; the card itself does nothing with them.
    setClickable(true);
    setLongPressable(true);
    const QColor colour = EventTypeExtension::color(entry.type);

    // Laid by hand, not a ListTile: the title and description wrap, the media button sits under them and
    // the time stands at the top right.
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(14);
    // AlignTop keeps the circle level with the title when the texts wrap onto several lines.
    row->addWidget(emojiCircle(entry, colour, content), 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* title = themedLabel(entry.title, AppTheme::font(TextStyle::bodyLarge, QFont::Bold),
                              AppTheme::textDark, content);
    title->setObjectName(u"entryTitleLabel"_s);
    texts->addWidget(title);
    auto* description = wrappedLabel(diary_entry::shownDescription(entry), AppTheme::font(TextStyle::body),
                                     AppTheme::textGrey, content);
    description->setObjectName(u"entryDescriptionLabel"_s);
    texts->addWidget(description);
    // The button exists only for an entry with attachments; otherwise m_media stays null.
    if (!entry.mediaAssets.isEmpty()) {
        m_media = new QPushButton(mediaButtonText(entry), content);
        m_media->setObjectName(u"entryMediaButton"_s);
        m_media->setIcon(UniversalIcon::toIcon(mediaIcon(entry), colour, 18));
        m_media->setCursor(Qt::PointingHandCursor);
        Style::button(m_media, ButtonVariant::outlined, {.colour = colour, .size = ButtonSize::compact});
        texts->addWidget(m_media, 0, Qt::AlignLeft);
    }
    // The texts take all the spare width, which pushes the time to the right edge.
    row->addLayout(texts, 1);

    // A meal is told by what was eaten, not by when.
    if (entry.type != EventType::meal) {
        auto* time =
            themedLabel(entry.date.toLocalTime().toString(u"HH:mm"_s),
                        AppTheme::font(TextStyle::footnote, QFont::Bold), AppTheme::textGrey, content);
        time->setObjectName(u"entryTimeLabel"_s);
        row->addWidget(time, 0, Qt::AlignTop);
    }
    setChild(content);
    // Uses the same static text that tests or other callers can build without a card.
    setAccessibleName(accessibleText(entry));
}
