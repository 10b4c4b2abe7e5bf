#pragma once

// The "Eccezioni" tab of the school calendar: the exceptions grouped into runs, those still to come
// first and the past ones, faded, after them ("today" is Clock::today()).

#include "models/school_calendar_event.h"
#include "widgets/async_body.h"

#include <QList>

class CalendarExceptionsView : public AsyncBody {
    Q_OBJECT

public:
    static constexpr qreal pastOpacity = 0.7;
    static constexpr int pastHeadingGap = 24;

    explicit CalendarExceptionsView(const ScreenContext& context, QWidget* parent = nullptr);

    // The information strip and the list, or the strip and "Nessuna eccezione in calendario.".
    static QWidget* buildExceptions(const QList<SchoolCalendarEvent>& exceptions);
};
