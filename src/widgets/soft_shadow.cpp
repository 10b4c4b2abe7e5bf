/*
 * Draws a blurred rounded-rectangle shadow by building a small square tile of a blurred rounded
 * square in the given colour, once per radius, blur and colour, then stretching it over the target
 * as nine patches. The tile's corners are drawn unscaled and only its 2 px middle strips are
 * stretched, so one tile serves any shape size. extent reports how far the painted shadow can
 * reach beyond the shape.
 */
#include "widgets/soft_shadow.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace {

// Three box-blur passes approximate a Gaussian of the given sigma.
void boxBlurAlpha(QImage& image, int radius) {
    // Each pass runs a sliding-window mean along every row, then every column, repeating the edge
    // pixels; a radius of 1 averages three pixels.
    if (radius < 1) return;
    const int w = image.width();
    const int h = image.height();
    QVector<int> line(qMax(w, h));
    auto pass = [&](bool horizontal) {
        const int outer = horizontal ? h : w;
        const int inner = horizontal ? w : h;
        for (int o = 0; o < outer; ++o) {
            auto px = [&](int i) -> uchar& {
                const int x = horizontal ? i : o;
                const int y = horizontal ? o : i;
                return image.scanLine(y)[x];
            };
            // The line is copied first, so writing results does not feed back into the sums still
            // to be taken.
            for (int i = 0; i < inner; ++i)
                line[i] = px(i);
            int sum = 0;
            const int window = 2 * radius + 1;
            for (int i = -radius; i <= radius; ++i)
                sum += line[qBound(0, i, inner - 1)];
            for (int i = 0; i < inner; ++i) {
                px(i) = uchar(sum / window);
                sum += line[qMin(inner - 1, i + radius + 1)] - line[qMax(0, i - radius)];
            }
        }
    };
    for (int k = 0; k < 3; ++k) {
        pass(true);
        pass(false);
    }
}

struct Tile {
    QImage image; // ARGB premultiplied, the shadow of a (2r+1)-wide square with corner r
    int margin = 0;
    int corner = 0;
};

const Tile& tileFor(qreal radius, qreal blurRadius, const QColor& color) {
    // The cache lives for the whole run of the program; each new combination of radius, blur and
    // colour adds a tile.
    static QHash<QString, Tile> cache;
    const QString key = QString::number(radius) + u'/' + QString::number(blurRadius) + u'/' +
                        QString::number(color.rgba(), 16);
    auto it = cache.find(key);
    if (it != cache.end()) return *it;

    Tile tile;
    // Material's blur radius maps to a Gaussian sigma of about blur * 0.577 + 0.5.
    const qreal sigma = blurRadius > 0 ? blurRadius * 0.57735 + 0.5 : 0;
    // The margin covers three sigma of blur. Example: radius 8 and blur 4 give a sigma of about
    // 2.81, margin 9, corner 8, inner 18 and a 36 px tile, and the blur below gets a box radius of
    // round((√(12·7.89/3+1) − 1)/2) = 2.
    tile.margin = qCeil(sigma * 3);
    tile.corner = qCeil(radius);
    const int inner = 2 * tile.corner + 2;
    const int size = inner + 2 * tile.margin;
    QImage alpha(size, size, QImage::Format_Alpha8);
    alpha.fill(0);
    {
        QPainter p(&alpha);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(tile.margin, tile.margin, inner, inner), radius, radius);
        p.fillPath(path, Qt::black);
    }
    // Box size for three passes giving the wanted sigma.
    boxBlurAlpha(alpha, qMax(0, qRound((qSqrt(12.0 * sigma * sigma / 3.0 + 1.0) - 1.0) / 2.0)));
    // The blurred alpha acts as a mask: SourceIn replaces its black with the colour while keeping
    // its coverage.
    tile.image = QImage(size, size, QImage::Format_ARGB32_Premultiplied);
    tile.image.fill(Qt::transparent);
    {
        QPainter p(&tile.image);
        p.drawImage(0, 0, alpha);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(tile.image.rect(), color);
    }
    return *cache.insert(key, tile);
}

} // namespace

namespace SoftShadow {

qreal extent(qreal blurRadius, QPointF offset, qreal spread) {
    const qreal sigma = blurRadius > 0 ? blurRadius * 0.57735 + 0.5 : 0;
    // Example: blur 4, offset (0, 2) and spread 0 give 9 + 0 + 2 = 11.
    return qCeil(sigma * 3) + spread + qMax(qAbs(offset.x()), qAbs(offset.y()));
}

void paint(QPainter& painter, const QRectF& shape, qreal radius, const QColor& color, qreal blurRadius,
           QPointF offset, qreal spread) {
    // Fully transparent colours and empty shapes draw nothing.
    if (color.alpha() == 0 || shape.isEmpty()) return;
    const QRectF r = shape.translated(offset).adjusted(-spread, -spread, spread, spread);
    // The corner radius is capped at half the shorter side, so the tile's rounded square fits the
    // shape.
    const qreal rad = qMin(radius + spread, qMin(r.width(), r.height()) / 2.0);
    const Tile& tile = tileFor(rad, blurRadius, color);
    const int m = tile.margin;
    const int c = tile.corner;
    const int s = tile.image.width();
    const int e = m + c; // edge of the corner patch within the tile; the 2 px middle is stretched
    const QRectF outer = r.adjusted(-m, -m, m, m);
    // For a shadow smaller than two corner patches, each patch is cut to half its size so
    // neighbours don't overlap; the middle patches then have no width and are skipped below.
    const qreal cw = qMin<qreal>(e, outer.width() / 2.0);
    const qreal ch = qMin<qreal>(e, outer.height() / 2.0);

    // Nine patches: four corners drawn as they are, edges and centre stretched.
    const qreal xs[4] = {outer.left(), outer.left() + cw, outer.right() - cw, outer.right()};
    const qreal ys[4] = {outer.top(), outer.top() + ch, outer.bottom() - ch, outer.bottom()};
    const int sx[4] = {0, e, s - e, s};
    const int sy[4] = {0, e, s - e, s};
    // save and restore leave the caller's render hints unchanged.
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            const QRectF target(QPointF(xs[j], ys[i]), QPointF(xs[j + 1], ys[i + 1]));
            const QRectF source(QPointF(sx[j], sy[i]), QPointF(sx[j + 1], sy[i + 1]));
            if (target.width() <= 0 || target.height() <= 0 || source.width() <= 0 || source.height() <= 0)
                continue;
            painter.drawImage(target, tile.image, source);
        }
    }
    painter.restore();
}

} // namespace SoftShadow
