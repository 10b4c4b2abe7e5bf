/*
 * Builds one announcement as a PremiumCard holding a single column. From top to bottom it holds a
 * header row, an administration by-line with the audience pill, a divider, the selectable text, an
 * attachment button, and the italic footer used outside administration. The Look decides whether
 * the delete icon exists and which of the two author lines appears. Important announcements get a
 * red outline and a warning icon before the title. The card only emits deleteRequested; removing
 * the announcement is left to whoever listens.
 */
#include "screens/shared/board/announcement_card.h"

#include "screens/shared/board/board_marks.h"
#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "theme/material_icons.h"
#include "theme/surface_style.h"
#include "utils/italian_date.h"
#include "widgets/box_layouts.h"
#include "widgets/icon_button.h"
#include "widgets/system_opener.h"
#include "widgets/themed_label.h"
#include "widgets/universal_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

AnnouncementCard::AnnouncementCard(const Announcement& announcement, const Look& look, QWidget* parent)
    : PremiumCard(nullptr, parent)
    , m_announcement(announcement) {
    setObjectName(u"announcementCard"_s);
    setCornerRadius(16);
    // The outline and the warning icon both depend on isImportant, so they always appear together.
    if (announcement.isImportant) setOutline(AppTheme::color(AppTheme::errorRed));

    auto* content = new QWidget;
    auto* column = columnLayout(content, 8, {16, 16, 16, 16});

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    if (announcement.isImportant) {
        auto* mark = new UniversalIcon(IconData::material(MaterialIcons::warning),
                                       AppTheme::color(AppTheme::errorRed), 20, content);
        mark->setObjectName(u"importantMark"_s);
        mark->setAccessibleName(u"Importante"_s);
        header->addWidget(mark);
    }
    auto* title =
        wrappedLabel(announcement.title, AppTheme::font(TextStyle::title), AppTheme::textDark, content);
    title->setObjectName(u"announcementTitleLabel"_s);
    // The title takes all spare width in the header, which pushes the delete icon to the right.
    header->addWidget(title, 1);
    // The delete icon exists only for deletable looks, and deleteButton() stays null otherwise. It
    // is aligned to the top so that it stays beside the first line of a wrapped title.
    if (look.deletable) {
        m_delete = iconButton(MaterialIcons::delete_, u"Elimina Avviso"_s,
                              AppTheme::color(AppTheme::errorRed), 20, content);
        m_delete->setObjectName(u"deleteAnnouncementButton"_s);
        connect(m_delete, &QToolButton::clicked, this, &AnnouncementCard::deleteRequested);
        header->addWidget(m_delete, 0, Qt::AlignTop);
    }
    column->addLayout(header);

    // Both author lines share this prefix. The administration by-line appends the date without the
    // time, while the footer adds ", HH:mm".
    const QString author = u"Da: "_s + announcement.author + u" • "_s;
    if (look.administration) {
        auto* byLine = new QHBoxLayout;
        auto* from = themedLabel(author + ItalianDate::format(announcement.date, u"dd MMM yyyy"_s),
                                 AppTheme::font(TextStyle::caption), AppTheme::textGrey, content);
        from->setObjectName(u"announcementFooterLabel"_s);
        byLine->addWidget(from, 1);
        // The class list from the Look is passed so the pill can name the class of a class
        // audience.
        byLine->addWidget(board::audiencePill(announcement.targetAudience, announcement.targetClassId,
                                              look.classes, content));
        column->addLayout(byLine);
    }
    column->addWidget(Style::dividerLine(content));
    auto* text =
        wrappedLabel(announcement.content, AppTheme::font(TextStyle::callout), AppTheme::textDark, content);
    text->setObjectName(u"announcementContentLabel"_s);
    // Only mouse selection is enabled, so the text can be copied but not edited or navigated by
    // keyboard.
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(text);

    // The button is created only for a present, non-empty address; otherwise attachmentButton()
    // stays null.
    if (announcement.attachmentUrl && !announcement.attachmentUrl->isEmpty()) {
        m_attachment = new QPushButton(u"Scarica Allegato"_s, content);
        m_attachment->setObjectName(u"attachmentButton"_s);
        m_attachment->setIcon(
            UniversalIcon::toIcon(MaterialIcons::attach_file, AppTheme::color(Palette::blue900), 18));
        Style::button(m_attachment, ButtonVariant::secondary,
                      {.colour = AppTheme::color(Palette::blue900), .size = ButtonSize::compact});
        // The address is captured by value, so the click handler does not refer back to the
        // announcement.
        const QString address = *announcement.attachmentUrl;
        connect(m_attachment, &QPushButton::clicked, this, [address] { openStoredLink(address); });
        column->addWidget(m_attachment, 0, Qt::AlignLeft);
    }

    // Outside administration the author and full date go in a right-aligned italic footer below
    // the text, instead of the by-line under the title.
    if (!look.administration) {
        QFont font = AppTheme::font(TextStyle::caption);
        font.setItalic(true);
        auto* footer = themedLabel(author + ItalianDate::format(announcement.date, u"dd MMM yyyy, HH:mm"_s),
                                   font, AppTheme::textGrey, content);
        footer->setObjectName(u"announcementFooterLabel"_s);
        footer->setAlignment(Qt::AlignRight);
        column->addWidget(footer);
    }
    setChild(content);
}
