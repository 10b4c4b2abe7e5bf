/*
 * Tests helpers that need no server: the version comparison behind the minimum-version gate and
 * how installation settings pick web addresses and the account e-mail domain. Those settings come
 * from an environment map, QSettings or a default. The last test covers the sparkle positions of
 * the splash page's flight painter. The settings tests set their own application name and clear
 * QSettings at start and end, so stored values do not leak into other tests.
 */
#include "config/app_version.h"
#include "config/installation_settings.h"
#include "screens/shared/startup/paper_plane_flight_painter.h"
#include "test_registry.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTest>

using namespace Qt::StringLiterals;

class VersionAndSettingsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void versionComparison_data() {
        QTest::addColumn<QString>("installed");
        QTest::addColumn<QString>("minimum");
        QTest::addColumn<bool>("outdated");
        // Parts compare as integers, so 3 < 10 marks 1.2.3 as outdated, where a text comparison
        // would put "10" before "3".
        QTest::newRow("third part compared as a number") << u"1.2.3"_s << u"1.2.10"_s << true;
        QTest::newRow("second part compared as a number") << u"1.10.0"_s << u"1.9.9"_s << false;
        // 2.0 reads as 2.0.0, which is equal, so not outdated.
        QTest::newRow("missing part counts as 0") << u"2.0"_s << u"2.0.0"_s << false;
        // Only the first three parts count; a fourth part on either side changes nothing.
        QTest::newRow("fourth part of installed ignored") << u"2.0.0.5"_s << u"2.0.0"_s << false;
        QTest::newRow("fourth part of minimum ignored") << u"2.0.0"_s << u"2.0.0.5"_s << false;
        QTest::newRow("non-number part counts as 0") << u"1.0.0"_s << u"1.x.0"_s << false;
        // 1.x.0 reads as 1.0.0, and 0.9.9 is below that.
        QTest::newRow("non-number part, older") << u"0.9.9"_s << u"1.x.0"_s << true;
        QTest::newRow("first part decides before the rest") << u"1.99.99"_s << u"2.0.0"_s << true;
        QTest::newRow("newer first part") << u"3.0.0"_s << u"2.99.99"_s << false;
        // An empty minimum never marks a version as outdated.
        QTest::newRow("empty minimum") << u"1.0.0"_s << QString() << false;
    }
    void versionComparison() {
        QFETCH(QString, installed);
        QFETCH(QString, minimum);
        QFETCH(bool, outdated);
        QCOMPARE(AppVersion::isVersionOutdated(installed, minimum), outdated);
    }

    // .env wins over QSettings, QSettings over the default; overrides that are not web addresses are ignored.
    void webAddressOverrides() {
        QCoreApplication::setOrganizationName(u"PimbrookTest"_s);
        QCoreApplication::setApplicationName(u"auth-settings-test"_s);
        QSettings settings;
        settings.clear();
        const auto& privacy = InstallationSettings::privacyPolicyUrl;
        // With settings cleared and no environment map, the built-in default is used.
        QCOMPARE(InstallationSettings::url(privacy), QUrl(privacy.defaultValue));

        settings.setValue(u"installation/privacyPolicyUrl"_s, u"https://scuola.example/privacy"_s);
        settings.sync();
        QCOMPARE(InstallationSettings::url(privacy), QUrl(u"https://scuola.example/privacy"_s));

        const QHash<QString, QString> env{{u"PRIVACY_POLICY_URL"_s, u"https://env.example/p"_s}};
        // A value in the environment map beats the one in QSettings.
        QCOMPARE(InstallationSettings::url(privacy, env), QUrl(u"https://env.example/p"_s));

        const QHash<QString, QString> unsafe{{u"PRIVACY_POLICY_URL"_s, u"file:///etc/passwd"_s}};
        // A file address in the environment is ignored, falling back to the settings value.
        QCOMPARE(InstallationSettings::url(privacy, unsafe), QUrl(u"https://scuola.example/privacy"_s));
        settings.setValue(u"installation/privacyPolicyUrl"_s, u"javascript:alert(1)"_s);
        // With both sources rejected, the built-in default is used.
        QCOMPARE(InstallationSettings::url(privacy, unsafe), QUrl(privacy.defaultValue));
        settings.clear();
        QVERIFY(
            InstallationSettings::url(InstallationSettings::termsPageUrl).path().endsWith(u"termini.html"_s));
    }

    // The account domain ends up inside an e-mail address: only a plain domain name may override it.
    void accountEmailDomainOverrides_data() {
        QTest::addColumn<QString>("fromEnv");
        QTest::addColumn<QString>("fromSettings");
        QTest::addColumn<QString>("administrator");
        QTest::addColumn<QString>("expected");
        // example.com is the fallback when no source gives a usable domain.
        QTest::newRow("default") << QString() << QString() << QString() << u"example.com"_s;
        // The part after the administrator's @ is taken and lower-cased.
        QTest::newRow("the administrator's own domain")
            << QString() << QString() << u"direzione@Girasole.it"_s << u"girasole.it"_s;
        QTest::newRow("settings over the administrator's")
            << QString() << u"asilo.example.it"_s << u"direzione@girasole.it"_s << u"asilo.example.it"_s;
        QTest::newRow("env wins, trimmed and lower-cased")
            << u" Scuola.Example "_s << u"asilo.example.it"_s << u"direzione@girasole.it"_s
            << u"scuola.example"_s;
        // Each rejected value falls through to the next source, and here none is left, so the
        // default applies.
        QTest::newRow("second @ ignored")
            << u"x@evil.example"_s << QString() << QString() << u"example.com"_s;
        QTest::newRow("blank inside ignored")
            << u"a b.example"_s << u"ok.example"_s << QString() << u"ok.example"_s;
        QTest::newRow("path ignored") << u"evil.example/x"_s << QString() << QString() << u"example.com"_s;
        QTest::newRow("single label ignored") << u"localhost"_s << QString() << QString() << u"example.com"_s;
        // A single-label domain is rejected from the administrator's address as well.
        QTest::newRow("administrator on a single-label host")
            << QString() << QString() << u"admin@localhost"_s << u"example.com"_s;
    }
    void accountEmailDomainOverrides() {
        QFETCH(QString, fromEnv);
        QFETCH(QString, fromSettings);
        QFETCH(QString, administrator);
        QFETCH(QString, expected);
        // Only the application name is set here, so the organization name in effect is whatever
        // was set before.
        QCoreApplication::setApplicationName(u"auth-settings-test"_s);
        QSettings settings;
        settings.clear();
        // A null QString in the row means that source is not set at all.
        if (!fromSettings.isNull()) settings.setValue(u"installation/accountEmailDomain"_s, fromSettings);
        QHash<QString, QString> env;
        if (!fromEnv.isNull()) env.insert(u"ACCOUNT_EMAIL_DOMAIN"_s, fromEnv);
        QCOMPARE(InstallationSettings::accountEmailDomain(env, administrator), expected);
        settings.clear();
    }

    // The generator is seeded afresh at every paint: an early frame's sparkles are a prefix of a later one's.
    void sparklesOnlyGrow() {
        const QSizeF size(420, 860);
        const QList<QPointF> early = PaperPlaneFlightPainter::sparkleCentres(0.25, size);
        const QList<QPointF> late = PaperPlaneFlightPainter::sparkleCentres(0.9, size);
        QCOMPARE(early.size(), 9); // k = 0, 3, …, 24
        QVERIFY(late.size() > early.size());
        // The later list must begin with the earlier points in the same order, not just the same
        // number of them.
        QCOMPARE(late.mid(0, early.size()), early);
        // At progress 0 there are no sparkles.
        QVERIFY(PaperPlaneFlightPainter::sparkleCentres(0, size).isEmpty());
    }
};

PIMBROOK_TEST_CLASS(VersionAndSettingsTest)
#include "test_version_and_settings.moc"
