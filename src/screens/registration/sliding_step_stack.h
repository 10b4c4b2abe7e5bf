#pragma once

// Pages shown one at a time that slide sideways to the next one (350 ms, ease in and out). The user
// cannot swipe: pages change only through setCurrentIndex.

#include <QParallelAnimationGroup>
#include <QPointer>
#include <QStackedWidget>

class SlidingStepStack : public QStackedWidget {
    Q_OBJECT

public:
    static constexpr int slideMs = 350;

    explicit SlidingStepStack(QWidget* parent = nullptr);

    // Slides to `index`; the index (currentIndex) is the new one at once, the pictures follow.
    void slideTo(int index);
    bool isSliding() const;

private:
    void finishSlide();

    QPointer<QParallelAnimationGroup> m_slide;
    QPointer<QWidget> m_leaving;
};
