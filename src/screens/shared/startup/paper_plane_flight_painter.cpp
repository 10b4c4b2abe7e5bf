/*
 * Paints the splash plane from two values: progress along a fixed cubic Bézier and transition of
 * the burst. The curve and its tangent are recomputed from the page size on each call. The trail
 * and sparkles sample the same curve at hundredths of progress. The plane is drawn at the curve's
 * point, turned to the tangent's heading, over a blurred shadow that is made once and then kept.
 */
#include "screens/shared/startup/paper_plane_flight_painter.h"

#include "screens/shared/startup/splash_blur.h"
#include "theme/app_theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRandomGenerator>
#include <QtMath>

namespace {

constexpr QRgb planeBlue = Palette::lightBlue700;
constexpr QRgb planeLightBlue = Palette::sky400;
constexpr QRgb planeKeel = Palette::lightBlue800;
constexpr QRgb burstColour = Palette::mist;

// The shadow polygon is blurred once into an image, in plane coordinates scaled by this factor.
constexpr qreal shadowScale = 4;
constexpr qreal shadowSigma = 5;
// Three sigmas of margin hold almost all of the Gaussian's spread, so the blurred edge is not cut
// off.
constexpr qreal shadowMargin = 3 * shadowSigma;
// The shadow polygon spans x from -20 to 20 and y from -1.8 to 15.8; with 15 units added on each
// side this is 70 by 47.6 plane units, which is 280 by 190 pixels at the scale of 4.
const QRectF shadowBounds(-20 - shadowMargin, -1.8 - shadowMargin, 40 + 2 * shadowMargin,
                          17.6 + 2 * shadowMargin);

QPixmap renderShadow() {
    QImage image((shadowBounds.size() * shadowScale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(shadowScale, shadowScale);
        p.translate(-shadowBounds.topLeft());
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawPolygon(QPolygonF{{20, 7}, {-20, -1.8}, {-8, 7}, {-20, 15.8}});
    }
    // The sigma is scaled with the drawing: 20 image pixels, which is still 5 plane units.
    return QPixmap::fromImage(SplashBlur::gaussian(image, shadowSigma * shadowScale));
}

QPointF point(qreal x, qreal y) {
    return {x, y};
}

} // namespace

QPointF PaperPlaneFlightPainter::cubicBezier(qreal u, const QSizeF& size) {
    const qreal w = size.width(), h = size.height();
    // The curve starts 60 pixels left of the page at three quarters of its height and ends at half
    // the width and 45% of the height. On a 400 by 800 page it ends at (200, 360).
    const QPointF p0 = point(-60, 0.75 * h), p1 = point(0.45 * w, 0.95 * h), p2 = point(0.75 * w, 0.15 * h),
                  p3 = point(0.5 * w, 0.45 * h);
    const qreal v = 1 - u;
    // Bernstein form: u = 0 gives p0 and u = 1 gives p3.
    return v * v * v * p0 + 3 * v * v * u * p1 + 3 * v * u * u * p2 + u * u * u * p3;
}

QPointF PaperPlaneFlightPainter::cubicBezierTangent(qreal u, const QSizeF& size) {
    const qreal w = size.width(), h = size.height();
    const QPointF p0 = point(-60, 0.75 * h), p1 = point(0.45 * w, 0.95 * h), p2 = point(0.75 * w, 0.15 * h),
                  p3 = point(0.5 * w, 0.45 * h);
    const qreal v = 1 - u;
    // The derivative of the curve above; paint uses only its direction, for the heading.
    return 3 * v * v * (p1 - p0) + 6 * v * u * (p2 - p1) + 3 * u * u * (p3 - p2);
}

QList<QPointF> PaperPlaneFlightPainter::sparkleCentres(qreal progress, const QSizeF& size) {
    QList<QPointF> centres;
    if (progress <= 0) return centres;
    // One sparkle per third hundredth of progress: at 0.5, n is 50 and k runs 0, 3, … 48, giving
    // 17 sparkles.
    const int n = int(progress * 100);
    // A fixed seed with two draws per sparkle in the same order gives the k-th sparkle the same
    // offset at any progress, within ±7 pixels on each axis.
    QRandomGenerator random(42);
    for (int k = 0; k < n; k += 3) {
        const qreal r1 = random.generateDouble();
        const qreal r2 = random.generateDouble();
        centres.append(cubicBezier(k / 100.0, size) + QPointF((r1 - 0.5) * 14, (r2 - 0.5) * 14));
    }
    return centres;
}

void PaperPlaneFlightPainter::paint(QPainter& painter, const QSizeF& size) const {
    const qreal p = m_progress, t = m_transition;
    if (p <= 0) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    const QPointF position = cubicBezier(p, size);
    const QPointF tangent = cubicBezierTangent(p, size);
    const qreal heading = qAtan2(tangent.y(), tangent.x());
    const int n = int(p * 100);

    QPainterPath trail;
    // Dashes run from hundredth i to i + 1, and the gap from i + 1 to i + 2. At progress 0.5 there
    // are 25 dashes.
    for (int i = 0; i < n; i += 2) {
        trail.moveTo(cubicBezier(i / 100.0, size));
        trail.lineTo(cubicBezier((i + 1) / 100.0, size));
    }
    painter.setBrush(Qt::NoBrush);
    // The trail fades as the burst grows: alpha 0.5 at transition 0, 0 at transition 1.
    painter.setPen(QPen(AppTheme::withOpacity(planeBlue, qBound(0.0, 0.5 * (1 - t), 1.0)), 2.5));
    painter.drawPath(trail);

    painter.setPen(Qt::NoPen);
    const QList<QPointF> sparkles = sparkleCentres(p, size);
    for (int index = 0; index < sparkles.size(); ++index) {
        const int k = index * 3;
        // Opacity grows with how far along the flown part a sparkle sits, from 0 for the first to
        // nearly 0.65 for the newest. For example, at progress 0.5 the sparkle at k = 24 gets 0.24
        // / 0.5 × 0.65 = 0.312.
        painter.setBrush(AppTheme::withOpacity(planeLightBlue, qBound(0.0, (k / 100.0) / p * 0.65, 1.0)));
        painter.drawEllipse(sparkles.at(index), 2.2, 2.2);
    }

    if (t < 1) {
        painter.save();
        painter.translate(position);
        painter.rotate(qRadiansToDegrees(heading));
        // During the burst the plane grows toward 4.5 times its size while its opacity falls
        // toward 0.2. At transition 1 it is no longer drawn.
        painter.scale(1 + 3.5 * t, 1 + 3.5 * t);
        drawOrigamiPaperPlane(painter, 1 - 0.8 * t);
        painter.restore();
    }
    if (t > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppTheme::withOpacity(burstColour, qBound(0.0, t, 1.0)));
        // The pale circle reaches 1.3 page heights in radius at transition 1, with opacity equal
        // to the transition.
        const qreal radius = size.height() * 1.3 * t;
        painter.drawEllipse(position, radius, radius);
    }
    painter.restore();
}

