#pragma once

// A double click on a button as the window system gives it: a click, then `gapMs` later a double-click
// press and its release (Qt presses a plain button again on that second press).

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>

namespace testsupport {

inline void doubleClick(QAbstractButton* target, int gapMs) {
    // The first click may close what holds the button.
    const QPointer<QAbstractButton> button(target);
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::qWait(gapMs);
    if (!button) return;
    const QPointF centre = QRectF(button->rect()).center();
    QMouseEvent second(QEvent::MouseButtonDblClick, centre, button->mapToGlobal(centre), Qt::LeftButton,
                       Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(button, &second);
    QMouseEvent up(QEvent::MouseButtonRelease, centre, button->mapToGlobal(centre), Qt::LeftButton,
                   Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(button, &up);
}

} // namespace testsupport
