/*
 * Paints an administrator menu tile: a rounded white card with a shadow tinted by the accent, a
 * tinted circle holding a Material glyph, and a bold wrapped title below it. All geometry is
 * worked out from the widget's rect on each call. card() insets the rect, circleRect centres the
 * circle and title as one block, and titleBox sits under the circle. heightForWidth uses the same
 * title height, so the tile is tall enough for the block. Hover gives a stronger shadow and focus
 * adds an accent outline.
 */
#include "screens/admin/admin_tile.h"

#include "theme/app_theme.h"
#include "widgets/soft_shadow.h"
#include "widgets/tile_grid.h"
#include "widgets/tile_title.h"
#include "widgets/universal_icon.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace {

constexpr qreal radius = 24;
constexpr qreal shadowBlur = 14;
constexpr QPointF shadowOffset(0, 6);
constexpr int inset = 10; // room for the shadow inside the tile's own rectangle
// Width over height, so a 160-pixel tile is round(160 / 0.9) = 178 tall unless the title needs
// more.
constexpr qreal widthToHeight = 0.9;
constexpr int glyphSize = 32;
constexpr int circlePadding = 14;
constexpr qreal titleGap = 12;

} // namespace

AdminTile::AdminTile(char32_t icon, const QString& label, QRgb accent, QWidget* parent)
    : QAbstractButton(parent)
    , m_icon(icon)
    , m_accent(QColor::fromRgba(accent)) {
    TileGrid::setUpTile(this, label);
}

// Its ratio, or taller where the label needs more than two lines.
int AdminTile::heightForWidth(int width) const {
    // The title box is the card width less 16. For width 160 that is 124, and with a 40-pixel
    // title the block is 32 + 28 + 12 + 40 = 112, which needs 112 + 20 + 2 + 16 = 150, below the
    // 178 from the ratio. The 2 matches the card losing 2 more pixels of height than 2 * inset.
    const qreal titleWidth = width - 2 * inset - 16;
    const qreal block = glyphSize + 2 * circlePadding + titleGap + titleHeight(titleWidth);
    return qMax(qRound(width / widthToHeight), qCeil(block + 2 * inset + 2 + 16));
}

// Two lines' room at least, so that one-line and two-line labels line up along a row.
qreal AdminTile::titleHeight(qreal width) const {
    // The wrapped height uses the font fitted to the width, but the floor is two lines of the
    // unscaled title font.
    const QFont font = tileTitle::fitWidth(text(), titleFont(), width).font;
    return qMax(QFontMetricsF(titleFont()).height() * 2, tileTitle::wrappedHeight(text(), font, width));
}

QSize AdminTile::sizeHint() const {
    return {160, heightForWidth(160)};
}

QSize AdminTile::minimumSizeHint() const {
    return {110, heightForWidth(110)};
}

void AdminTile::enterEvent(QEnterEvent* event) {
    m_hover = true;
    update();
    QAbstractButton::enterEvent(event);
}

void AdminTile::leaveEvent(QEvent* event) {
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void AdminTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = this->card();
    QColor shadow = m_accent;
    // The shadow alpha is 0.35 on hover or focus and 0.2 otherwise.
    shadow.setAlphaF(m_hover || hasFocus() ? 0.35 : 0.2);
    SoftShadow::paint(p, card, radius, shadow, shadowBlur, shadowOffset);
    QPainterPath shape;
    shape.addRoundedRect(card, radius, radius);
    p.fillPath(shape, isDown() ? AppTheme::color(Palette::grey100) : QColor(Qt::white));
    if (hasFocus()) {
        p.setPen(QPen(m_accent, 1.5));
        p.drawPath(shape);
    }

    const QRectF circleRect = this->circleRect();
    QColor tint = m_accent;
    tint.setAlphaF(0.1);
    p.setPen(Qt::NoPen);
    p.setBrush(tint);
    p.drawEllipse(circleRect);
    // The circle is 32 + 2 * 14 = 60 pixels wide, and the glyph is painted in the 32-pixel square
    // inside the padding.
    UniversalIcon::paint(p, circleRect.adjusted(circlePadding, circlePadding, -circlePadding, -circlePadding),
                         IconData::material(m_icon), m_accent);

    p.setPen(AppTheme::color(AppTheme::textDark));
    const QRectF box = titleBox();
    tileTitle::paint(p, box, text(), tileTitle::fit(text(), titleFont(), box.size()),
                     Qt::AlignHCenter | Qt::AlignTop);
}

// The top inset is 8 and the bottom inset 14, leaving room for the shadow's 6-pixel downward
// offset. A 160 by 178 tile gets a card from (10, 8) to (150, 164).
QRectF AdminTile::card() const {
    return QRectF(rect()).adjusted(inset, inset - 2, -inset, -inset - 4);
}

QFont AdminTile::titleFont() {
    return AppTheme::font(TextStyle::body, QFont::Bold);
}

// The icon's circle and the label under it, centred as one block in the card.
QRectF AdminTile::circleRect() const {
    const QRectF card = this->card();
    const qreal circle = glyphSize + 2 * circlePadding;
    const qreal textHeight = titleHeight(card.width() - 16);
    // The top is the card's centre minus half of circle, gap and title together, so the block
    // stays centred however many lines the title takes.
    const qreal top = card.center().y() - (circle + titleGap + textHeight) / 2;
    return {card.center().x() - circle / 2, top, circle, circle};
}

QRectF AdminTile::titleBox() const {
    const QRectF card = this->card();
    const qreal top = circleRect().bottom() + titleGap;
    return {card.left() + 8, top, card.width() - 16, titleHeight(card.width() - 16)};
}

// Uses the same fit call and box as paintEvent, so it reports whether the painted title shows in
// full.
bool AdminTile::titleWhole() const {
    return tileTitle::fit(text(), titleFont(), titleBox().size()).whole;
}
