/*
 * Push notifications on this platform only record the off choice: init logs that it skips,
 * isEnabled always answers false, and disable stores false under pushNotificationsEnabled.
 */
#include "services/platform/push_notification_service.h"

#include "services/platform/local_storage_service.h"

#include <QDebug>

QCoro::Task<> PushNotificationService::init(QObject* context, PushNotificationOptions options) {
    Q_UNUSED(context)
    Q_UNUSED(options)
    qDebug().noquote() << QStringLiteral(
        "PushNotificationService: skip init (not supported on this platform).");
    co_return;
}

QCoro::Task<bool> PushNotificationService::isEnabled() {
    co_return false;
}

QCoro::Task<> PushNotificationService::disable() {
    LocalStorageService::setValue(Preferences::pushNotificationsEnabled, false);
    co_return;
}
