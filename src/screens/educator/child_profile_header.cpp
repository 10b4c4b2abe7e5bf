/*
 * Draws the top of a child's page. A collapsing bar carries the child's title and, as its hero, a
 * portrait that can be clicked, with a birthday badge. A details block shows the birth date with
 * age and the allergies, and a dialog enlarges the photo. ChildProfileHeader creates its
 * ChildPortrait on the first setChild and afterwards only forwards changed data. The portrait
 * rebuilds its avatar and badge on each call and opens showPhotoDialog when clicked with a photo
 * address. ChildProfileDetails stands apart and only updates its two labels.
 */
#include "screens/educator/child_profile_header.h"

#include "screens/shared/gallery/gallery_picture_page.h"
#include "services/rules/child_birthday.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "theme/surface_style.h"
#include "utils/run_detached.h"
#include "widgets/app_ui.h"
#include "widgets/box_layouts.h"
#include "widgets/child_avatar.h"
#include "widgets/themed_label.h"
#include "widgets/universal_icon.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Room beside the photo for the tomorrow pill, kept on both sides so that the photo stays centred.
constexpr int portraitMargin = 24;

// A white material icon, 16 pixels, for the badges.
QWidget* badgeIcon(char32_t icon, QWidget* parent) {
    return new UniversalIcon(IconData::material(icon), QColor(Qt::white), 16, parent);
}

// Returns null for no mark, and the caller checks for it. A today mark gets a cake on pink; the
// other mark gets an hourglass and a party icon on orange.
QWidget* birthdayBadge(birthday::Mark mark, QWidget* parent) {
    if (mark == birthday::Mark::none) return nullptr;
    auto* badge = new QWidget(parent);
    auto* row = rowLayout(badge, 2, {6, 6, 6, 6});
    if (mark == birthday::Mark::today) {
        badge->setObjectName(u"birthdayTodayBadge"_s);
        badge->setAccessibleName(u"Compleanno oggi"_s);
        Style::surface(badge, {.background = AppTheme::color(Palette::pinkA200), .radius = 14});
        row->addWidget(badgeIcon(MaterialIcons::cake, badge));
    } else {
        badge->setObjectName(u"birthdayTomorrowBadge"_s);
        badge->setAccessibleName(u"Compleanno domani"_s);
        Style::surface(badge, {.background = AppTheme::color(Palette::orange500), .radius = 14});
        row->addWidget(badgeIcon(MaterialIcons::hourglass_bottom, badge));
        row->addWidget(badgeIcon(MaterialIcons::celebration, badge));
    }
    // For a plain QWidget, Qt paints a style-sheet background only with this attribute.
    badge->setAttribute(Qt::WA_StyledBackground);
    // The badge is sized here so that its width and height are known when the portrait places it.
    badge->adjustSize();
    return badge;
}

} // namespace

ChildPortrait::ChildPortrait(QWidget* parent)
    : QAbstractButton(parent) {
    setObjectName(u"childPortrait"_s);
    // The width adds the 24-pixel margin on each side of the photo; the height leaves 6 pixels
    // below the photo for the badge.
    setFixedSize(photoSize + 2 * portraitMargin, photoSize + 6);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // A click does nothing without an address. The portrait is also disabled in that case.
        if (!m_photoAddress.isEmpty()) showPhotoDialog(this, m_photoAddress);
    });
}

void ChildPortrait::setChild(const ChildInfo& info, QDate today) {
    // The old avatar and badge are replaced. On the first call both are null, and deleting them
    // does nothing.
    delete m_avatar;
    delete m_badge;
    m_avatar = new ChildAvatar(info, QColor(Qt::white), photoSize, this);
    // The avatar lets mouse events through, so clicks reach the portrait button.
    m_avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_avatar->move(portraitMargin, 0);
    m_avatar->show();
    m_badge = birthdayBadge(birthday::markFor(info.dateOfBirth.date(), today), this);
    // The badge's left edge is the smaller of the widget's right edge minus the badge width and 28
    // pixels before the photo's right edge, and its bottom edge is on the widget's bottom. If
    // photoSize were 100, the widget would be 148 wide, and a 40-wide badge would sit at x =
    // min(108, 96) = 96.
    if (m_badge) {
        m_badge->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Over the photo's lower right edge.
        m_badge->move(qMin(width() - m_badge->width(), portraitMargin + photoSize - 28),
                      height() - m_badge->height());
        m_badge->show();
    }
    m_photoAddress = info.profilePhotoPath.value_or(QString());
    // Only a photo can be opened; without one the portrait is a picture, not a control.
    setEnabled(!m_photoAddress.isEmpty());
    setFocusPolicy(m_photoAddress.isEmpty() ? Qt::NoFocus : Qt::StrongFocus);
    setAccessibleName(m_photoAddress.isEmpty() ? u"Nessuna foto"_s : u"Ingrandisci la foto"_s);
    // The accessible name is set just before, so the tooltip repeats it. Without a photo there is
    // no tooltip.
    setToolTip(m_photoAddress.isEmpty() ? QString() : accessibleName());
}

