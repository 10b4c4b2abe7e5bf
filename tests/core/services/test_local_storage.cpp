/*
 * Tests LocalStorageService against its own INI settings file and an in-memory credential store
 * for each test. The init slot bumps a run counter, which gives a new file path, and then starts
 * the service again with that path and a new store. Each check goes through the service's save,
 * load and remove calls. It then awaits flush and reads the INI file directly, to see which keys
 * really reached the disk. The cases cover the key prefix, the typed preference defaults, keeping
 * the saved password out of the file, reporting an unreachable store only once, applying queued
 * credential changes in call order, and storing a push notification opt-out.
 */
#include "services/platform/credential_store.h"
#include "services/platform/local_storage_service.h"
#include "services/platform/push_notification_service.h"
#include "test_registry.h"

#include <QCoroTask>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// QtTest runs init before every slot below, so every case starts with an empty settings file and
// an empty credential store.
class LocalStorageTest : public QObject {
    Q_OBJECT

private:
    // All settings files go in this directory, which QTemporaryDir deletes when the test object is
    // destroyed.
    QTemporaryDir m_dir;
    // Replaced in every init, so entries() never shows values written by an earlier case.
    std::shared_ptr<MemoryCredentialStore> m_credentials;

    // Incremented before first use, so the first case writes to preferences_1.ini.
    int m_run = 0;

    // A new file per test: QSettings caches what it read by path.
    QString settingsPath() const { return m_dir.filePath(u"preferences_%1.ini"_s.arg(m_run)); }
    // Awaiting flush first puts pending writes on disk. A separate QSettings on the same path then
    // reports what the file holds, not the service's in-memory view.
    QStringList storedKeys() {
        QCoro::waitFor(LocalStorageService::flush());
        return QSettings(settingsPath(), QSettings::IniFormat).allKeys();
    }

private Q_SLOTS:
    // The counter must change before settingsPath() is called, or this case would reuse the
    // previous case's file and QSettings' cached contents.
    void init() {
        ++m_run;
        m_credentials = std::make_shared<MemoryCredentialStore>();
        QCoro::waitFor(LocalStorageService::init(settingsPath(), m_credentials));
    }

