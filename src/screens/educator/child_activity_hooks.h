#pragma once

// What the child's page does for activities: writing a new one with its photos and videos, and adding
// attachments to an activity already in the diary. Not offered yet: the page keeps its "Attività" button
// hidden and a tap on an activity entry lands here without effect.

#include "models/daily_event.h"

#include <QString>

class QWidget;
class ScreenContext;

void showActivityComposer(const ScreenContext& context, QWidget* page, const QString& childId);
void showAddAttachmentsSheet(const ScreenContext& context, QWidget* page, const DailyEvent& entry);
