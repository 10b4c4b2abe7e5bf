/*
 * Lays its pages side by side, each the widget's full size, and places them all from one
 * fractional position in pages. The animation, a mouse drag and the arrow keys all move that
 * position. animateTo() sets the current index at once, before the slide starts, and
 * currentChanged fires only when the index actually changes. A drag moves the position without
 * touching the index until it is released.
 */
#include "screens/auth/welcome_carousel.h"

#include <QEasingCurve>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QVariantAnimation>
#include <QtMath>

using namespace Qt::StringLiterals;

WelcomeCarousel::WelcomeCarousel(QWidget* parent)
    : QWidget(parent)
    , m_slide(new QVariantAnimation(this)) {
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(u"Presentazione"_s);
    m_slide->setEasingCurve(QEasingCurve::InOutCubic);
    connect(m_slide, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setPosition(value.toReal()); });
}

void WelcomeCarousel::addPage(QWidget* page) {
    page->setParent(this);
    m_pages.append(page);
    // Placed from the present position, so a page added later starts off to the right and hidden.
    setPosition(m_position);
    page->show();
}

void WelcomeCarousel::animateTo(int index, int durationMs) {
    if (m_pages.isEmpty()) return;
    // Out-of-range targets are clamped: with four pages, animateTo(5) goes to page 3 and
    // animateTo(-1) to page 0.
    index = qBound(0, index, count() - 1);
    // Stopping first lets a new target replace a slide in progress; the new slide starts from
    // wherever the strip is now.
    m_slide->stop();
    setCurrent(index);
    if (durationMs <= 0) {
        setPosition(index);
        return;
    }
    m_slide->setStartValue(m_position);
    m_slide->setEndValue(qreal(index));
    m_slide->setDuration(durationMs);
    m_slide->start();
}

void WelcomeCarousel::setCurrent(int index) {
    if (index == m_current) return;
    m_current = index;
    Q_EMIT currentChanged(index);
}

void WelcomeCarousel::setPosition(qreal position) {
    m_position = position;
    const int w = width();
    for (int i = 0; i < m_pages.size(); ++i) {
        // With width 400 and position 1.5, page 1 sits at -200 and page 2 at 200, both half in
        // view; page 0 at -600 is hidden.
        const int x = qRound((i - position) * w);
        m_pages.at(i)->setGeometry(x, 0, w, height());
        // Pages wholly outside the view are hidden, so they take no input and no paint time.
        m_pages.at(i)->setVisible(x > -w && x < w);
    }
}

void WelcomeCarousel::resizeEvent(QResizeEvent*) {
    setPosition(m_position);
}

void WelcomeCarousel::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    m_slide->stop();
    m_dragging = true;
    m_dragStartX = event->position().x();
    m_dragStartPosition = m_position;
}

void WelcomeCarousel::mouseMoveEvent(QMouseEvent* event) {
    // Skipped at zero width, which would otherwise be divided by.
    if (!m_dragging || width() == 0) return QWidget::mouseMoveEvent(event);
    // Dragging left moves forward. A 100 px drag to the left on a 400 px view adds 0.25 pages, and
    // the result stays between the first and the last page.
    const qreal moved = (m_dragStartX - event->position().x()) / width();
    setPosition(qBound(0.0, m_dragStartPosition + moved, qreal(count() - 1)));
}

void WelcomeCarousel::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_dragging) return QWidget::mouseReleaseEvent(event);
    m_dragging = false;
    // A fifth of the width is enough to turn the page in the direction of the drag.
    const qreal moved = m_position - m_dragStartPosition;
    // Without a clear drag it returns to the page the drag began on. From 1.0, releasing at 1.15
    // goes back to 1, at 1.3 goes to 2 and at 0.75 goes to 0.
    int target = qRound(m_dragStartPosition);
    if (moved > 0.2)
        target = qCeil(m_position);
    else if (moved < -0.2)
        target = qFloor(m_position);
    animateTo(target, 300);
}

void WelcomeCarousel::keyPressEvent(QKeyEvent* event) {
    // Keys step from m_current, not from the position, so a key pressed during a slide counts from
    // the page being slid to; animateTo clamps at both ends.
    if (event->key() == Qt::Key_Right)
        animateTo(m_current + 1, 300);
    else if (event->key() == Qt::Key_Left)
        animateTo(m_current - 1, 300);
    else
        QWidget::keyPressEvent(event);
}