void PaperPlaneFlightPainter::drawOrigamiPaperPlane(QPainter& painter, qreal o) const {
    painter.save();
    painter.setOpacity(painter.opacity() * 0.12 * o);
    // Made lazily on first use; the member is mutable because paint is const.
    if (m_shadow.isNull()) m_shadow = renderShadow();
    // The 4× image is drawn into shadowBounds in plane units, which scales it back down under the
    // plane's rotation and scale.
    painter.drawPixmap(shadowBounds, m_shadow, QRectF(m_shadow.rect()));
    painter.restore();

    painter.setPen(Qt::NoPen);
    painter.setBrush(AppTheme::withOpacity(planeBlue, o));
    // Upper wing, lower wing, then keel, with a white crease along the centre line drawn last.
    painter.drawPolygon(QPolygonF{{20, 0}, {-20, -11}, {-8, 0}});
    painter.setBrush(AppTheme::withOpacity(planeLightBlue, o));
    painter.drawPolygon(QPolygonF{{20, 0}, {-20, 11}, {-8, 0}});
    painter.setBrush(AppTheme::withOpacity(planeKeel, o));
    painter.drawPolygon(QPolygonF{{20, 0}, {-8, 0}, {-14, 3.96}});
    painter.setPen(QPen(AppTheme::withOpacity(Palette::white, 0.85 * o), 1.2));
    painter.drawLine(QPointF(20, 0), QPointF(-8, 0));
}
