#pragma once

// The selected day's report under a child's month: "Resoconto" and the day, then one row per diary
// entry (time, tinted icon, title and detail), earliest first.

#include "models/daily_event.h"

#include <QDate>
#include <QList>

class QWidget;

namespace calendarview {

// `events` are all the child's events; only those of `day` are shown ("Nessuna attività registrata per
// questo giorno." when there are none).
QWidget* buildDailySummary(const QList<DailyEvent>& events, QDate day, QWidget* parent = nullptr);

} // namespace calendarview
