/*
 * Draws a widget at reduced opacity by rendering only the area its grandchildren cover into a
 * reused pixmap and blending that pixmap. setOpacity clamps the value and repaints just that area.
 * draw falls back to the untouched source at full opacity or when the target is gone.
 */
#include "screens/shared/startup/fade_in_effect.h"

#include <QPainter>
#include <QWidget>

FadeInEffect::FadeInEffect(QWidget* target)
    : QGraphicsEffect(target)
    , m_target(target) {}

void FadeInEffect::setOpacity(qreal opacity) {
    opacity = qBound(0.0, opacity, 1.0);
    // Clamping comes first, so 1.5 and 1.0 count as equal and cause no repaint.
    if (qFuzzyCompare(opacity, m_opacity)) return;
    m_opacity = opacity;
    if (m_target) m_target->update(paintedArea());
}

QRect FadeInEffect::paintedArea() const {
    QRect area;
    if (!m_target) return area;
    for (const QWidget* view : m_target->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!view->isVisible()) continue;
        // A grandchild's geometry is in its view's coordinates, so it is shifted by the view's
        // position into the target's coordinates.
        for (const QWidget* child : view->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (child->isVisible()) area |= child->geometry().translated(view->pos());
    }
    return area & m_target->rect();
}

void FadeInEffect::draw(QPainter* painter) {
    if (m_opacity >= 1 || !m_target) {
        drawSource(painter);
        return;
    }
    const QRect area = paintedArea();
    // Nothing is drawn at zero opacity or when no grandchild is visible.
    if (m_opacity <= 0 || area.isEmpty()) return;
    const qreal dpr = painter->device()->devicePixelRatio();
    const QSize pixels = (QSizeF(area.size()) * dpr).toSize();
    // The layer is reallocated only when its pixel size changes; the fill below clears the
    // previous frame's pixels.
    if (m_layer.size() != pixels) {
        m_layer = QPixmap(pixels);
        m_layer.setDevicePixelRatio(dpr);
    }
    m_layer.fill(Qt::transparent);
    // Within draw() the target paints itself as if it had no effect.
    m_target->render(&m_layer, QPoint(), QRegion(area), QWidget::DrawChildren);
    painter->save();
    painter->setOpacity(m_opacity);
    painter->drawPixmap(area.topLeft(), m_layer);
    painter->restore();
}
