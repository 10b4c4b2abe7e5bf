#pragma once

// Pages shown one at a time that slide sideways to the next one (ease in and out, 350 ms unless the
// owner gives another duration). The user cannot swipe: pages change only through slideTo and
// setCurrentIndex.

#include <QParallelAnimationGroup>
#include <QPointer>
#include <QStackedWidget>

class SlidingStepStack : public QStackedWidget {
    Q_OBJECT

public:
    static constexpr int defaultSlideMs = 350;

    explicit SlidingStepStack(QWidget* parent = nullptr);
    SlidingStepStack(int slideMs, QWidget* parent);

    int slideDuration() const { return m_slideMs; }

    // Slides to `index`; the index (currentIndex) is the new one at once, the pictures follow.
    void slideTo(int index);
    bool isSliding() const;

private:
    void finishSlide();

    QPointer<QParallelAnimationGroup> m_slide;
    QPointer<QWidget> m_leaving;
    int m_slideMs = defaultSlideMs;
};
