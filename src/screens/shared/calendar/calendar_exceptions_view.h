#pragma once

// The "Eccezioni" tab of the school calendar: the exceptions grouped into runs, those still to come
// first and the past ones, faded, after them ("today" is Clock::today()). The school's list holds the
// current school year on; a button under the list reads the school year before the oldest shown, one at a
// time, and the page keeps showing what it has read. The administrator's calendar shows the same list
// with cards of its own (ListLook) and reads it again after each write (reload).

#include "models/school_calendar_event.h"
#include "services/rules/group_consecutive_events.h"
#include "widgets/async_body.h"
#include "widgets/older_items.h"
#include "widgets/searchable_list_fwd.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QPointer>
#include <functional>
#include <memory>

class PremiumCard;

// How the list is drawn: with or without the information strip, and with whose cards.
struct ExceptionsListLook {
    // The card of one entry, made with the rows it stands for.
    using CardBuilder = std::function<PremiumCard*(const calendarView::CalendarRun& run, QWidget* parent)>;
    bool infoStrip = true;
    CardBuilder card; // none: the read-only card
};

class CalendarExceptionsView : public AsyncBody {
    Q_OBJECT

public:
    static constexpr qreal pastOpacity = 0.7;
    static constexpr int pastHeadingGap = 24;

    using CardBuilder = ExceptionsListLook::CardBuilder;
    using ListLook = ExceptionsListLook;

    explicit CalendarExceptionsView(const ScreenContext& context, QWidget* parent = nullptr);
    // Waits for the signed-in profile before the list.
    CalendarExceptionsView(const ScreenContext& context, ListLook look, QWidget* parent = nullptr);

    // The information strip and the list, or the strip and "Nessuna eccezione in calendario.", and
    // below them `olderButton` when given.
    static QWidget* buildExceptions(const QList<SchoolCalendarEvent>& exceptions,
                                    QWidget* olderButton = nullptr, const ListLook& look = {});

    // After a write: the school's list and the earlier school years already shown are read again.
    void reload();

private:
    using OlderYears = OlderItems<SchoolCalendarEvent>;

    // The earlier years are made before the body, whose first build may run in the base's constructor.
    CalendarExceptionsView(const ScreenContext& context, std::shared_ptr<OlderYears> older,
                           std::shared_ptr<const ListLook> look, QWidget* parent);
    static std::shared_ptr<OlderYears> olderYears(const ScreenContext& context);
    // The lists of the view shown, kept across reloads; made before the body too.
    struct Lists {
        QPointer<SearchableList<calendarView::CalendarRun>> upcoming;
        QPointer<SearchableList<calendarView::CalendarRun>> past;
    };
    struct Timeline {
        QList<calendarView::CalendarRun> upcoming;
        QList<calendarView::CalendarRun> past;
    };
    static QWidget* build(OlderYears& older, const ListLook& look,
                          const QList<SchoolCalendarEvent>& exceptions, QWidget* shown, Lists& lists);
    static Timeline splitRuns(const QList<SchoolCalendarEvent>& exceptions);
    static QWidget* page(const Timeline& timeline, QWidget* olderButton, const ListLook& look, Lists& lists);

    ScreenContext m_context;
    std::shared_ptr<OlderYears> m_older;
};
