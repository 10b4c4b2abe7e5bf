#pragma once

// The switch behind the notification settings. Push notifications are not supported on the desktop:
// starting only logs that fact, notifications always report as off, and switching them off stores the
// choice in the preferences.

#include <QCoroTask>

class QObject;

struct PushNotificationOptions {
    bool showSnackbar = false;
    bool forceEnable = false;
};

class PushNotificationService {
public:
    PushNotificationService() = delete;

    // The context and the options are accepted and have no effect here.
    static QCoro::Task<> init(QObject* context = nullptr, PushNotificationOptions options = {});
    // Always false.
    static QCoro::Task<bool> isEnabled();
    // Stores "push_notifications_enabled" = false.
    static QCoro::Task<> disable();
};
