#include "config/installation_settings.h"

#include <QSettings>

using namespace Qt::StringLiterals;

const InstallationSettings::UrlSetting InstallationSettings::productWebsiteUrl{
    u"productWebsiteUrl"_s, u"PRODUCT_WEBSITE_URL"_s, u"https://www.pimbrook.it/"_s};
const InstallationSettings::UrlSetting InstallationSettings::privacyPolicyUrl{
    u"privacyPolicyUrl"_s, u"PRIVACY_POLICY_URL"_s, u"https://www.pimbrook.it/privacy.html"_s};
const InstallationSettings::UrlSetting InstallationSettings::cookiePolicyUrl{
    u"cookiePolicyUrl"_s, u"COOKIE_POLICY_URL"_s, u"https://www.pimbrook.it/cookie.html"_s};
const InstallationSettings::UrlSetting InstallationSettings::termsPageUrl{
    u"termsPageUrl"_s, u"TERMS_PAGE_URL"_s, u"https://www.pimbrook.it/termini.html"_s};
const InstallationSettings::UrlSetting InstallationSettings::iosStorePageUrl{
    u"iosStorePageUrl"_s, u"IOS_STORE_PAGE_URL"_s, u"https://www.pimbrook.it/download/ios.html"_s};
const InstallationSettings::UrlSetting InstallationSettings::androidStorePageUrl{
    u"androidStorePageUrl"_s, u"ANDROID_STORE_PAGE_URL"_s,
    u"https://www.pimbrook.it/download/android.html"_s};

namespace {

std::optional<QUrl> webAddress(const QString& text) {
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
    if (url.scheme() != u"https"_s && url.scheme() != u"http"_s) return std::nullopt;
    return url;
}

} // namespace

QUrl InstallationSettings::url(const UrlSetting& setting, const QHash<QString, QString>& environment) {
    if (const auto fromEnv = webAddress(environment.value(setting.envKey))) return *fromEnv;
    const QSettings settings;
    if (const auto fromSettings = webAddress(settings.value(u"installation/"_s + setting.name).toString()))
        return *fromSettings;
    return QUrl(setting.defaultValue);
}

QUrl InstallationSettings::storePageUrl(const QHash<QString, QString>& environment) {
#ifdef Q_OS_IOS
    return url(iosStorePageUrl, environment);
#else
    return url(androidStorePageUrl, environment);
#endif
}
