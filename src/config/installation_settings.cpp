/*
 * Resolves each installation setting by trying the environment map, then the QSettings group
 * "installation", then the built-in default, and accepts an override only when it checks out as an
 * http(s) address or a domain name. The Setting constants pair each QSettings key with its
 * environment key and default. url and accountEmailDomain read QSettings again on every call and
 * cache nothing.
 */
#include "config/installation_settings.h"

#include <QRegularExpression>
#include <QSettings>

using namespace Qt::StringLiterals;

const InstallationSettings::Setting InstallationSettings::productWebsiteUrl{
    u"productWebsiteUrl"_s, u"PRODUCT_WEBSITE_URL"_s, u"https://www.pimbrook.it/"_s};
const InstallationSettings::Setting InstallationSettings::privacyPolicyUrl{
    u"privacyPolicyUrl"_s, u"PRIVACY_POLICY_URL"_s, u"https://www.pimbrook.it/privacy.html"_s};
const InstallationSettings::Setting InstallationSettings::cookiePolicyUrl{
    u"cookiePolicyUrl"_s, u"COOKIE_POLICY_URL"_s, u"https://www.pimbrook.it/cookie.html"_s};
const InstallationSettings::Setting InstallationSettings::termsPageUrl{
    u"termsPageUrl"_s, u"TERMS_PAGE_URL"_s, u"https://www.pimbrook.it/termini.html"_s};
const InstallationSettings::Setting InstallationSettings::iosStorePageUrl{
    u"iosStorePageUrl"_s, u"IOS_STORE_PAGE_URL"_s, u"https://www.pimbrook.it/download/ios.html"_s};
const InstallationSettings::Setting InstallationSettings::androidStorePageUrl{
    u"androidStorePageUrl"_s, u"ANDROID_STORE_PAGE_URL"_s,
    u"https://www.pimbrook.it/download/android.html"_s};
const InstallationSettings::Setting InstallationSettings::accountEmailDomainSetting{
    u"accountEmailDomain"_s, u"ACCOUNT_EMAIL_DOMAIN"_s, u"example.com"_s};

namespace {

std::optional<QUrl> webAddress(const QString& text) {
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
    if (url.scheme() != u"https"_s && url.scheme() != u"http"_s) return std::nullopt;
    return url;
}

// Letters, digits and hyphens in dot-separated labels, at least two labels: nothing that could add a second
// "@", a path or a blank to an address.
std::optional<QString> domainName(const QString& text) {
    // The lookahead limits the whole name to 253 characters; each label has 1 to 63 characters,
    // with no hyphen at either end. "school.example" passes, while "localhost" (one label) and
    // "a_b.example" do not.
    static const QRegularExpression pattern(
        u"^(?=.{1,253}$)([A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?\\.)+[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?$"_s);
    // Lower-cased before matching, so "School.Example" is returned as "school.example".
    const QString domain = text.trimmed().toLower();
    if (!pattern.match(domain).hasMatch()) return std::nullopt;
    return domain;
}

} // namespace

QUrl InstallationSettings::url(const Setting& setting, const QHash<QString, QString>& environment) {
    if (const auto fromEnv = webAddress(environment.value(setting.envKey))) return *fromEnv;
    // A default-constructed QSettings uses the organisation and application names set on the
    // application object.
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

QString InstallationSettings::accountEmailDomain(const QHash<QString, QString>& environment,
                                                 const QString& administratorEmail) {
    const Setting& setting = accountEmailDomainSetting;
    if (const auto fromEnv = domainName(environment.value(setting.envKey))) return *fromEnv;
    const QSettings settings;
    if (const auto fromSettings = domainName(settings.value(u"installation/"_s + setting.name).toString()))
        return *fromSettings;
    if (const auto own = domainName(administratorEmail.section(u'@', 1))) return *own;
    return setting.defaultValue;
}
