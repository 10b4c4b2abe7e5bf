#pragma once

// The administrator's deletion of one child row, asked with the page's own question; the children are
// read again afterwards. True once the row is gone.

#include "widgets/app_ui.h"
#include "widgets/screen_context.h"

#include <QCoroTask>
#include <QString>

class QWidget;

QCoro::Task<bool> removeChildConfirmed(QWidget* page, const ScreenContext& context, QString childId,
                                       ConfirmDialogOptions question, QString done);
