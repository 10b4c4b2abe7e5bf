/*
 * A stacked widget that, on slideTo, switches the index at once and then animates the old and new
 * pages sideways in a parallel group. finishSlide hides the old page and resets positions when the
 * group ends or when another slide cuts it short.
 */
#include "widgets/sliding_step_stack.h"

#include <QParallelAnimationGroup>
#include <QPropertyAnimation>

SlidingStepStack::SlidingStepStack(QWidget* parent)
    : QStackedWidget(parent) {}

SlidingStepStack::SlidingStepStack(int slideMs, QWidget* parent)
    : QStackedWidget(parent)
    , m_slideMs(slideMs) {}

bool SlidingStepStack::isSliding() const {
    return m_slide && m_slide->state() == QAbstractAnimation::Running;
}

void SlidingStepStack::slideTo(int index) {
    if (index == currentIndex() || index < 0 || index >= count()) return;
    // A slide still running is stopped and finished first, so its leaving page is hidden before
    // the new slide starts.
    if (isSliding()) {
        m_slide->stop();
        finishSlide();
    }
    QWidget* leaving = currentWidget();
    QWidget* entering = widget(index);
    const int direction = index > currentIndex() ? 1 : -1;
    // Forward moves slide left: going from 0 to 2 on a 400 px stack, the old page moves from 0 to
    // -400 and the new one from 400 to 0.
    const int offset = width() * direction;
    setCurrentIndex(index);
    // With no previous page, or a hidden stack, the index change stands without animation.
    if (!leaving || !isVisible()) return;

    // The leaving page stays visible on top of the stack's layout while both move.
    entering->setGeometry(rect());
    leaving->setGeometry(rect());
    // setCurrentIndex has just hidden the old page, so it is shown again for the slide.
    leaving->show();
    leaving->raise();
    entering->raise();
    m_leaving = leaving;

    m_slide = new QParallelAnimationGroup(this);
    auto* out = new QPropertyAnimation(leaving, "pos", m_slide);
    out->setStartValue(QPoint(0, 0));
    out->setEndValue(QPoint(-offset, 0));
    auto* in = new QPropertyAnimation(entering, "pos", m_slide);
    in->setStartValue(QPoint(offset, 0));
    in->setEndValue(QPoint(0, 0));
    for (auto* animation : {out, in}) {
        animation->setDuration(m_slideMs);
        animation->setEasingCurve(QEasingCurve::InOutCubic);
        m_slide->addAnimation(animation);
    }
    connect(m_slide, &QAbstractAnimation::finished, this, &SlidingStepStack::finishSlide);
    m_slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void SlidingStepStack::finishSlide() {
    if (m_leaving && m_leaving != currentWidget()) m_leaving->hide();
    m_leaving = nullptr;
    if (QWidget* page = currentWidget()) page->move(0, 0);
    m_slide = nullptr;
}
