// Every routed screen, built through the real route table, names every control a person can reach or
// click, so a screen reader can say what it is, and offers every control a tap acts on as a button it can
// press. New screens get these checks by being in the table.

#include "accessible_walk.h"
#include "app_router_fixture.h"
#include "services/demo/demo_mode.h"
#include "test_registry.h"

#include <QTest>

namespace {

// Every full route pattern of the table, in declaration order.
void collect(const std::vector<GoRoute>& routes, const QString& parent, QStringList& into) {
    for (const auto& route : routes) {
        const QString full = route.path.startsWith(u'/')
                                 ? route.path
                                 : (parent.endsWith(u'/') ? parent : parent + u'/') + route.path;
        into.append(full);
        collect(route.children, full, into);
    }
}

QStringList routePatterns() {
    state::ProviderContainer container;
    const RouteTable table = appRoutes(AppRouteContext(container));
    QStringList patterns;
    for (const auto& entry : table) {
        if (const auto* route = std::get_if<GoRoute>(&entry)) {
            collect({*route}, QString(), patterns);
        } else {
            for (const auto& branch : std::get<StatefulShellRoute>(entry).branches)
                collect(branch.routes, QString(), patterns);
        }
    }
    patterns.removeDuplicates();
    return patterns;
}

// A location for a pattern: path parameters take sample values.
QString locationFor(const QString& pattern) {
    QStringList segments = pattern.split(u'/');
    for (QString& segment : segments)
        if (segment.startsWith(u':')) segment = u"sample_"_s + segment.mid(1);
    return segments.join(u'/');
}

// The demo role whose workspace a location belongs to.
std::optional<UserRole> demoRoleFor(const QString& location) {
    if (location.startsWith(u"/admin"_s)) return UserRole::admin;
    if (location.startsWith(u"/educator"_s) || location.startsWith(u"/settings"_s)) return UserRole::educator;
    if (location.startsWith(u"/parent"_s)) return UserRole::parent;
    return std::nullopt;
}

} // namespace

class AccessibleNamesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyControlHasAName_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("demo");
        const QStringList patterns = routePatterns();
        QVERIFY(patterns.size() > 40);
        for (const QString& pattern : patterns) {
            const QString location = locationFor(pattern);
            QTest::addRow("%s", qPrintable(location)) << location << false;
            if (demoRoleFor(location)) QTest::addRow("%s, demo", qPrintable(location)) << location << true;
        }
    }
    void everyControlHasAName() {
        QFETCH(QString, location);
        QFETCH(bool, demo);
        AppRouterFixture f;
        if (demo) {
            f.container->setState(isDemoModeProvider, true);
            f.container->setState(demoRoleProvider, demoRoleFor(location));
        }
        f.router->go(location);
        QVERIFY(f.router->currentPage());
        // Pages finish building on the next turns of the event loop (first frames, opening dialogs).
        QTest::qWait(100);
        const QStringList unnamed = a11ytest::unnamedControls(f.view.get());
        QVERIFY2(unnamed.isEmpty(), qPrintable(u"\n  "_s + unnamed.join(u"\n  "_s)));
        const QStringList unpressable = a11ytest::unpressableControls(f.view.get());
        QVERIFY2(unpressable.isEmpty(), qPrintable(u"\n  "_s + unpressable.join(u"\n  "_s)));
    }
};

PIMBROOK_TEST_CLASS(AccessibleNamesTest)
#include "test_accessible_names.moc"
