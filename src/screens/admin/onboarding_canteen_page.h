#pragma once

// Page 3 of the set-up wizard, "Modulo Mensa": the canteen switch on a card that turns from orange to
// grey with it and, only while the canteen is on, the daily booking deadline with its orange time
// picker. The deadline is kept (and written) even while the canteen is off.

#include "models/booking_deadline.h"
#include "screens/admin/booking_deadline_button.h"

#include <QWidget>

class QLabel;
class ToggleSwitch;
class UniversalIcon;

class OnboardingCanteenPage : public QWidget {
    Q_OBJECT

public:
    explicit OnboardingCanteenPage(QWidget* parent = nullptr);

    void setValue(bool canteenEnabled, const BookingDeadline& deadline);
    bool canteenEnabled() const;
    BookingDeadline deadline() const;

    ToggleSwitch* canteenSwitch() const { return m_switch; }
    QWidget* deadlineCard() const { return m_deadlineCard; }
    BookingDeadlineButton* deadlineButton() const { return m_deadlineButton; }

private:
    QWidget* buildModuleCard();
    QWidget* buildDeadlineCard();
    void refresh();

    class ModuleCard;
    ModuleCard* m_moduleCard = nullptr;
    UniversalIcon* m_moduleIcon = nullptr;
    QLabel* m_moduleTitle = nullptr;
    QLabel* m_moduleLine = nullptr;
    ToggleSwitch* m_switch = nullptr;
    QWidget* m_deadlineCard = nullptr;
    BookingDeadlineButton* m_deadlineButton = nullptr;
};
