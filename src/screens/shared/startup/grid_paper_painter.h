#pragma once

// Squared paper: thin slate lines every 30 pixels, from the top-left corner, over the whole area.

#include <QSizeF>

class QPainter;

class GridPaperPainter {
public:
    static constexpr qreal spacing = 30;
    static void paint(QPainter& painter, const QSizeF& size);
};
