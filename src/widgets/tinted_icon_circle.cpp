/*
 * Paints a leading mark: a patch in the icon's colour at m_tint opacity, the glyph in full colour
 * inset within it, and an optional round corner mark. Each setter only stores its value and calls
 * update; paintEvent draws everything from the stored state. The widget is fixed at diameter by
 * diameter.
 */
#include "widgets/tinted_icon_circle.h"

#include <QPainter>

TintedIconCircle::TintedIconCircle(char32_t icon, const QColor& color, int diameter, QWidget* parent)
    : TintedIconCircle(IconData::material(icon), color, diameter, parent) {}

TintedIconCircle::TintedIconCircle(const IconData& glyph, const QColor& color, int diameter, QWidget* parent)
    : QWidget(parent)
    , m_glyph(glyph)
    , m_color(color)
    , m_diameter(diameter) {
    setFixedSize(diameter, diameter);
}

void TintedIconCircle::setIcon(char32_t icon, const QColor& color) {
    setGlyph(IconData::material(icon), color);
}

void TintedIconCircle::setGlyph(const IconData& glyph, const QColor& color) {
    m_glyph = glyph;
    m_color = color;
    update();
}

void TintedIconCircle::setTintOpacity(qreal opacity) {
    m_tint = opacity;
    update();
}

void TintedIconCircle::setShape(Shape shape) {
    m_shape = shape;
    update();
}

void TintedIconCircle::setCornerMark(char32_t icon, const QColor& colour) {
    m_mark = icon;
    m_markColour = colour;
    update();
}

void TintedIconCircle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor patch = m_color;
    // Only the patch takes the tint; the glyph is painted in m_color as given.
    patch.setAlphaF(float(m_tint));
    p.setPen(Qt::NoPen);
    p.setBrush(patch);
    const QRectF area(rect());
    if (m_shape == Shape::circle)
        p.drawEllipse(area);
    else
        p.drawRoundedRect(area, m_diameter * 0.27, m_diameter * 0.27);
    const qreal inset = m_diameter * 0.22;
    UniversalIcon::paint(p, area.adjusted(inset, inset, -inset, -inset), m_glyph, m_color);
    // A mark of 0 means there is none.
    if (!m_mark) return;
    // A white ring parts the mark from the patch beneath.
    const qreal size = m_diameter * 0.42;
    const QRectF mark(area.right() - size, area.bottom() - size, size, size);
    p.setBrush(Qt::white);
    p.drawEllipse(mark);
    p.setBrush(m_markColour);
    // The coloured disc is 1.5 pixels smaller on each side than the white one, which leaves the
    // white ring.
    p.drawEllipse(mark.adjusted(1.5, 1.5, -1.5, -1.5));
    const qreal glyphInset = size * 0.2;
    UniversalIcon::paint(p, mark.adjusted(glyphInset, glyphInset, -glyphInset, -glyphInset),
                         IconData::material(m_mark), Qt::white);
}
