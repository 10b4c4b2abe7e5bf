#pragma once

// One press, one write, for a button that is no form's save (FormSave guards those): a list's "Approva",
// a card's "PORTATO". While its action runs the button is disabled and a further
// press does nothing, even one let through by a page that enables it again meanwhile; the second click of
// a double click is ignored too (desktop_input), since a write on loopback may answer before it. The
// button is enabled again when the action ends, failed or not, with the keyboard focus back on it if it had
// it; the action shows its own errors.
//
//   writeOnPress(approve, this, [this, user] { return approve(user); });

#include <QCoroTask>
#include <functional>

class QAbstractButton;
class QObject;

using PressAction = std::function<QCoro::Task<>()>;

// Runs `action` on each click of `button` that finds none running; `context` as for runDetached.
void writeOnPress(QAbstractButton* button, QObject* context, PressAction action);
// Runs `action` now unless one started by `button` is running; for a press the caller handles itself.
QCoro::Task<> pressOnce(QAbstractButton* button, PressAction action);
