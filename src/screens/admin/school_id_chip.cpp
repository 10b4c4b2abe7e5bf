/*
 * Draws the school-id chip. sizeHint measures a single row of padding, a 16 px icon, a gap, the
 * text, a gap and a second icon. paintEvent draws that row at its natural size under a scale that
 * shrinks it to fit the widget's width. setSchoolId changes the text and calls updateGeometry, so
 * the layout reads the new hint.
 */
#include "screens/admin/school_id_chip.h"

#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "widgets/universal_icon.h"

#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace {

constexpr int chipGlyphSize = 16;
constexpr int chipGap = 6;
constexpr int paddingX = 12;
constexpr int paddingY = 6;
constexpr qreal chipRadius = 12;

QFont chipFont() {
    return AppTheme::font(TextStyle::footnote, QFont::DemiBold);
}

} // namespace

SchoolIdChip::SchoolIdChip(QWidget* parent)
    : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setToolTip(u"Copia ID Scuola"_s);
    // A Maximum horizontal policy lets the layout make the chip narrower than sizeHint, down to
    // minimumSizeHint.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

void SchoolIdChip::setSchoolId(const QString& id) {
    m_id = id;
    setText(u"ID Scuola: "_s + id);
    setAccessibleName(text());
    updateGeometry();
    update();
}

QSize SchoolIdChip::sizeHint() const {
    const QFontMetrics metrics(chipFont());
    // With text 200 px wide: 24 + 32 + 12 + 200 = 268.
    const int width = 2 * paddingX + 2 * chipGlyphSize + 2 * chipGap + metrics.horizontalAdvance(text());
    // The height is the taller of the icon and the font's line, plus 6 px above and below.
    return {width, qMax(chipGlyphSize, metrics.height()) + 2 * paddingY};
}

QSize SchoolIdChip::minimumSizeHint() const {
    // 56 px, room for the padding and the two icons only; below the natural width the content is
    // scaled rather than clipped.
    return {2 * paddingX + 2 * chipGlyphSize, sizeHint().height()};
}

void SchoolIdChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    // The half-pixel inset keeps the 1 px border wholly inside the widget.
    box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), chipRadius, chipRadius);
    // Pressed makes the fill brighter, and focus makes the border brighter.
    p.fillPath(box, AppTheme::withOpacity(Palette::white, isDown() ? 0.3 : 0.2));
    p.setPen(QPen(AppTheme::withOpacity(Palette::white, hasFocus() ? 0.8 : 0.3), 1));
    p.drawPath(box);

    // Content laid out at its natural size, then scaled down to fit a narrow header.
    const QSize natural = sizeHint();
    // A natural width of 268 in a 134 px widget gives 0.5; the scale is capped at 1, so a wider
    // widget centres the row at full size.
    const qreal scale = qMin(1.0, qreal(width()) / natural.width());
    // The three transforms centre the row: move to the widget's middle, scale, then shift back by
    // half the natural size.
    p.translate(width() / 2.0, height() / 2.0);
    p.scale(scale, scale);
    p.translate(-natural.width() / 2.0, -natural.height() / 2.0);

    const QColor white(Qt::white);
    const qreal top = (natural.height() - chipGlyphSize) / 2.0;
    UniversalIcon::paint(p, QRectF(paddingX, top, chipGlyphSize, chipGlyphSize),
                         IconData::material(MaterialIcons::school), white);
    p.setFont(chipFont());
    p.setPen(white);
    const int textLeft = paddingX + chipGlyphSize + chipGap;
    // 2 * textLeft is the natural width minus the text's advance, so textWidth equals that advance
    // exactly.
    const int textWidth = natural.width() - 2 * textLeft;
    p.drawText(QRectF(textLeft, 0, textWidth, natural.height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    UniversalIcon::paint(p, QRectF(textLeft + textWidth + chipGap, top, chipGlyphSize, chipGlyphSize),
                         IconData::material(MaterialIcons::content_copy), white);
}
