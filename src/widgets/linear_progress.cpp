/*
 * Draws a rounded bar: a track in the divider colour with a primary-coloured fill from the left up
 * to the clamped value, whose rounded percentage is kept as the accessible name.
 */
#include "widgets/linear_progress.h"

#include "theme/app_theme.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

LinearProgress::LinearProgress(int height, QWidget* parent)
    : QWidget(parent)
    , m_height(height)
    , m_track(AppTheme::color(AppTheme::divider))
    , m_fill(AppTheme::color(AppTheme::primary)) {
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("0%"));
}

void LinearProgress::setValue(qreal value) {
    m_value = std::clamp<qreal>(value, 0, 1);
    // For example, 0.456 is announced as 46%, and 1.7 is clamped to 1 and announced as 100%.
    setAccessibleName(QString::number(std::lround(m_value * 100)) + u'%');
    update();
}

void LinearProgress::setColors(const QColor& track, const QColor& fill) {
    m_track = track;
    m_fill = fill;
    update();
}

QSize LinearProgress::sizeHint() const {
    return QSize(120, m_height);
}

void LinearProgress::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const qreal radius = height() / 2.0;
    painter.setBrush(m_track);
    painter.drawRoundedRect(rect(), radius, radius);
    if (m_value <= 0) return;
    QRectF filled = rect();
    // A small value is widened to the bar's height, so the fill shows as a round cap rather than a
    // sliver: 0.01 on a 200×8 bar draws 8 pixels, not 2.
    filled.setWidth(std::max<qreal>(filled.width() * m_value, height()));
    painter.setBrush(m_fill);
    painter.drawRoundedRect(filled, radius, radius);
}
