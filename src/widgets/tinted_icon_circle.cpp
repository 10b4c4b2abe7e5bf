#include "widgets/tinted_icon_circle.h"

#include "widgets/universal_icon.h"

#include <QPainter>

TintedIconCircle::TintedIconCircle(char32_t icon, const QColor& color, int diameter, QWidget* parent)
    : QWidget(parent)
    , m_icon(icon)
    , m_color(color)
    , m_diameter(diameter) {
    setFixedSize(diameter, diameter);
}

void TintedIconCircle::setIcon(char32_t icon, const QColor& color) {
    m_icon = icon;
    m_color = color;
    update();
}

void TintedIconCircle::setShape(Shape shape) {
    m_shape = shape;
    update();
}

void TintedIconCircle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor patch = m_color;
    patch.setAlphaF(float(tintOpacity));
    p.setPen(Qt::NoPen);
    p.setBrush(patch);
    const QRectF area(rect());
    if (m_shape == Shape::circle)
        p.drawEllipse(area);
    else
        p.drawRoundedRect(area, m_diameter * 0.27, m_diameter * 0.27);
    const qreal inset = m_diameter * 0.22;
    UniversalIcon::paint(p, area.adjusted(inset, inset, -inset, -inset), IconData::material(m_icon), m_color);
}
