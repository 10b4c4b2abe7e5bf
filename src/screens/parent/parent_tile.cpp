/*
 * Paints a home tile that acts as one button. body, iconBox and titleBox derive every area from
 * the widget's rect and shape, and paintEvent and titleWhole use the same boxes, so drawing and
 * the fit check agree. The height is fixed by shape, while the width follows the layout. An
 * invisible child widget tracks the icon box, on resize too, and carries the Badge that setUnread
 * shows or hides.
 */
#include "screens/parent/parent_tile.h"

#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "widgets/badge.h"
#include "widgets/soft_shadow.h"
#include "widgets/tile_title.h"
#include "widgets/universal_icon.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace {

constexpr qreal tileRadius = 24;
// Margin kept around the body for the shadow: half of it on the left, top and right, all of it at
// the bottom, where the shadow falls.
constexpr int tileShadowRoom = 8;
constexpr int squareHeight = 160;
constexpr int wideHeight = 120;
constexpr qreal iconBoxSize = 48;

QColor tileWhiteAt(qreal opacity) {
    return AppTheme::withOpacity(Palette::white, opacity);
}

} // namespace

ParentTile::ParentTile(char32_t icon, const QString& title, const QString& subtitle, QRgb from, QRgb to,
                       Shape shape, QWidget* parent)
    : QAbstractButton(parent)
    , m_icon(icon)
    , m_subtitle(subtitle)
    , m_from(QColor::fromRgba(from))
    , m_to(QColor::fromRgba(to))
    , m_shape(shape) {
    setText(title);
    // The title doubles as accessible name, and the subtitle as accessible description and tool
    // tip.
    setAccessibleName(title);
    setAccessibleDescription(subtitle);
    setToolTip(subtitle);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Height is fixed per shape; only the width follows the layout.
    setFixedHeight(shape == Shape::square ? squareHeight : wideHeight);

    // An invisible holder over the painted icon box, for the dot to sit on its corner.
    m_iconHolder = new QWidget(this);
    // Mouse events pass through the holder, so a click on the icon still presses the tile.
    m_iconHolder->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Set here and again in resizeEvent, because iconBox depends on the current rect.
    m_iconHolder->setGeometry(iconBox().toRect());
    m_dot = Badge::attach(m_iconHolder);
    m_dot->setObjectName(u"unreadChatsDot"_s);
}

// The accessible description is rebuilt from the subtitle each time, so it follows the dot's
// state.
void ParentTile::setUnread(bool unread) {
    m_dot->setDot(unread);
    setAccessibleDescription(m_dot->describing(m_subtitle));
}

// Visibility is checked relative to the tile, so the answer does not depend on whether the tile
// itself is on screen.
bool ParentTile::hasUnreadDot() const {
    return m_dot->isVisibleTo(this);
}

// The width is ignored: each shape has one height.
int ParentTile::heightForWidth(int) const {
    return m_shape == Shape::square ? squareHeight : wideHeight;
}

QSize ParentTile::sizeHint() const {
    return {m_shape == Shape::square ? 160 : 340, heightForWidth(0)};
}

QSize ParentTile::minimumSizeHint() const {
    return {120, heightForWidth(0)};
}

// Example: a 200×160 tile gives a body at (4, 4) sized 192×148.
QRectF ParentTile::body() const {
    return QRectF(rect()).adjusted(tileShadowRoom / 2, tileShadowRoom / 2, -tileShadowRoom / 2,
                                   -tileShadowRoom);
}

// Wide: 20 pixels in and centred vertically; a 340×120 tile has a 332×108 body at (4, 4), so the
// box sits at (24, 34). Square: 16 pixels in from the body's top-left.
QRectF ParentTile::iconBox() const {
    const QRectF card = body();
    if (m_shape == Shape::wide)
        return {card.left() + 20, card.center().y() - iconBoxSize / 2, iconBoxSize, iconBoxSize};
    return {card.left() + 16, card.top() + 16, iconBoxSize, iconBoxSize};
}

QFont ParentTile::titleFont() {
    return AppTheme::font(TextStyle::bodyLarge, QFont::Bold);
}

