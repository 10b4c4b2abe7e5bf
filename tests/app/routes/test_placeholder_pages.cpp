#include "app_router_fixture.h"
#include "services/platform/app_paths.h"
#include "test_registry.h"
#include "widgets/page_bar.h"

#include <QLabel>
#include <QTest>
#include <QToolButton>

// A page not built yet reads as a page of the app: its Italian title, "In arrivo" and the back arrow,
// and nothing of the code behind it (class names, argument names or values).
class PlaceholderPagesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void placeholderShowsTitleAndComingSoon_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QVariant>("extra");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("backArrow");
        QTest::newRow("with a tour request")
            << u"/admin/fees"_s << QVariant(AppPaths::autoStartTutorialExtra()) << u"Rette Scolastiche"_s
            << true;
    }
    void placeholderShowsTitleAndComingSoon() {
        QFETCH(QString, location);
        QFETCH(QVariant, extra);
        QFETCH(QString, title);
        QFETCH(bool, backArrow);

        AppRouterFixture f;
        const QString start = location.startsWith(u"/parent"_s) ? u"/parent/calendar"_s : u"/admin"_s;
        f.router->go(start);
        if (backArrow) {
            auto pushed = f.router->push(location, extra);
            Q_UNUSED(pushed)
        } else {
            f.router->go(location, extra);
        }
        auto* page = qobject_cast<PlaceholderScreen*>(f.router->currentPage());
        QVERIFY(page);
        QCOMPARE(page->title(), title);

        QStringList texts;
        for (auto* label : page->findChildren<QLabel*>())
            if (label->isVisibleTo(page)) texts << label->text();
        QVERIFY2(texts.contains(u"In arrivo"_s), qPrintable(texts.join(u" | "_s)));
        // What is shown is the title and the note; nothing names the class or the route's arguments.
        const QString shown = texts.join(u' ');
        QVERIFY2(!shown.contains(page->screenClass()), qPrintable(shown));
        for (const auto& [name, value] : page->arguments()) {
            QVERIFY2(!shown.contains(name), qPrintable(shown));
            if (!value.toString().isEmpty()) QVERIFY2(!shown.contains(value.toString()), qPrintable(shown));
        }

        QToolButton* back = page->bar()->backButton();
        QCOMPARE(back && back->isVisibleTo(page), backArrow);
        if (backArrow) {
            QCOMPARE(back->accessibleName(), u"Indietro"_s);
            back->click();
            QTRY_COMPARE(f.router->location(), start);
        }
    }
};

PIMBROOK_TEST_CLASS(PlaceholderPagesTest)
#include "test_placeholder_pages.moc"
