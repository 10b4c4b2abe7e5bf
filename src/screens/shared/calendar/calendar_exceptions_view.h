#pragma once

// The "Eccezioni" tab of the school calendar: the exceptions grouped into runs, those still to come
// first and the past ones, faded, after them.

#include "models/school_calendar_event.h"
#include "state/async_value.h"

#include <QList>
#include <QWidget>

class QVBoxLayout;

class CalendarExceptionsView : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal pastOpacity = 0.7;
    static constexpr int pastHeadingGap = 24;

    explicit CalendarExceptionsView(QWidget* parent = nullptr);

    // Loading, error or the list; "today" is Clock::today().
    void render(const state::AsyncValue<QList<SchoolCalendarEvent>>& exceptions);
    void showExceptions(const QList<SchoolCalendarEvent>& exceptions);

private:
    void setContent(QWidget* content);

    QVBoxLayout* m_layout = nullptr;
    QWidget* m_content = nullptr;
};
