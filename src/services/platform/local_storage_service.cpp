/*
 * Keeps the application's preferences in one process-wide Store: plain values in QSettings, and
 * the saved password only in the credential store. init, in either form, must complete before any
 * load or save; until then each call logs a warning and does nothing. The password is read once at
 * open and served from memory. Its writes and removals go in order through a CredentialWriter
 * queue, and flush syncs the settings and then waits for that queue.
 */
#include "services/platform/local_storage_service.h"

#include "services/platform/credential_store.h"
#include "services/platform/credential_writer.h"

#include <QLoggingCategory>
#include <QSettings>

using namespace Qt::StringLiterals;

namespace {

Q_LOGGING_CATEGORY(lcPreferences, "pimbrook.preferences")

const QString secretKey = u"saved_password"_s;

struct Store {
    std::unique_ptr<QSettings> settings;
    std::shared_ptr<CredentialStore> credentials;
    std::unique_ptr<CredentialWriter> writer;
    std::optional<QString> secret; // in-memory copy of the credential entry
    // Set once takeSecretsNotKeptNotice has reported the problem; each open resets it.
    bool secretsNoticeGiven = false;
};

Store& store() {
    // Function-local static, created on first use and shared by every call.
    static Store instance;
    return instance;
}

bool ready() {
    if (store().settings) return true;
    qCWarning(lcPreferences) << "preferences used before LocalStorageService::init";
    return false;
}

QCoro::Task<> open(std::unique_ptr<QSettings> settings, std::shared_ptr<CredentialStore> credentials) {
    Store& s = store();
    // Changes still on their way to the credential store land before it is read again.
    if (s.writer) co_await s.writer->waitUntilIdle();
    // Read before any field is replaced, so loads made during this await still see the previous
    // store's values.
    std::optional<QString> secret = co_await credentials->read(LocalStorageService::storedKey(secretKey));
    s.settings = std::move(settings);
    s.credentials = credentials;
    // A new writer for each open, bound to the new credentials; the old writer has just drained.
    s.writer = std::make_unique<CredentialWriter>(credentials);
    s.secret = std::move(secret);
    s.secretsNoticeGiven = false;
}

} // namespace

QCoro::Task<> LocalStorageService::init() {
    co_await open(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, u"Pimbrook"_s,
                                              u"Pimbrook"_s),
                  std::make_shared<KeychainCredentialStore>());
}

QCoro::Task<> LocalStorageService::init(QString settingsFilePath,
                                        std::shared_ptr<CredentialStore> credentials) {
    co_await open(std::make_unique<QSettings>(settingsFilePath, QSettings::IniFormat),
                  std::move(credentials));
}

void LocalStorageService::saveString(const QString& key, const QString& value) {
    if (!ready()) return;
    // Only the exact key "saved_password" comes here. The memory copy is updated at once, so
    // loadString returns the new value before the queued write has landed.
    if (key == secretKey) {
        store().secret = value;
        store().writer->enqueue([name = storedKey(key), value](CredentialStore& credentials) {
            return credentials.write(name, value);
        });
        return;
    }
    store().settings->setValue(storedKey(key), value);
}

std::optional<QString> LocalStorageService::loadString(const QString& key) {
    if (!ready()) return std::nullopt;
    if (key == secretKey) return store().secret;
    const QVariant stored = store().settings->value(storedKey(key));
    // A key that was never set gives none, so value() falls back to the key's default; a stored
    // empty text is returned as it is.
    if (!stored.isValid()) return std::nullopt;
    return stored.toString();
}

void LocalStorageService::saveBool(const QString& key, bool value) {
    if (!ready()) return;
    store().settings->setValue(storedKey(key), value);
}

std::optional<bool> LocalStorageService::loadBool(const QString& key) {
    if (!ready()) return std::nullopt;
    const QVariant stored = store().settings->value(storedKey(key));
    // Nothing stored gives none here as well, and value() then uses the key's default.
    if (!stored.isValid()) return std::nullopt;
    return stored.toBool();
}

void LocalStorageService::remove(const QString& key) {
    if (!ready()) return;
    if (key == secretKey) {
        // Cleared in memory at once; the queued removal runs after any earlier queued write, so
        // the entry does not survive it.
        store().secret.reset();
        store().writer->enqueue(
            [name = storedKey(key)](CredentialStore& credentials) { return credentials.remove(name); });
        return;
    }
    store().settings->remove(storedKey(key));
}

QString LocalStorageService::value(const PreferenceKey<QString>& key) {
    return loadString(key.name).value_or(key.defaultValue);
}

bool LocalStorageService::value(const PreferenceKey<bool>& key) {
    return loadBool(key.name).value_or(key.defaultValue);
}

void LocalStorageService::setValue(const PreferenceKey<QString>& key, const QString& value) {
    saveString(key.name, value);
}

void LocalStorageService::setValue(const PreferenceKey<bool>& key, bool value) {
    saveBool(key.name, value);
}

bool LocalStorageService::canKeepSecrets() {
    return store().credentials && store().credentials->isReachable();
}

bool LocalStorageService::takeSecretsNotKeptNotice() {
    // Returns true at most once per open, and only when the credential store is missing or has
    // failed to answer.
    if (canKeepSecrets() || store().secretsNoticeGiven) return false;
    store().secretsNoticeGiven = true;
    return true;
}

QCoro::Task<> LocalStorageService::flush() {
    Store& s = store();
    // Before init there is nothing to sync and no writer to wait for.
    if (!s.settings) co_return;
    s.settings->sync();
    co_await s.writer->waitUntilIdle();
}
