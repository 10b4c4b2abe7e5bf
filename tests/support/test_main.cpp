#include "test_registry.h"

#include <QStringList>
#include <QTest>

// Core tests run on a plain QCoreApplication, so nothing they reach can need a window.
#ifdef PIMBROOK_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

namespace testsupport {

std::vector<TestClassEntry>& testClasses() {
    static std::vector<TestClassEntry> classes;
    return classes;
}

} // namespace testsupport

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    TestApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("pimbrook-tests"));

    QStringList args = app.arguments();
    QString only;
    if (args.size() > 1 && !args.at(1).startsWith(u'-')) {
        for (const auto& entry : testsupport::testClasses()) {
            if (args.at(1) == QLatin1String(entry.name)) {
                only = args.takeAt(1);
                break;
            }
        }
    }

    // Every class's run would add its own crash handler over the last one's, and a crash then goes
    // round them all; without them a crash ends the run at once and the test runner names the signal.
    QStringList runArgs = only.isEmpty() ? QStringList{args.first()} : args;
    runArgs.append(QStringLiteral("-nocrashhandler"));
    int failures = 0;
    for (const auto& entry : testsupport::testClasses()) {
        if (!only.isEmpty() && only != QLatin1String(entry.name)) continue;
        auto test = entry.create();
        failures += QTest::qExec(test.get(), runArgs);
    }
    return failures == 0 ? 0 : 1;
}
