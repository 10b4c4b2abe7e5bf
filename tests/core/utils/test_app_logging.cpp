/*
 * Checks that app_logging::quietDebugOutput turns debug output off for the default and a custom
 * category while info and warnings stay on.
 */
#include "test_registry.h"
#include "utils/app_logging.h"

#include <QLoggingCategory>
#include <QTest>

Q_LOGGING_CATEGORY(lcSample, "pimbrook.sample")

// The terminal shows warnings and info notes, not the debug lines.
class AppLoggingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { QLoggingCategory::setFilterRules(QString()); }

    void debugLinesAreQuiet() {
        // Cleared so rules from the environment cannot decide the outcome.
        qunsetenv("QT_LOGGING_RULES");
        app_logging::quietDebugOutput();
        QVERIFY(!QLoggingCategory::defaultCategory()->isDebugEnabled());
        QVERIFY(!lcSample().isDebugEnabled());
        QVERIFY(lcSample().isInfoEnabled());
        QVERIFY(lcSample().isWarningEnabled());
    }
};

PIMBROOK_TEST_CLASS(AppLoggingTest)
#include "test_app_logging.moc"