// A square tile's title stands on its subtitle under the icon; a wide one's title and subtitle are
// centred beside the icon. Either takes two lines where the title needs them.
QRectF ParentTile::titleBox() const {
    const QRectF card = body();
    const QRectF box = iconBox();
    const qreal subtitleHeight = QFontMetricsF(AppTheme::font(TextStyle::footnote)).height();
    if (m_shape == Shape::wide) {
        const qreal left = box.right() + 16;
        // Ends 48 pixels short of the body's right edge, leaving room for the arrow painted 40
        // pixels in from it.
        const qreal width = card.right() - 48 - left;
        // The title may use the body's height less 24 pixels of margin, the 2-pixel gap and the
        // subtitle line.
        const qreal room = card.height() - 24 - 2 - subtitleHeight;
        const QFont font = tileTitle::fitWidth(text(), titleFont(), width).font;
        const qreal height = qMin(room, tileTitle::wrappedHeight(text(), font, width));
        // Title, gap and subtitle are centred together on the body's middle.
        return {left, card.center().y() - (height + 2 + subtitleHeight) / 2, width, height};
    }
    const QRectF texts = card.adjusted(16, 0, -12, -14);
    const qreal top = box.bottom() + 4;
    // Square example: a 200×160 tile has its icon box from y 20 to 68, so the title starts at 72
    // and, with the texts ending at 138, gets 64 pixels less the subtitle height.
    return {texts.left(), top, texts.width(), texts.bottom() - subtitleHeight - 2 - top};
}

// Fits the title into the same titleBox that paintEvent uses, so the answer matches what is drawn.
bool ParentTile::titleWhole() const {
    return tileTitle::fit(text(), titleFont(), titleBox().size()).whole;
}

void ParentTile::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    m_iconHolder->setGeometry(iconBox().toRect());
}

void ParentTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = body();
    // The shadow is the gradient's end colour at 35% opacity.
    QColor shadow = m_to;
    shadow.setAlphaF(0.35);
    SoftShadow::paint(p, card, tileRadius, shadow, 12, QPointF(0, 4));
    QLinearGradient gradient(card.topLeft(), card.bottomRight());
    // While pressed, both gradient stops are drawn with QColor::darker at factor 110.
    gradient.setColorAt(0, isDown() ? m_from.darker(110) : m_from);
    gradient.setColorAt(1, isDown() ? m_to.darker(110) : m_to);
    QPainterPath shape;
    shape.addRoundedRect(card, tileRadius, tileRadius);
    p.fillPath(shape, gradient);

    // The decorative circle, cut by the card's corners.
    p.save();
    p.setClipPath(shape);
    p.setPen(Qt::NoPen);
    p.setBrush(tileWhiteAt(0.12));
    // The diameter is 90% of the body's smaller side; with a 192×148 body that is 133.2, of which
    // about 53 pixels hang past the right edge and 47 above the top before the clip.
    const qreal circle = qMin(card.width(), card.height()) * 0.9;
    p.drawEllipse(QRectF(card.right() - circle * 0.6, card.top() - circle * 0.35, circle, circle));
    p.restore();

    const QRectF box = iconBox();
    QPainterPath square;
    square.addRoundedRect(box, 14, 14);
    p.fillPath(square, tileWhiteAt(0.22));
    // An 11-pixel inset leaves a 26-pixel glyph in the 48-pixel box.
    UniversalIcon::paint(p, box.adjusted(11, 11, -11, -11), IconData::material(m_icon), Qt::white);

    if (m_shape == Shape::wide)
        UniversalIcon::paint(p, QRectF(card.right() - 40, card.center().y() - 10, 20, 20),
                             IconData::material(MaterialIcons::arrow_forward_ios), Qt::white);
    const QRectF titleBox = this->titleBox();
    const QFont subtitleFont = AppTheme::font(TextStyle::footnote);
    const QRectF subtitleBox(titleBox.left(), titleBox.bottom() + 2, titleBox.width(),
                             QFontMetricsF(subtitleFont).height());
    p.setPen(Qt::white);
    // A square title is aligned to the bottom of its box so it sits just above the subtitle; a
    // wide one is centred.
    tileTitle::paint(p, titleBox, text(), tileTitle::fit(text(), titleFont(), titleBox.size()),
                     Qt::AlignLeft | (m_shape == Shape::wide ? Qt::AlignVCenter : Qt::AlignBottom));
    p.setPen(tileWhiteAt(0.85));
    p.setFont(subtitleFont);
    // Subtitles wider than their box are cut with a trailing ellipsis.
    p.drawText(subtitleBox, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(subtitleFont).elidedText(m_subtitle, Qt::ElideRight, subtitleBox.width()));
    // The focus ring follows the body's shape, 2 pixels inside it.
    if (hasFocus()) {
        p.setPen(QPen(tileWhiteAt(0.9), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(card.adjusted(2, 2, -2, -2), tileRadius - 2, tileRadius - 2);
    }
}
