#pragma once

// The child page's "Presenza": asks whether to record the child coming in or going home and writes that
// presence entry.

#include "widgets/screen_context.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

class QWidget;

// Asks for an entry or an exit, decided from the child's diary as loaded at this moment (the provider
// `supabaseDailyEventsProvider` keyed by the child's id, its current value; never loaded = empty), writes
// the presence entry and reports on `page` while it is shown.
void askAndRecordPresence(const ScreenContext& context, QWidget* page, const QString& childId);
// The same, awaited: for the button that takes one press at a time.
QCoro::Task<> recordPresence(ScreenContext context, QPointer<QWidget> page, QString childId);
