/*
 * Measures and paints tile titles with QFontMetricsF. fit lowers the pixel size one step at a time
 * until fits holds, and paint draws in the chosen font, breaking inside words only when no size
 * fitted.
 */
#include "widgets/tile_title.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>

namespace tileTitle {

qreal wrappedHeight(const QString& text, const QFont& font, qreal width) {
    // A box 1e6 high leaves the height unbounded, so the result is the full wrapped height.
    return QFontMetricsF(font).boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, text).height();
}

bool fits(const QString& text, const QFont& font, const QSizeF& box) {
    const QFontMetricsF metrics(font);
    for (const QString& word : text.split(u' ', Qt::SkipEmptyParts))
        if (metrics.horizontalAdvance(word) > box.width()) return false;
    // Half a pixel of slack absorbs the fractional heights of the metrics.
    return wrappedHeight(text, font, box.width()) <= box.height() + 0.5;
}

Fitted fit(const QString& text, const QFont& font, const QSizeF& box) {
    QFont sized = font;
    const int own = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    // A font already below smallestPixels tries only its own size: own 10 runs once. If nothing
    // fits, the last size tried comes back with whole false.
    for (int pixels = own; pixels >= qMin(own, smallestPixels); --pixels) {
        sized.setPixelSize(pixels);
        if (fits(text, sized, box)) return {sized, true};
    }
    return {sized, false};
}

Fitted fitWidth(const QString& text, const QFont& font, qreal width) {
    return fit(text, font, QSizeF(width, 1e6));
}

void paint(QPainter& painter, const QRectF& box, const QString& text, const Fitted& fitted,
           Qt::Alignment alignment) {
    painter.setFont(fitted.font);
    // A title that cannot show whole breaks inside its words rather than lose their ends.
    const int wrap = fitted.whole ? Qt::TextWordWrap : Qt::TextWrapAnywhere;
    painter.drawText(box, int(alignment) | wrap, text);
}

} // namespace tileTitle
