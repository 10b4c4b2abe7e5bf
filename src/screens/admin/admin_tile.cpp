#include "screens/admin/admin_tile.h"

#include "theme/app_theme.h"
#include "widgets/soft_shadow.h"
#include "widgets/tile_grid.h"
#include "widgets/universal_icon.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr qreal radius = 24;
constexpr qreal shadowBlur = 14;
constexpr QPointF shadowOffset(0, 6);
constexpr int inset = 10; // room for the shadow inside the tile's own rectangle
constexpr qreal widthToHeight = 0.9;
constexpr int glyphSize = 32;
constexpr int circlePadding = 14;

} // namespace

AdminTile::AdminTile(char32_t icon, const QString& label, QRgb accent, QWidget* parent)
    : QAbstractButton(parent)
    , m_icon(icon)
    , m_accent(QColor::fromRgba(accent)) {
    TileGrid::setUpTile(this, label);
}

int AdminTile::heightForWidth(int width) const {
    return qRound(width / widthToHeight);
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
    const QRectF card = QRectF(rect()).adjusted(inset, inset - 2, -inset, -inset - 4);
    QColor shadow = m_accent;
    shadow.setAlphaF(m_hover || hasFocus() ? 0.35 : 0.2);
    SoftShadow::paint(p, card, radius, shadow, shadowBlur, shadowOffset);
    QPainterPath shape;
    shape.addRoundedRect(card, radius, radius);
    p.fillPath(shape, isDown() ? AppTheme::color(Palette::grey100) : QColor(Qt::white));
    if (hasFocus()) {
        p.setPen(QPen(m_accent, 1.5));
        p.drawPath(shape);
    }

    const QFont font = AppTheme::font(TextStyle::body, QFont::Bold);
    const QFontMetricsF metrics(font);
    const qreal circle = glyphSize + 2 * circlePadding;
    const qreal gap = 12;
    const qreal textHeight = metrics.height() * 2;
    const qreal top = card.center().y() - (circle + gap + textHeight) / 2;
    const QRectF circleRect(card.center().x() - circle / 2, top, circle, circle);
    QColor tint = m_accent;
    tint.setAlphaF(0.1);
    p.setPen(Qt::NoPen);
    p.setBrush(tint);
    p.drawEllipse(circleRect);
    UniversalIcon::paint(p, circleRect.adjusted(circlePadding, circlePadding, -circlePadding, -circlePadding),
                         IconData::material(m_icon), m_accent);

    p.setFont(font);
    p.setPen(AppTheme::color(AppTheme::textDark));
    const QRectF textRect(card.left() + 8, circleRect.bottom() + gap, card.width() - 16, textHeight);
    p.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text());
}
