#include "test_registry.h"
#include "utils/local_time_zone.h"

#include <QDateTime>
#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;

class LocalTimeZoneTest : public QObject {
    Q_OBJECT

private:
    // Local wall clock of moments across the year (both sides of the summer-time changes), and the zone
    // Qt names for the computer.
    static QStringList localClock() {
        QStringList seen{QString::fromUtf8(QTimeZone::systemTimeZoneId())};
        for (const QDateTime& moment : {QDateTime(QDate(2026, 1, 15), QTime(12, 0), Qt::UTC),
                                        QDateTime(QDate(2026, 3, 29), QTime(1, 30), Qt::UTC),
                                        QDateTime(QDate(2026, 7, 1), QTime(23, 45), Qt::UTC),
                                        QDateTime(QDate(2026, 10, 25), QTime(0, 30), Qt::UTC)})
            seen.append(moment.toLocalTime().toString(Qt::ISODate));
        return seen;
    }

private Q_SLOTS:
    // Naming the system's zone file must leave every local time as it was, and a zone the user set alone.
    void keepsTheComputersZone() {
        const QByteArray before = qgetenv("TZ");
        const bool wasSet = qEnvironmentVariableIsSet("TZ");
        const auto restore = qScopeGuard([&] {
            if (wasSet)
                qputenv("TZ", before);
            else
                qunsetenv("TZ");
        });

        qunsetenv("TZ");
        const QStringList unset = localClock();
        readLocalTimeZoneOnce();
        QCOMPARE(qgetenv("TZ"), QByteArray(":/etc/localtime"));
        QCOMPARE(localClock(), unset);

        qputenv("TZ", "America/New_York");
        const QStringList chosen = localClock();
        readLocalTimeZoneOnce();
        QCOMPARE(qgetenv("TZ"), QByteArray("America/New_York"));
        QCOMPARE(localClock(), chosen);
    }
};

PIMBROOK_TEST_CLASS(LocalTimeZoneTest)
#include "test_local_time_zone.moc"
