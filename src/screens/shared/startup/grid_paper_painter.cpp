#include "screens/shared/startup/grid_paper_painter.h"

#include "theme/app_theme.h"

#include <QPainter>
#include <QPen>

void GridPaperPainter::paint(QPainter& painter, const QSizeF& size) {
    painter.save();
    painter.setPen(QPen(AppTheme::withOpacity(Palette::slate300, 0.25), 1.0));
    for (qreal x = 0; x < size.width(); x += spacing)
        painter.drawLine(QPointF(x, 0), QPointF(x, size.height()));
    for (qreal y = 0; y < size.height(); y += spacing)
        painter.drawLine(QPointF(0, y), QPointF(size.width(), y));
    painter.restore();
}
