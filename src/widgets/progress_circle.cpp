/*
 * Draws an indeterminate spinner. A looping 0-to-1 animation stores its value as the phase and
 * repaints, and the paint turns that phase into an arc that lengthens and then shortens while it
 * turns. The animation runs only while the widget is shown.
 */
#include "widgets/progress_circle.h"

#include "theme/app_theme.h"

#include <QPainter>
#include <QVariantAnimation>

using namespace Qt::StringLiterals;

ProgressCircle::ProgressCircle(int diameter, QWidget* parent)
    : QWidget(parent)
    , m_diameter(diameter)
    , m_stroke(qMax(2.0, diameter / 9.0))
    , m_color(AppTheme::color(AppTheme::primary)) {
    setObjectName(u"progressCircle"_s);
    setFixedSize(diameter, diameter);
    setAccessibleName(u"Caricamento"_s);
    m_animation = new QVariantAnimation(this);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(1400);
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_phase = v.toReal();
        update();
    });
}

void ProgressCircle::setColor(const QColor& color) {
    m_color = color;
    update();
}

void ProgressCircle::setStrokeWidth(qreal width) {
    m_stroke = width;
    update();
}

bool ProgressCircle::isSpinning() const {
    return m_animation->state() == QAbstractAnimation::Running;
}

void ProgressCircle::showEvent(QShowEvent* event) {
    m_animation->start();
    QWidget::showEvent(event);
}

void ProgressCircle::hideEvent(QHideEvent* event) {
    m_animation->stop();
    QWidget::hideEvent(event);
}

void ProgressCircle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half the stroke plus one pixel, so the round caps and the antialiasing stay inside the
    // widget.
    const qreal inset = m_stroke / 2 + 1;
    const QRectF r = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    QPen pen(m_color, m_stroke, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    // The arc grows and shrinks while the whole circle turns.
    const qreal grow = m_phase < 0.5 ? m_phase * 2 : (1 - m_phase) * 2;
    // QPainter arcs use sixteenths of a degree: phase 0.25 gives grow 0.5, so 30 + 120 = 150°,
    // which is 2400.
    const int span = int((30 + 240 * grow) * 16);
    // Each loop turns the start back by 720°, which is two full turns clockwise.
    const int start = int(-m_phase * 720 * 16);
    p.drawArc(r, start, span);
}
