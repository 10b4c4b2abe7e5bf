#pragma once

// The window the overlay and key tests open their dialogs, sheets and pages in, the overlay on top of it,
// and a key pressed where a person's key goes.

#include "widgets/app_ui.h"

#include <QApplication>
#include <QTest>
#include <memory>

namespace testsupport {

// Sends the key to the focused widget, or to the window without one.
inline void press(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* focused = QApplication::focusWidget();
    QTest::keyClick(focused ? focused : window, key, modifiers);
}

class OverlayWindowTest : public QObject {
protected:
    std::unique_ptr<QWidget> m_window;

    ModalOverlay* overlay() const { return AppUI::topmostOverlay(m_window.get()); }
    template <typename T = QWidget> T* inOverlay(const QString& name) const {
        return overlay() ? overlay()->findChild<T*>(name) : nullptr;
    }
    // A shown, active 480×800 window (from init()).
    void openWindow() {
        m_window = std::make_unique<QWidget>();
        m_window->resize(480, 800);
        m_window->show();
        QApplication::setActiveWindow(m_window.get());
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }
    // From cleanup(): the window goes, and what it deleted later with it.
    void closeWindow() {
        m_window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

} // namespace testsupport
