#pragma once

// Settings of one installation that are not per user: the addresses of the product's web pages, of the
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

    struct Setting {
        QString name;         // QSettings key inside the "installation" group
        QString envKey;       // ".env" key
        QString defaultValue; // used when neither overrides it
    };

    static const Setting productWebsiteUrl;
    static const Setting privacyPolicyUrl;
    static const Setting cookiePolicyUrl;
    static const Setting termsPageUrl;
    static const Setting iosStorePageUrl;
    static const Setting androidStorePageUrl;

    // The address in use. An override that is blank or not an http(s) address is ignored, so a typo in a
    // settings file cannot make the app open a local file or a custom scheme.
    static QUrl url(const Setting& setting, const QHash<QString, QString>& environment = {});
    // The store page of the application for the platform it runs on (iOS, or any other).
    static QUrl storePageUrl(const QHash<QString, QString>& environment = {});

    // The mail domain of the accounts the administration creates ("ACCOUNT_EMAIL_DOMAIN",
    // installation/accountEmailDomain, else the domain of `administratorEmail`): shown after "@" in the
    // account forms and appended to a bare local part. A value that is not a plain domain name is ignored.
    static const Setting accountEmailDomainSetting;
    static QString accountEmailDomain(const QHash<QString, QString>& environment = {},
                                      const QString& administratorEmail = {});
};
