#pragma once

// Settings of one installation that are not per user: the addresses of the product's web pages and of the
// store pages. Each has a built-in default; an installation overrides it in ".env" (upper-case key, e.g.
// PRIVACY_POLICY_URL=https://…) or in the application's QSettings under "installation/<name>"
// (e.g. installation/privacyPolicyUrl). ".env" wins over QSettings, QSettings over the default.
//
//   const QUrl site = InstallationSettings::url(InstallationSettings::productWebsiteUrl, environment);

#include <QHash>
#include <QString>
#include <QUrl>

class InstallationSettings {
public:
    InstallationSettings() = delete;

    struct UrlSetting {
        QString name;         // QSettings key inside the "installation" group
        QString envKey;       // ".env" key
        QString defaultValue; // used when neither overrides it
    };

    static const UrlSetting productWebsiteUrl;
    static const UrlSetting privacyPolicyUrl;
    static const UrlSetting cookiePolicyUrl;
    static const UrlSetting termsPageUrl;
    static const UrlSetting iosStorePageUrl;
    static const UrlSetting androidStorePageUrl;

    // The address in use. An override that is blank or not an http(s) address is ignored, so a typo in a
    // settings file cannot make the app open a local file or a custom scheme.
    static QUrl url(const UrlSetting& setting, const QHash<QString, QString>& environment = {});
    // The store page of the application for the platform it runs on (iOS, or any other).
    static QUrl storePageUrl(const QHash<QString, QString>& environment = {});
};
