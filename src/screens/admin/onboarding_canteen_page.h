#pragma once

// Page 3 of the set-up wizard, "Modulo Mensa": the canteen switch on a card that turns from orange to
// grey with it and, only while the canteen is on, the daily booking deadline with its orange time
// picker. The deadline is kept (and written) even while the canteen is off.

#include "models/booking_deadline.h"

#include <QCoroTask>
#include <QWidget>

class QLabel;
class QPushButton;
class ToggleSwitch;
class UniversalIcon;

class OnboardingCanteenPage : public QWidget {
    Q_OBJECT

public:
    explicit OnboardingCanteenPage(QWidget* parent = nullptr);

    void setValue(bool canteenEnabled, const BookingDeadline& deadline);
    bool canteenEnabled() const;
    BookingDeadline deadline() const { return m_deadline; }

    ToggleSwitch* canteenSwitch() const { return m_switch; }
    QWidget* deadlineCard() const { return m_deadlineCard; }
    QPushButton* deadlineButton() const { return m_deadlineButton; }

private:
    QWidget* buildModuleCard();
    QWidget* buildDeadlineCard();
    void refresh();
    QCoro::Task<> pickDeadline();

    class ModuleCard;
    ModuleCard* m_moduleCard = nullptr;
    UniversalIcon* m_moduleIcon = nullptr;
    QLabel* m_moduleTitle = nullptr;
    QLabel* m_moduleLine = nullptr;
    ToggleSwitch* m_switch = nullptr;
    QWidget* m_deadlineCard = nullptr;
    QPushButton* m_deadlineButton = nullptr;
    BookingDeadline m_deadline;
};
