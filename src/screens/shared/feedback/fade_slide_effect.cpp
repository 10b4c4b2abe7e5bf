/*
 * Paints the source widget's pixmap faded by a bounded opacity and shifted down by a fraction of
 * its height; setState stores both values and asks for a repaint.
 */
#include "screens/shared/feedback/fade_slide_effect.h"

#include <QPainter>

FadeSlideEffect::FadeSlideEffect(QObject* parent)
    : QGraphicsEffect(parent) {}

void FadeSlideEffect::setState(qreal opacity, qreal offset) {
    m_opacity = qBound(0.0, opacity, 1.0);
    m_offset = offset;
    update();
}

void FadeSlideEffect::draw(QPainter* painter) {
    if (m_opacity <= 0) return;
    QPoint origin;
    const QPixmap picture = sourcePixmap(Qt::LogicalCoordinates, &origin);
    painter->save();
    painter->setOpacity(painter->opacity() * m_opacity);
    // The shift scales with the height: an offset of 0.2 on a 100-pixel-tall source draws it 20
    // pixels lower.
    painter->drawPixmap(origin + QPointF(0, m_offset * boundingRect().height()), picture);
    painter->restore();
}
