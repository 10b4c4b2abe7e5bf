/*
 * Paints a fixed-size round badge. It first fills a disc with the colour at 10 % opacity. It then
 * draws the icon in the full colour, inset by a quarter of the diameter on each side.
 */
#include "screens/shared/calendar/tinted_icon_circle.h"

#include "widgets/universal_icon.h"

#include <QPainter>

TintedIconCircle::TintedIconCircle(char32_t icon, const QColor& color, int diameter, QWidget* parent)
    : QWidget(parent)
    , m_icon(icon)
    , m_color(color)
    , m_diameter(diameter) {
    setFixedSize(diameter, diameter);
}

void TintedIconCircle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor patch = m_color;
    patch.setAlphaF(0.1f);
    p.setPen(Qt::NoPen);
    p.setBrush(patch);
    p.drawEllipse(QRectF(rect()));
    // With the default diameter of 44 the inset is 11, which leaves a 22-pixel square for the
    // icon.
    const qreal inset = m_diameter * 0.25;
    UniversalIcon::paint(p, QRectF(rect()).adjusted(inset, inset, -inset, -inset), IconData::material(m_icon),
                         m_color);
}
