/*
 * Paints a glyph on a round patch of its own colour, and puts a glyph of either kind, font icon or
 * emoji, into a TextField's prefix slot.
 */
#include "widgets/glyph_circle.h"

#include "widgets/text_field.h"

#include <QPainter>

GlyphCircle::GlyphCircle(const IconData& icon, const QColor& colour, int diameter, qreal tintOpacity,
                         QWidget* parent)
    : QWidget(parent)
    , m_icon(icon)
    , m_colour(colour)
    , m_diameter(diameter)
    , m_opacity(tintOpacity) {
    setFixedSize(diameter, diameter);
}

void GlyphCircle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor patch = m_colour;
    // The patch is the glyph's colour at m_opacity: at 0.15 a faint disc lies under the
    // full-strength glyph.
    patch.setAlphaF(float(m_opacity));
    p.setPen(Qt::NoPen);
    p.setBrush(patch);
    const QRectF area(rect());
    p.drawEllipse(area);
    // The glyph keeps 22% of the diameter free on each side: a 40 px circle draws it in the
    // central 22.4 px square (40 − 2 × 8.8).
    const qreal inset = m_diameter * 0.22;
    UniversalIcon::paint(p, area.adjusted(inset, inset, -inset, -inset), m_icon, m_colour);
}

void setPrefixGlyph(TextField* field, const IconData& icon, const QColor& colour) {
    auto* prefix = field->lineEdit()->findChild<UniversalIcon*>(QStringLiteral("fieldPrefixIcon"));
    if (!prefix) {
        // With no prefix icon yet, setPrefixIcon makes one, given 0 for an emoji, which has no
        // font code point; if none is found after that, the field is left unchanged.
        field->setPrefixIcon(icon.isEmoji() ? char32_t(0) : icon.codePoint);
        prefix = field->lineEdit()->findChild<UniversalIcon*>(QStringLiteral("fieldPrefixIcon"));
    }
    if (!prefix) return;
    prefix->setIcon(icon);
    prefix->setColor(colour);
}
