#pragma once

// The paper plane of the splash intro: it flies along a cubic curve from beyond the left edge to the
// middle, leaving a dashed trail with sparkles, then grows, fades and bursts into a pale circle that
// covers the page.
//
// `progress` is the flight's position (0..1, already eased), `transition` the burst (0..1). The
// sparkles come from a generator seeded afresh at every paint, so a frame's sparkles are a prefix of
// any later frame's: they keep their places and only grow in number.

#include <QList>
#include <QPixmap>
#include <QPointF>
#include <QSizeF>

class QPainter;

class PaperPlaneFlightPainter {
public:
    void setProgress(qreal progress) { m_progress = progress; }
    void setTransition(qreal transition) { m_transition = transition; }
    qreal progress() const { return m_progress; }
    qreal transition() const { return m_transition; }

    void paint(QPainter& painter, const QSizeF& size) const;

    // The flight path and its tangent at u (0..1) for a page of `size`.
    static QPointF cubicBezier(qreal u, const QSizeF& size);
    static QPointF cubicBezierTangent(qreal u, const QSizeF& size);
    // Centres of the sparkles painted at `progress`, in painting order.
    static QList<QPointF> sparkleCentres(qreal progress, const QSizeF& size);

private:
    void drawOrigamiPaperPlane(QPainter& painter, qreal opacity) const;

    qreal m_progress = 0;
    qreal m_transition = 0;
    // The plane's blurred shadow, made when the plane first shows (the start's first frame has no plane).
    mutable QPixmap m_shadow;
};
