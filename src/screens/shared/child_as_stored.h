#pragma once

// An edit form opens with the child as the backend holds it now, not as a list read it a while ago (a note
// written meanwhile shows, and the form's opening is what its save is compared with).

#include "models/child_profile.h"
#include "widgets/screen_context.h"

#include <QCoroTask>
#include <QString>
#include <optional>

class QWidget;

// The child's row read now; none when the read failed (the error is shown on `page`) or `page` is gone.
QCoro::Task<std::optional<ChildProfile>> childAsStored(QWidget* page, ScreenContext context, QString childId);
