#pragma once

// The selected day's report under a child's month: "Resoconto" and the day, then one row per diary
// entry (time, tinted icon, title and detail), earliest first.

#include "models/daily_event.h"
#include "screens/shared/calendar/day_timeline.h"
#include "widgets/searchable_list_fwd.h"

#include <QDate>
#include <QList>
#include <QWidget>

class QLabel;

namespace calendarView {

class DailySummaryPanel : public QWidget {
    Q_OBJECT

public:
    explicit DailySummaryPanel(QWidget* parent = nullptr);

    // `events` are all the child's events; only those of `day` are shown ("Nessuna attività registrata
    // per questo giorno." when there are none). The rows of entries that did not change stay.
    void setDay(const QList<DailyEvent>& events, QDate day);

private:
    QLabel* m_none = nullptr;
    QWidget* m_panel = nullptr;
    QLabel* m_heading = nullptr;
    SearchableList<TimelineItem>* m_rows = nullptr;
};

} // namespace calendarView
