#pragma once

// What the child's page does for activities: "Attività" opens the composer of a new one with its photos
// and videos; a tap on an activity entry opens the sheet that adds attachments to it. `appended` runs
// after attachments were added (the diary reads again a day it holds for itself).

#include "models/daily_event.h"

#include <QString>
#include <functional>

class QWidget;
class ScreenContext;

void showActivityComposer(const ScreenContext& context, QWidget* page, const QString& childId);
void showAddAttachmentsSheet(const ScreenContext& context, QWidget* page, const DailyEvent& entry,
                             std::function<void()> appended = {});
