#pragma once

// The parents' canteen sheet for one child: the menu of the selected day (from the school's menu plans),
// the child's booking of that day and one button to book or cancel it, within the school's daily deadline
// (BookingDeadline). It follows the menu plans and the bookings as they reload; a day the lists do not
// hold (before today, or more than a year ahead) is read for itself. Until the day's lists are read, and
// when they cannot be (an error card with its retry), there is no menu and no button. The deadline and the
// present time are taken again at every redraw.
//
// Opened from the home's "Mensa" tile, or in tour mode at the end of the home's tour: then, once its menus
// and deadline are read, it explains itself in two steps and closes once they are done.

#include "models/booking_deadline.h"
#include "models/child_profile.h"
#include "models/lunch_booking.h"
#include "models/menu_plan.h"
#include "services/rules/canteen_day.h"
#include "widgets/app_ui.h"
#include "widgets/screen_context.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>

class AsyncBody;
class DaySwitchRow;
class QLabel;
class QPushButton;
class QVBoxLayout;
class TourHost;
class UniversalIcon;

class CanteenBookingSheet : public QWidget {
    Q_OBJECT

public:
    using Result = bool;
    static BottomSheetOptions sheetOptions() { return {.isScrollControlled = true, .heightFactor = 0.85}; }
    // Said when "CONFERMA" finds the day booked already by someone else: nothing is written.
    static QString bookedMeanwhileText();

    CanteenBookingSheet(const ScreenContext& context, const ChildProfile& child, bool tourMode = false,
                        QWidget* parent = nullptr);

    const ChildProfile& child() const { return m_child; }
    bool isTourMode() const { return m_tourMode; }
    QDate selectedDay() const;
    DaySwitchRow* dayRow() const { return m_dayRow; }
    QString titleText() const;
    bool isBookedShown() const;
    // The labels of the menu rows shown ("Colazione" …), empty with the no-menu text.
    QStringList menuLabels() const;
    QStringList menuDishes() const;
    bool isNoMenuShown() const;
    AsyncBody* body() const { return m_body; }
    QPushButton* actionButton() const { return m_action; }
    canteen::ButtonState buttonState() const { return m_state; }
    TourHost* tour() const { return m_tour; }

private:
    QWidget* dayView(const QList<MenuPlan>& plans, const QList<LunchBooking>& bookings);
    // Whether the selected day's plans and bookings have been read (and the button may act on them).
    bool isDayShown() const;
    BookingDeadline deadline() const;
    QList<MenuPlan> plansOfDay() const;
    QList<LunchBooking> bookingsOfDay() const;
    void refresh();
    static QWidget* menuView(const std::optional<DailyMenuPlan>& menu);
    void readDayIfNeeded(bool again = false);
    QCoro::Task<> readDay(QDate day, bool plans, bool bookings);
    QCoro::Task<> act();
    void startTour();

    ScreenContext m_context;
    ChildProfile m_child;
    bool m_tourMode = false;
    QList<MenuPlan> m_plans;
    QList<LunchBooking> m_bookings;
    bool m_listsRead = false; // the body shows the lists' values
    // What was read for a day outside the lists; a part left empty was not read.
    struct DayRead {
        QDate day;
        std::optional<QList<MenuPlan>> plans;
        std::optional<QList<LunchBooking>> bookings;
        bool failed = false;
    };
    std::optional<DayRead> m_read;
    std::optional<LunchBooking> m_booking; // of the selected day, as shown
    canteen::ButtonState m_state = canteen::ButtonState::book;

    UniversalIcon* m_titleIcon = nullptr;
    QLabel* m_title = nullptr;
    UniversalIcon* m_bookedMark = nullptr;
    DaySwitchRow* m_dayRow = nullptr;
    AsyncBody* m_body = nullptr;
    QPointer<QWidget> m_menu; // the menu shown
    QPushButton* m_action = nullptr;
    TourHost* m_tour = nullptr;
};
