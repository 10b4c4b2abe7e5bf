#pragma once

// The administrator's canteen page ("/admin/canteen", "Gestione Mensa"): for a chosen day, the meals to
// prepare by class with each child's note for the kitchen, and the extra meals the direction adds. Above
// the day, a warning when the menu plans run out within two days and, on today after the booking
// deadline, that today's numbers are final. The bar's menu opens the menu plans and the deadline
// ("Impostazioni Mensa"); "Gestisci Menu" opens the plans too.
//
// The day starts as today and moves by calendar days, without bound. Today and the year ahead come from
// the school's bookings list; an earlier day is read for itself, and read again whenever that list
// reloads (after an extra meal, at the application's refresh).

#include "models/child_profile.h"
#include "models/lunch_booking.h"
#include "models/menu_plan.h"
#include "models/school_class.h"
#include "widgets/screen_context.h"

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QTime>
#include <QWidget>

class AsyncBody;
class CanteenDaySummary;
class DaySwitchRow;
class FloatingActionButton;
class ListTile;
class MenuButton;
class QVBoxLayout;

class AdminCanteenScreen : public QWidget {
    Q_OBJECT

public:
    explicit AdminCanteenScreen(const ScreenContext& context, QWidget* parent = nullptr);

    QDate selectedDay() const;
    // The selected day at the time of day the page was opened: an extra meal's booking and diary moment.
    QDateTime selectedMoment() const;
    void stepDay(int days);

    DaySwitchRow* dayRow() const { return m_dayRow; }
    MenuButton* menuButton() const { return m_menu; }
    FloatingActionButton* manageMenusButton() const { return m_manageMenus; }
    AsyncBody* dayBody() const { return m_body; }
    // The day's view once shown; null while loading or after a failure.
    CanteenDaySummary* summary() const;
    ListTile* menuExpiryBanner() const { return m_menuExpiry; }
    ListTile* closedNumbersBanner() const { return m_closed; }

    QCoro::Task<> openExtraMeal(QList<ChildProfile> children, QList<SchoolClass> classes);
    // "Impostazioni Mensa": only once the school is known; "Salva" writes the deadline.
    QCoro::Task<> openSettings();
    // "Piani Menu" and "Gestisci Menu".
    void openMenus();

private:
    void showDay();
    void showBanners();
    void setPlans(const QList<MenuPlan>& plans);
    void bookingsReloaded();
    bool readsOwnDay() const;
    QWidget* buildDay(const QList<LunchBooking>& bookings, const QList<SchoolClass>& classes,
                      const QList<ChildProfile>& children, QWidget* shown);

    ScreenContext m_context;
    QTime m_openedAt;
    QList<MenuPlan> m_plans;
    bool m_bodyReadsOwnDay = false;
    // The children and classes of the day shown, as last read: what "Aggiungi Pasto Extra" lists.
    QList<ChildProfile> m_dayChildren;
    QList<SchoolClass> m_dayClasses;

    ListTile* m_menuExpiry = nullptr;
    ListTile* m_closed = nullptr;
    DaySwitchRow* m_dayRow = nullptr;
    QVBoxLayout* m_bodySlot = nullptr;
    AsyncBody* m_body = nullptr;
    MenuButton* m_menu = nullptr;
    FloatingActionButton* m_manageMenus = nullptr;
};
