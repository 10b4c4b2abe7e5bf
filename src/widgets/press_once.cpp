/*
 * Runs a button's awaited action at most once at a time. A dynamic property on the button marks a
 * run in progress, so any further press returns at once, whether it comes from the click
 * connection or from a direct pressOnce. The button is disabled for the run and re-enabled
 * afterwards, unless it was destroyed in the meantime.
 */
#include "widgets/press_once.h"

#include "utils/run_detached.h"
#include "widgets/desktop_input.h"
#include "widgets/held_focus.h"

#include <QAbstractButton>
#include <QPointer>
#include <exception>

namespace {

constexpr const char* kRunning = "pressOnceRunning";

} // namespace

void writeOnPress(QAbstractButton* button, QObject* context, PressAction action) {
    desktop_input::markSubmitButton(button);
    QObject::connect(button, &QAbstractButton::clicked, context,
                     [button, context, action] { runDetached(context, pressOnce(button, action)); });
}

QCoro::Task<> pressOnce(QAbstractButton* button, PressAction action) {
    QPointer<QAbstractButton> pressed(button);
    // The guard lives on the button itself, so every caller that passes the same button shares it.
    if (!pressed || pressed->property(kRunning).toBool()) co_return;
    desktop_input::markSubmitButton(pressed);
    pressed->setProperty(kRunning, true);
    HeldFocus focus(pressed);
    pressed->setEnabled(false);
    focus.noteMoved();
    std::exception_ptr failure;
    try {
        co_await action();
    } catch (...) {
        failure = std::current_exception();
    }
    if (pressed) {
        pressed->setProperty(kRunning, false);
        pressed->setEnabled(true);
        focus.giveBack();
    }
    // The failure is rethrown only after the button is restored, so a throwing action still leaves
    // it usable.
    if (failure) std::rethrow_exception(failure);
}
