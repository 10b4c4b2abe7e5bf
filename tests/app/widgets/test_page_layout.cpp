// How pages use the width of a desktop window: the tile grid's columns, the readable column of a
// scrolling body, and a collapsing header whose buttons keep their size when it collapses.

#include "router/router.h"
#include "router/router_view.h"
#include "state/provider_container.h"
#include "test_registry.h"
#include "theme/material_icons.h"
#include "widgets/collapsing_header.h"
#include "widgets/outlined_icon_button.h"
#include "widgets/page_scaffold.h"
#include "widgets/screen_context.h"
#include "widgets/tile_grid.h"

#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A tile as tall as 0.9 of its width, like the administrator's.
class RatioTile : public QWidget {
public:
    explicit RatioTile(QWidget* parent = nullptr)
        : QWidget(parent) {
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return qRound(width / 0.9); }
    QSize sizeHint() const override { return {160, heightForWidth(160)}; }
};

// A page under a collapsing header with a back arrow, an action and a body far taller than the window.
class HeaderPage : public QWidget {
    Q_OBJECT

public:
    HeaderPage(const ScreenContext& context, QWidget* content) {
        auto* header = new CollapsingHeader(u"Area Responsabile"_s);
        header->setOverline(u"Pannello di Controllo"_s);
        header->setHeights(180, 56);
        auto* action = headerActionButton(MaterialIcons::help_outline, u"Tutorial"_s, header);
        action->setObjectName(u"tutorialButton"_s);
        header->addAction(action);
        PageScaffold scaffold(this, QString(), context, {.collapsingHeader = header});
        m_scroll = scaffold.scrollingBody(content);
        scaffold.setBody(m_scroll);
    }
    QScrollArea* scroll() const { return m_scroll; }

private:
    QScrollArea* m_scroll;
};

QWidget* tallContent() {
    auto* content = new QWidget;
    content->setObjectName(u"content"_s);
    content->setMinimumHeight(3000);
    return content;
}

// The router's home and one pushed page made by `make`.
struct PushedPage {
    state::ProviderContainer container;
    Router* router = nullptr;
    std::unique_ptr<Router> shown;
    std::unique_ptr<RouterView> view;

    explicit PushedPage(std::function<QWidget*(const ScreenContext&)> make, QSize size) {
        shown = std::make_unique<Router>(
            RouteTable{GoRoute{u"/"_s,
                               [](const RouteState&) -> QWidget* { return new QWidget; },
                               {GoRoute{u"page"_s,
                                        [this, make](const RouteState&) -> QWidget* {
                                            return make({container, *router});
                                        }}}}},
            u"/"_s);
        router = shown.get();
        view = std::make_unique<RouterView>(*shown);
        view->resize(size);
        view->show();
        auto pushed = shown->push(u"/page"_s);
        Q_UNUSED(pushed)
    }
    template <typename T> T* page() const { return qobject_cast<T*>(shown->currentPage()); }
};

} // namespace

class PageLayoutTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void tileGridFlowsIntoColumns_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("tiles");
        QTest::addColumn<int>("columns");
        QTest::newRow("phone width: two columns") << 380 << 12 << 2;
        QTest::newRow("narrower than two tiles: still two") << 200 << 12 << 2;
        QTest::newRow("small window") << 680 << 12 << 4;
        QTest::newRow("laptop column") << 1060 << 12 << 7;
        QTest::newRow("few tiles spread over the width") << 1060 << 3 << 3;
        QTest::newRow("a single tile") << 1060 << 1 << 1;
    }
    void tileGridFlowsIntoColumns() {
        QFETCH(int, width);
        QFETCH(int, tiles);
        QFETCH(int, columns);
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        auto* grid = new TileGrid({.minTileWidth = 130, .spacing = 16});
        QList<QWidget*> made;
        for (int i = 0; i < tiles; ++i) {
            made.append(new RatioTile);
            grid->addTile(made.last());
        }
        column->addWidget(grid);
        column->addStretch(1);
        window.resize(width, 2000);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(grid->width(), width);
        QCOMPARE(grid->columns(), columns);
        const int rows = (tiles + columns - 1) / columns;
        for (int i = 0; i < tiles; ++i) {
            const QRect r = made[i]->geometry();
            // Reading order: row by row, left to right; equal columns sharing the spacing.
            QCOMPARE(r.top(), made[(i / columns) * columns]->geometry().top());
            if (i % columns) QCOMPARE(r.left(), made[i - 1]->geometry().right() + 1 + 16);
            QVERIFY2(qAbs(r.width() - made[0]->width()) <= 1, qPrintable(QString::number(i)));
            // A row is as tall as its tallest tile (columns may differ by a pixel of rounding).
            int rowHeight = 0;
            for (int j = (i / columns) * columns; j < qMin(tiles, (i / columns + 1) * columns); ++j)
                rowHeight = qMax(rowHeight, made[j]->heightForWidth(made[j]->width()));
            QCOMPARE(r.height(), rowHeight);
        }
        QCOMPARE(made[columns - 1]->geometry().right(), width - 1);
        // The grid is as tall as its rows, so the tiles under it are not overlapped.
        QCOMPARE(grid->height(), made.last()->geometry().bottom() + 1);
        QCOMPARE(made.last()->geometry().top(), (rows - 1) * (made[0]->height() + 16));
    }

    // Tiles that come and go leave the others alone: same widgets, new order.
    void tileGridKeepsItsTiles() {
        TileGrid grid({.minTileWidth = 130, .spacing = 16});
        auto* a = new RatioTile;
        auto* b = new RatioTile;
        auto* c = new RatioTile;
        grid.addTile(a);
        grid.addTile(c);
        grid.resize(600, 400);
        grid.show();
        grid.setTiles({a, b, c});
        QCOMPARE(grid.tiles(), (QList<QWidget*>{a, b, c}));
        QCOMPARE(b->parentWidget(), &grid);
        QVERIFY(b->isVisible());
        grid.setTiles({a, c});
        QCOMPARE(grid.tiles(), (QList<QWidget*>{a, c}));
        QVERIFY(!b->isVisible());
        delete b;
        QCOMPARE(grid.tiles(), (QList<QWidget*>{a, c}));
    }

    // A scrolling body fills a window up to the readable width and stays centred beyond it.
    void bodyKeepsAReadableColumn_data() {
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("column");
        QTest::newRow("small window: full width") << 800 << 800;
        QTest::newRow("wide window: centred column") << 1920 << 1100;
    }
    void bodyKeepsAReadableColumn() {
        QFETCH(int, window);
        QFETCH(int, column);
        PushedPage pushed([](const ScreenContext& c) { return new HeaderPage(c, tallContent()); },
                          QSize(window, 900));
        auto* page = pushed.page<HeaderPage>();
        QVERIFY(page);
        QVERIFY(QTest::qWaitForWindowExposed(pushed.view.get()));
        auto* content = page->findChild<QWidget*>(u"content"_s);
        const int viewport = page->scroll()->viewport()->width();
        QTRY_COMPARE(content->width(), qMin(column, viewport));
        const int left = content->mapTo(page->scroll()->viewport(), QPoint()).x();
        QCOMPARE(left, (viewport - content->width()) / 2);
        // The header spans the whole window, not the column.
        QCOMPARE(page->findChild<CollapsingHeader*>()->width(), window);
    }

    // Two outlined buttons side by side take equal halves whatever their texts, in reading order, and are
    // spoken by the text they show even when it is set after they are made (the calendar's day and period).
    void outlinedPairTakesEqualHalves_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("short texts, narrow") << 360 << u"Foto"_s << u"Video"_s;
        QTest::newRow("one long text, wide") << 900 << u"Intervallo"_s << u"12 gen 2026 - 31 gen 2026"_s;
        QTest::newRow("texts set later") << 900 << QString() << QString();
    }
    void outlinedPairTakesEqualHalves() {
        QFETCH(int, width);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QWidget section;
        auto* column = new QVBoxLayout(&section);
        const auto [left, right] =
            addOutlinedButtonPair(column, {MaterialIcons::add_a_photo, first, u"firstButton"_s},
                                  {MaterialIcons::videocam, second, u"secondButton"_s}, &section);
        if (first.isEmpty()) {
            left->setText(u"Giorno Singolo"_s);
            right->setText(u"12 gen 2026 - 31 gen 2026"_s);
        }
        section.resize(width, 80);
        section.show();
        QVERIFY(QTest::qWaitForWindowExposed(&section));
        QCOMPARE(section.findChild<QPushButton*>(u"firstButton"_s), left);
        QCOMPARE(section.findChild<QPushButton*>(u"secondButton"_s), right);
        QVERIFY(qAbs(left->width() - right->width()) <= 1);
        QVERIFY(left->geometry().right() < right->geometry().left());
        QCOMPARE(left->y(), right->y());
        QCOMPARE(left->nextInFocusChain(), right);
        for (QPushButton* button : {left, right})
            QCOMPARE(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name), button->text());
    }

    // Collapsed, the header is a 56 px bar whose arrow and actions keep their 24 px icons, with the title
    // beside them; expanded again, the title goes back under the bar.
    void collapsedHeaderKeepsItsButtons() {
        PushedPage pushed([](const ScreenContext& c) { return new HeaderPage(c, tallContent()); },
                          QSize(1366, 700));
        auto* page = pushed.page<HeaderPage>();
        QVERIFY(QTest::qWaitForWindowExposed(pushed.view.get()));
        auto* header = page->findChild<CollapsingHeader*>();
        auto* title = header->findChild<QLabel*>(u"headerTitleLabel"_s);
        auto* overline = header->findChild<QLabel*>(u"headerOverlineLabel"_s);
        const QList<QToolButton*> buttons{header->findChild<QToolButton*>(u"backButton"_s),
                                          header->findChild<QToolButton*>(u"tutorialButton"_s)};
        QVERIFY(buttons[0] && buttons[1]);
        QCOMPARE(buttons[0]->accessibleName(), u"Indietro"_s);
        const auto inside = [header](QWidget* widget) {
            return QRect(widget->mapTo(header, QPoint()), widget->size());
        };
        const auto check = [&](const char* stage) {
            const QRect titleRect = inside(title);
            QVERIFY2(header->rect().contains(titleRect), stage);
            for (QToolButton* button : buttons) {
                const QRect r = inside(button);
                QVERIFY2(button->isVisible(), stage);
                QCOMPARE(button->iconSize(), QSize(24, 24));
                QVERIFY2(r.width() >= 24 && r.height() >= 24, stage);
                QVERIFY2(header->rect().contains(r), stage);
                QVERIFY2(!r.intersects(titleRect), stage);
            }
        };
        check("expanded");
        QCOMPARE(header->height(), 180);
        QVERIFY(overline->isVisible());
        QVERIFY(inside(title).top() >= inside(buttons[0]).bottom());

        page->scroll()->verticalScrollBar()->setValue(2000);
        QApplication::processEvents();
        QCOMPARE(header->height(), 56);
        QVERIFY(!overline->isVisible());
        check("collapsed");
        QVERIFY(inside(title).left() > inside(buttons[0]).right());
        QVERIFY(inside(title).right() < inside(buttons[1]).left());

        page->scroll()->verticalScrollBar()->setValue(0);
        QApplication::processEvents();
        QCOMPARE(header->height(), 180);
        QVERIFY(overline->isVisible());
        check("expanded again");
        QVERIFY(inside(title).top() >= inside(buttons[0]).bottom());

        QTest::mouseClick(buttons[0], Qt::LeftButton);
        QTRY_COMPARE(pushed.shown->location(), u"/"_s);
    }
};

PIMBROOK_TEST_CLASS(PageLayoutTest)
#include "test_page_layout.moc"
