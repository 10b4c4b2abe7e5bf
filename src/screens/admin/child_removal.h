#pragma once

// The administrator's deletion of one child row, asked with the page's own question; the children are
// read again afterwards. True once the row is gone. And the child edit sheet both child lists open.

#include "models/child_profile.h"
#include "widgets/app_ui.h"
#include "widgets/screen_context.h"

#include <QCoroTask>
#include <QString>

class QWidget;

QCoro::Task<bool> removeChildConfirmed(QWidget* page, const ScreenContext& context, QString childId,
                                       ConfirmDialogOptions question, QString done);

// The question is "<lead><first name>?" under `title`, confirmed by `confirm`; `done` on success.
struct ChildRemovalWording {
    QString title;
    QString lead;
    QString confirm;
    QString done;
};
// The children register's "Rimuovi Iscrizione" and the families page's "Elimina Bambino".
ChildRemovalWording enrolmentRemoval();
ChildRemovalWording childDeletion();
QCoro::Task<bool> removeChildAsked(QWidget* page, const ScreenContext& context, ChildProfile child,
                                   ChildRemovalWording wording);

// "Modifica Bambino" over the page.
QCoro::Task<> editChildSheet(QWidget* page, ScreenContext context, ChildProfile child);
