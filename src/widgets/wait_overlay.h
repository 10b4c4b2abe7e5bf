#pragma once

// A wait nobody can dismiss (a progress circle over the page) while a write must not be left or repeated;
// the caller closes it with dismiss(). `objectName` names the circle (for tests).
//
//   const QPointer<ModalOverlay> wait = showWait(this);
//   …
//   if (wait) wait->dismiss();

#include "widgets/modal_overlay.h"

#include <QPointer>
#include <QString>

QPointer<ModalOverlay> showWait(QWidget* context, const QString& objectName = {});