// The button draws nothing itself; only its avatar and badge children show.
void ChildPortrait::paintEvent(QPaintEvent*) {}

ChildProfileHeader::ChildProfileHeader(QWidget* parent)
    : CollapsingHeader(QString(), parent) {
    setObjectName(u"childProfileHeader"_s);
    // A bar alone until there is a child to show.
    setHeights(barHeight, barHeight);
}

void ChildProfileHeader::setChild(const ChildInfo& info, QDate today) {
    // Every list change lands here; the photo is made again only when something it shows changed.
    if (m_portrait && info == m_info && today == m_day) return;
    // The stored values are what the next call compares against.
    m_info = info;
    m_day = today;
    setTitle(birthday::titleWithAge(info, today));
    // The first child creates the portrait, sets it as the hero and lets the header expand. Later
    // calls only update the portrait.
    if (!m_portrait) {
        m_portrait = new ChildPortrait;
        m_portrait->setChild(info, today);
        setHero(m_portrait, 60);
        setHeights(expandedHeight, barHeight);
        return;
    }
    m_portrait->setChild(info, today);
}

ChildProfileDetails::ChildProfileDetails(QWidget* parent)
    : QWidget(parent) {
    setObjectName(u"childProfileDetails"_s);
    auto* column = columnLayout(this, 12);
    m_bornOn = themedLabel(QString(), AppTheme::font(TextStyle::bodyLarge), AppTheme::textGrey, this);
    m_bornOn->setObjectName(u"bornOnLabel"_s);
    column->addWidget(m_bornOn);
    m_allergies =
        wrappedLabel(QString(), AppTheme::font(TextStyle::body, QFont::Bold), Palette::red600, this);
    m_allergies->setObjectName(u"allergiesLabel"_s);
    Style::surface(m_allergies, {.background = AppTheme::withOpacity(Palette::red500, 0.1),
                                 .radius = 12,
                                 .border = AppTheme::withOpacity(Palette::red500, 0.4),
                                 .text = AppTheme::color(Palette::red600),
                                 .padding = {12, 10, 12, 10}});
    // Hidden until a child with allergies or notes is set.
    m_allergies->hide();
    column->addWidget(m_allergies);
}

void ChildProfileDetails::setChild(const ChildInfo& info, QDate today) {
    m_bornOn->setText(birthday::bornOnWithAgeText(info, today));
    m_allergies->setText(u"Allergie/Note: "_s + info.allergiesAndNotes);
    // The text is set even when the notes are empty, but the label is shown only when they are
    // not.
    m_allergies->setVisible(!info.allergiesAndNotes.isEmpty());
}

void showPhotoDialog(QWidget* page, const QString& address) {
    QWidget* window = page->window();
    // A 400 by 800 window gives a dialog 368 wide with a 600-high box. A 150 by 200 window gives
    // 200 for both, the minimums.
    const int width = qMax(200, window->width() - 32);
    const int height = qMax(200, window->height() * 3 / 4);
    // The builder receives the overlay; the close button ends it with an empty QVariant. The
    // dialog task then runs detached on the page.
    auto dialog = AppUI::showDialog(
        page,
        [address, height](ModalOverlay& overlay) {
            auto* box = new QWidget;
            box->setObjectName(u"photoDialog"_s);
            box->setFixedHeight(height);
            auto* layout = new QGridLayout(box);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(new GalleryPicturePage(address, box), 0, 0);
            auto* close = new QToolButton(box);
            close->setObjectName(u"photoDialogCloseButton"_s);
            close->setToolTip(u"Chiudi"_s);
            close->setAccessibleName(u"Chiudi"_s);
            close->setAutoRaise(true);
            close->setIcon(UniversalIcon::toIcon(MaterialIcons::close, QColor(Qt::white), 24));
            close->setIconSize(QSize(24, 24));
            close->setFixedSize(36, 36);
            Style::surface(close, {.background = AppTheme::withOpacity(Palette::black, 0.5), .radius = 18});
            // With the overlay as context, the connection ends with the overlay.
            QObject::connect(close, &QToolButton::clicked, &overlay,
                             [&overlay] { overlay.closeWith(QVariant()); });
            // Same cell, made later: the button floats over the picture's top-right corner.
            layout->addWidget(close, 0, 0, Qt::AlignTop | Qt::AlignRight);
            return box;
        },
        {.width = width});
    runDetached(page, std::move(dialog));
}
