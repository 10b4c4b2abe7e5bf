#pragma once

// The four counters under a child's month: presences, absences, meals and media.

#include "services/rules/child_month_summary.h"

#include <QColor>
#include <QString>

class QWidget;

namespace calendarView {

// The icon in a tinted circle, the count in the colour and the label in grey.
QWidget* buildStatCounter(char32_t icon, const QString& label, int count, const QColor& color,
                          QWidget* parent = nullptr);
// "Presenze", "Assenze", "Pranzi", "Media" side by side.
QWidget* buildCountersRow(const MonthCounters& counters, QWidget* parent = nullptr);

} // namespace calendarView
