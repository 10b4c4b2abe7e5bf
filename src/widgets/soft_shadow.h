#pragma once

// Painted soft shadows for rounded shapes. A blurred nine-patch is made once per
// (radius, blur, colour) and stretched, so long lists of cards stay cheap to paint
// (unlike a graphics-effect shadow, which re-renders the whole widget).

#include <QColor>
#include <QRectF>

class QPainter;

namespace SoftShadow {

// Paints the shadow of `shape` (a rounded rectangle with corner `radius`), moved by `offset`,
// grown by `spread` and blurred by `blurRadius` (in the usual CSS/Material sense).
void paint(QPainter& painter, const QRectF& shape, qreal radius, const QColor& color, qreal blurRadius,
           QPointF offset = {0, 0}, qreal spread = 0);

// How far a shadow can reach beyond its shape on each side.
qreal extent(qreal blurRadius, QPointF offset = {0, 0}, qreal spread = 0);

} // namespace SoftShadow