    // The rows mix bool and string values; the value's type decides which save and load pair the
    // test uses.
    void keysAreStoredUnderThePrefix_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("auto_login") << u"auto_login"_s << QVariant(true);
        QTest::newRow("saved_email") << u"saved_email"_s << QVariant(u"anna@girasoli.it"_s);
        QTest::newRow("selected_school_id") << u"selected_school_id"_s << QVariant(u"school_1"_s);
        QTest::newRow("has_seen_registration_tutorial")
            << u"has_seen_registration_tutorial"_s << QVariant(false);
        QTest::newRow("last_checked_chats") << u"last_checked_chats"_s << QVariant(u"2025-03-05T14:30:00"_s);
    }
    void keysAreStoredUnderThePrefix() {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        // A key that was never written gives nullopt from both typed loaders, whatever type it
        // would hold.
        QCOMPARE(LocalStorageService::loadString(key), std::nullopt);
        QCOMPARE(LocalStorageService::loadBool(key), std::nullopt);

        // A bool QVariant selects saveBool/loadBool; every other row goes through the string pair
        // through toString().
        if (value.typeId() == QMetaType::Bool) {
            LocalStorageService::saveBool(key, value.toBool());
            QCOMPARE(LocalStorageService::loadBool(key), std::optional<bool>(value.toBool()));
        } else {
            LocalStorageService::saveString(key, value.toString());
            QCOMPARE(LocalStorageService::loadString(key), std::optional<QString>(value.toString()));
        }
        // Exactly one key reaches the file, which is the given key with the prefix in front of it.
        QCOMPARE(storedKeys(), QStringList{u"tumbleweft_data_"_s + key});

        LocalStorageService::remove(key);
        QCOMPARE(LocalStorageService::loadString(key), std::nullopt);
        QVERIFY(storedKeys().isEmpty());
        // Removing an absent key must leave the file empty and must not fail.
        LocalStorageService::remove(key); // absent: nothing happens
    }

    // Preferences entries return their typed default while unset. setValue writes under the plain
    // key name, so loadBool on "auto_login" sees the value afterwards.
    void typedKeysFallBackToTheirDefaults() {
        QCOMPARE(LocalStorageService::value(Preferences::autoLogin), false);
        QCOMPARE(LocalStorageService::value(Preferences::savedEmail), QString());
        LocalStorageService::setValue(Preferences::autoLogin, true);
        LocalStorageService::setValue(Preferences::savedEmail, u"anna@girasoli.it"_s);
        QCOMPARE(LocalStorageService::loadBool(u"auto_login"_s), std::optional<bool>(true));
        QCOMPARE(LocalStorageService::value(Preferences::savedEmail), u"anna@girasoli.it"_s);
    }

    // The "saved_password" key is sent to the credential store instead of the INI file, and it can
    // still be read through loadString.
    void savedPasswordLivesInTheCredentialStoreOnly() {
        const QString password = u"s3gr3t0-Girasole"_s;
        LocalStorageService::saveString(u"saved_password"_s, password);
        QCOMPARE(LocalStorageService::loadString(u"saved_password"_s), std::optional<QString>(password));

        // No key at all, not even a prefixed one, may appear in the settings file.
        QVERIFY(storedKeys().isEmpty());
        QFile file(settingsPath());
        // The file may not exist when nothing was written, so the content check runs only if it
        // opens.
        if (file.open(QIODevice::ReadOnly)) QVERIFY(!file.readAll().contains(password.toUtf8()));
        // The credential store keeps the value under the same prefixed name the INI file would
        // have used.
        QCOMPARE(m_credentials->entries().value(u"tumbleweft_data_saved_password"_s), password);

        // A later start reads it back from the credential store.
        QCoro::waitFor(LocalStorageService::init(settingsPath(), m_credentials));
        QCOMPARE(LocalStorageService::loadString(u"saved_password"_s), std::optional<QString>(password));

        LocalStorageService::remove(u"saved_password"_s);
        QCOMPARE(LocalStorageService::loadString(u"saved_password"_s), std::nullopt);
        // The store is only checked after a flush, so the queued removal has run by then.
        QCoro::waitFor(LocalStorageService::flush());
        QVERIFY(m_credentials->entries().isEmpty());
    }

    // A desktop without a credential service says so once in the log, however often it is asked.
    void anUnreachableStoreIsReportedOncePerRun() {
        // Static, so the capture-less lambda can convert to the QtMessageHandler function pointer
        // and still collect text; cleared in case the slot runs again.
        static QStringList notices;
        notices.clear();
        const QtMessageHandler previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& text) {
                // Only messages in the credentials logging category are counted; any other log
                // output is ignored.
                if (QLatin1String(context.category) == QLatin1String("pimbrook.credentials")) notices << text;
            });
        auto store = std::make_shared<MemoryCredentialStore>();
        store->setUnavailable();
        // Two saves and a second init against the same unavailable store must together produce a
        // single notice.
        QCoro::waitFor(LocalStorageService::init(settingsPath(), store));
        LocalStorageService::saveString(u"saved_password"_s, u"uno"_s);
        LocalStorageService::saveString(u"saved_password"_s, u"due"_s);
        QCoro::waitFor(LocalStorageService::flush());
        QCoro::waitFor(LocalStorageService::init(settingsPath(), store));
        // The previous handler is restored before any assertion, because a failing QVERIFY returns
        // early and would otherwise leave the lambda installed.
        qInstallMessageHandler(previous);

        QVERIFY(!LocalStorageService::canKeepSecrets());
        QCOMPARE(notices.size(), 1);
        // The notice must not contain either saved value.
        QVERIFY(!notices.first().contains(u"uno"_s) && !notices.first().contains(u"due"_s));
    }

    // Save, remove and save again are queued in turn. After the flush the second value is stored,
    // which would not be true if the remove ran last.
    void credentialChangesKeepTheirOrder() {
        LocalStorageService::saveString(u"saved_password"_s, u"first"_s);
        LocalStorageService::remove(u"saved_password"_s);
        LocalStorageService::saveString(u"saved_password"_s, u"second"_s);
        QCoro::waitFor(LocalStorageService::flush());
        QCOMPARE(m_credentials->entries().value(u"tumbleweft_data_saved_password"_s), u"second"_s);
    }

    void pushNotificationsStayOffAndDisablingIsStored() {
        // Even with forceEnable in the options, the service reports itself disabled after init.
        QCoro::waitFor(PushNotificationService::init(this, {.showSnackbar = true, .forceEnable = true}));
        QCOMPARE(QCoro::waitFor(PushNotificationService::isEnabled()), false);
        // Init alone writes no opt-out key.
        QCOMPARE(LocalStorageService::loadBool(u"push_notifications_enabled"_s), std::nullopt);
        QCoro::waitFor(PushNotificationService::disable());
        QCOMPARE(LocalStorageService::loadBool(u"push_notifications_enabled"_s), std::optional<bool>(false));
        // Disabling stores false under the prefixed key, and that is the only key in the file.
        QCOMPARE(storedKeys(), QStringList{u"tumbleweft_data_push_notifications_enabled"_s});
    }
};

PIMBROOK_TEST_CLASS(LocalStorageTest)
#include "test_local_storage.moc"
