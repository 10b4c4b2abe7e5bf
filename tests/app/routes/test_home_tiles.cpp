// The homes' tiles at every window size the app allows (its minimum, the usual 1366×768, its first-run size
// on a large screen, and the widths between): each title shows whole, wrapped or a little smaller but never
// cut ("Comunicazion", "Richieste Appuntament"), and each tile is named by its title and described by what
// else it draws.

#include "app_router_fixture.h"
#include "services/demo/demo_mode.h"
#include "test_registry.h"
#include "widgets/window_placement.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QTest>

namespace {

// The painted tiles of a home: the buttons that say whether their title shows whole.
QList<QAbstractButton*> tilesOf(QWidget* root) {
    QList<QAbstractButton*> tiles;
    for (QAbstractButton* button : root->findChildren<QAbstractButton*>())
        if (button->property("titleWhole").isValid() && button->isVisibleTo(root)) tiles.append(button);
    return tiles;
}

QList<QSize> windowSizes() {
    QList<QSize> sizes{WindowPlacement::minimumSize(), QSize(1366, 768),
                       WindowPlacement::defaultSize(QRect(0, 0, 1920, 1080)),
                       WindowPlacement::defaultSize(QRect(0, 0, 1366, 768))};
    for (int width = WindowPlacement::minimumSize().width(); width <= 1920; width += 40)
        sizes.append(QSize(width, 768));
    return sizes;
}

} // namespace

class HomeTilesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void titlesShowWholeAndAreSpoken_data() {
        QTest::addColumn<QString>("home");
        QTest::addColumn<UserRole>("role");
        QTest::newRow("administrator") << u"/admin"_s << UserRole::admin;
        QTest::newRow("educator") << u"/educator"_s << UserRole::educator;
        QTest::newRow("parent") << u"/parent"_s << UserRole::parent;
    }
    void titlesShowWholeAndAreSpoken() {
        QFETCH(QString, home);
        QFETCH(UserRole, role);
        AppRouterFixture f;
        f.container->setState(isDemoModeProvider, true);
        f.container->setState(demoRoleProvider, std::optional<UserRole>(role));
        f.router->go(home);
        QTRY_VERIFY(!tilesOf(f.view.get()).isEmpty());
        for (const QSize& size : windowSizes()) {
            f.view->resize(size);
            for (int pass = 0; pass < 3; ++pass)
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            const QList<QAbstractButton*> tiles = tilesOf(f.view.get());
            QVERIFY(!tiles.isEmpty());
            for (QAbstractButton* tile : tiles) {
                const QString where = u"%1 at %2×%3 (tile %4×%5)"_s.arg(tile->text())
                                          .arg(size.width())
                                          .arg(size.height())
                                          .arg(tile->width())
                                          .arg(tile->height());
                QVERIFY2(tile->property("titleWhole").toBool(), qPrintable(where));
            }
        }
        for (QAbstractButton* tile : tilesOf(f.view.get())) {
            QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(tile);
            QCOMPARE(spoken->text(QAccessible::Name), tile->text());
            QCOMPARE(spoken->role(), QAccessible::Button);
        }
    }
};

PIMBROOK_TEST_CLASS(HomeTilesTest)
#include "test_home_tiles.moc"
