#pragma once

// The content of the notification sheet: a title, an explanation and two choices, "Attiva Notifiche" and
// "Disattiva Notifiche". The choice matching the current state carries a check and cannot be tapped;
// tapping the other one switches notifications and then closes the sheet. Until the service has answered
// whether notifications are on (asked as the sheet is made), they count as off.

#include "widgets/app_ui.h"

#include <QAbstractButton>
#include <QCoroTask>
#include <QRgb>
#include <QWidget>

class UniversalIcon;

// One tappable line of the sheet: an icon, a bold title, a subtitle and an optional check at the end.
class NotificationChoice : public QAbstractButton {
    Q_OBJECT

public:
    NotificationChoice(char32_t icon, QRgb color, const QString& title, const QString& subtitle,
                       QWidget* parent = nullptr);

    // Shows the check and makes the line not tappable.
    void setCurrent(bool current);
    bool isCurrent() const { return m_current; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    UniversalIcon* m_check = nullptr;
    bool m_current = false;
};

class NotificationSettingsSheet : public QWidget {
    Q_OBJECT

public:
    // True once notifications were switched.
    using Result = bool;

    explicit NotificationSettingsSheet(QWidget* parent = nullptr);

    bool notificationsEnabled() const { return m_enabled; }
    NotificationChoice* enableChoice() const { return m_enable; }
    NotificationChoice* disableChoice() const { return m_disable; }

    // Asks the service whether notifications are on and shows the answer.
    QCoro::Task<> loadState();

private:
    void showState(bool enabled);
    QCoro::Task<> enable();
    QCoro::Task<> disable();

    NotificationChoice* m_enable = nullptr;
    NotificationChoice* m_disable = nullptr;
    bool m_enabled = false;
};
