#pragma once

// The "Eccezioni" tab of the school calendar: the exceptions grouped into runs, those still to come
// first and the past ones, faded, after them ("today" is Clock::today()). The school's list holds the
// current school year on; a button under the list reads the school year before the oldest shown, one at a
// time, and the page keeps showing what it has read.

#include "models/school_calendar_event.h"
#include "widgets/async_body.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <memory>

class CalendarExceptionsView : public AsyncBody {
    Q_OBJECT

public:
    static constexpr qreal pastOpacity = 0.7;
    static constexpr int pastHeadingGap = 24;

    explicit CalendarExceptionsView(const ScreenContext& context, QWidget* parent = nullptr);

    // The information strip and the list, or the strip and "Nessuna eccezione in calendario.", and
    // below them `olderButton` when given.
    static QWidget* buildExceptions(const QList<SchoolCalendarEvent>& exceptions,
                                    QWidget* olderButton = nullptr);

private:
    // What the page read beyond the school's list. Shared with the builder, which the base may call
    // before this object's own members exist.
    struct OlderYears {
        QList<SchoolCalendarEvent> exceptions;
        QDate oldestShown;
        bool reading = false;
    };

    CalendarExceptionsView(const ScreenContext& context, std::shared_ptr<OlderYears> older, QWidget* parent);
    QWidget* build(const OlderYears& older, const QList<SchoolCalendarEvent>& exceptions);
    QCoro::Task<> readOlderYear();

    ScreenContext m_context;
    std::shared_ptr<OlderYears> m_older;
};
