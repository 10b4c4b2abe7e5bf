#pragma once

// The few per-machine settings: the login page's remember-me choice with the e-mail and password
// remembered with it, the school last used on this machine, and a handful of flags and time stamps.
// Static operations over one preferences store (QSettings); every key is stored as "tumbleweft_data_"
// followed by the key the caller passes. The remembered password never reaches the preferences file:
// it is a credential entry of the operating system's protected store, named like a stored key.
//
// Loads answer at once from memory and always see the latest save of this process; saves and removals
// return at once, before the change has reached the disk or the credential store, and report no failure.
//
//   co_await LocalStorageService::init();                          // once, at process start
//   LocalStorageService::setValue(Preferences::autoLogin, true);
//   if (LocalStorageService::value(Preferences::autoLogin)) …     // typed, with the key's default
//   LocalStorageService::loadString(u"saved_email"_s);             // std::optional, none when absent

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

class CredentialStore;

template <typename T> struct PreferenceKey {
    QString name; // as callers pass it, without the prefix
    T defaultValue;
};

// Every key the application keeps, with its type and the value an absent key stands for.
namespace Preferences {
// Remember-me of the last sign-in: true keeps the backend session across restarts.
inline const PreferenceKey<bool> autoLogin{QStringLiteral("auto_login"), false};
inline const PreferenceKey<QString> savedEmail{QStringLiteral("saved_email"), {}};
// Kept in the credential store, never in the preferences file.
inline const PreferenceKey<QString> savedPassword{QStringLiteral("saved_password"), {}};
inline const PreferenceKey<QString> selectedSchoolId{QStringLiteral("selected_school_id"), {}};
inline const PreferenceKey<QString> selectedSchoolName{QStringLiteral("selected_school_name"), {}};
inline const PreferenceKey<QString> selectedSchoolLogo{QStringLiteral("selected_school_logo"), {}};
inline const PreferenceKey<bool> hasSeenRegistrationTutorial{QStringLiteral("has_seen_registration_tutorial"),
                                                             false};
inline const PreferenceKey<bool> pushNotificationsEnabled{QStringLiteral("push_notifications_enabled"),
                                                          false};
// ISO-8601 local time without zone.
inline const PreferenceKey<QString> lastCheckedChats{QStringLiteral("last_checked_chats"), {}};
// The main window's size and place when it was last closed (QWidget::saveGeometry, base64).
inline const PreferenceKey<QString> windowGeometry{QStringLiteral("window_geometry"), {}};
// The folder of the last file picked in a file dialog, where the next one opens.
inline const PreferenceKey<QString> lastPickedFolder{QStringLiteral("last_picked_folder"), {}};
} // namespace Preferences

class LocalStorageService {
public:
    LocalStorageService() = delete;

    static inline const QString keyPrefix = QStringLiteral("tumbleweft_data_");

    // Opens the user's preferences store and the operating system's credential store, and reads the
    // remembered password into memory. Awaited once before the application is built.
    static QCoro::Task<> init();
    // The same over an INI file and a given credential store (tests; a second call replaces the first).
    static QCoro::Task<> init(QString settingsFilePath, std::shared_ptr<CredentialStore> credentials);

    static void saveString(const QString& key, const QString& value);
    static std::optional<QString> loadString(const QString& key);
    static void saveBool(const QString& key, bool value);
    static std::optional<bool> loadBool(const QString& key);
    // Removing an absent key does nothing.
    static void remove(const QString& key);

    // Typed access through the key table; an absent key reads as its default.
    static QString value(const PreferenceKey<QString>& key);
    static bool value(const PreferenceKey<bool>& key);
    static void setValue(const PreferenceKey<QString>& key, const QString& value);
    static void setValue(const PreferenceKey<bool>& key, bool value);

    // The name a key is stored under.
    static QString storedKey(const QString& key) { return keyPrefix + key; }

    // False when this machine's credential store could not be reached: the remembered password (and the
    // session, kept the same way) will not survive a restart.
    static bool canKeepSecrets();
    // True the first time it is asked after init() while secrets cannot be kept: the one moment to tell.
    static bool takeSecretsNotKeptNotice();

    // Writes the preferences file now and waits for the credential store's pending changes (tests and
    // orderly shutdown; the operations above never need it).
    static QCoro::Task<> flush();
};
