// The list row and the searchable list: what a screen reader hears and can press on a row, and how the
// list searches, filters, sorts and keeps its rows (with focus and scroll) across reloads.

#include "test_registry.h"
#include "theme/material_icons.h"
#include "widgets/chip_group.h"
#include "widgets/list_tile.h"
#include "widgets/searchable_list.h"
#include "widgets/section_header.h"
#include "widgets/text_field.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

struct Pupil {
    QString id;
    QString name;
    QString group;
    bool eatsHere = false;
    bool operator==(const Pupil&) const = default;
};

SearchableListOptions<Pupil> pupilOptions(int* made = nullptr) {
    SearchableListOptions<Pupil> options;
    options.id = [](const Pupil& p) { return p.id; };
    options.searchKey = [](const Pupil& p) { return p.name; };
    options.makeRow = [made](const Pupil& p) {
        if (made) ++*made;
        auto* tile = new ListTile(p.name, {p.group});
        tile->setChevron(true);
        return tile;
    };
    options.updateRow = [](QWidget* row, const Pupil& p) {
        auto* tile = static_cast<ListTile*>(row);
        tile->setTitle(p.name);
        tile->setSubtitles({p.group});
        return true;
    };
    options.look.noResults = [] {
        auto* label = new QLabel(u"Nessun risultato"_s);
        label->setObjectName(u"noResultsLabel"_s);
        return label;
    };
    options.look.empty = [] {
        auto* label = new QLabel(u"Nessun alunno"_s);
        label->setObjectName(u"emptyLabel"_s);
        return label;
    };
    return options;
}

const QList<Pupil> pupils{{u"1"_s, u"Nicolò Rossi"_s, u"Girasoli"_s, true},
                          {u"2"_s, u"Chloé Bianchi"_s, u"Tulipani"_s, false},
                          {u"3"_s, u"Anna Verdi"_s, u"Girasoli"_s, true},
                          {u"4"_s, u"Luca Neri"_s, u"Tulipani"_s, true}};

// The titles of the rows shown, top to bottom.
QStringList shownTitles(QWidget* list) {
    // Rows moved by a sort are placed by the layouts' next pass: run it now.
    // (a hidden list's layouts wait for it to be shown).
    list->layout()->activate();
    for (QWidget* inner : list->findChildren<QWidget*>())
        if (inner->layout()) inner->layout()->activate();
    QList<ListTile*> tiles;
    for (ListTile* tile : list->findChildren<ListTile*>())
        if (tile->isVisibleTo(list)) tiles.append(tile);
    std::sort(tiles.begin(), tiles.end(), [list](QWidget* a, QWidget* b) {
        return a->mapTo(list, QPoint()).y() < b->mapTo(list, QPoint()).y();
    });
    QStringList titles;
    for (const ListTile* tile : tiles)
        titles.append(tile->title());
    return titles;
}

bool visibleNamed(QWidget* root, const QString& name) {
    auto* widget = root->findChild<QWidget*>(name);
    return widget && widget->isVisibleTo(root);
}

// A list in its own scroll area, making `batch` rows at a time.
SearchableListOptions<Pupil> scrollingPupilOptions(qsizetype batch) {
    auto options = pupilOptions();
    options.look.ownScroll = true;
    options.look.batch = batch;
    return options;
}

QList<Pupil> manyPupils(int count) {
    QList<Pupil> all;
    for (int i = 0; i < count; ++i)
        all.append(
            {QString::number(i), u"Bambino %1"_s.arg(i, 4, 10, QChar(u'0')), u"Sezione"_s, i % 2 == 0});
    return all;
}

} // namespace

class RowsAndListsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A row that opens something is a push button named by its title, described by its lines, whose press
    // action does what a click does; a row without a tap is neither.
    void rowIsAButtonOnlyWhenItOpensSomething() {
        ListTile opening(u"Girasoli"_s, {u"12 alunni"_s, u"Aula 3"_s});
        opening.setChevron(true);
        ListTile still(u"Timbratura in Entrata"_s, {u"03 marzo 2025"_s});
        QSignalSpy clicks(&opening, &PremiumCard::clicked);

        QAccessibleInterface* button = QAccessible::queryAccessibleInterface(&opening);
        QVERIFY(button);
        QCOMPARE(button->role(), QAccessible::Button);
        QCOMPARE(button->text(QAccessible::Name), u"Girasoli"_s);
        QCOMPARE(button->text(QAccessible::Description), u"12 alunni\nAula 3"_s);
        QVERIFY(button->actionInterface());
        QVERIFY(button->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(clicks.size(), 1);
        opening.setEnabled(false);
        button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(clicks.size(), 1);

        // New texts are announced; the role follows a tap taken away.
        opening.setTitle(u"Tulipani"_s);
        opening.setSubtitles({u"9 alunni"_s});
        QCOMPARE(QAccessible::queryAccessibleInterface(&opening)->text(QAccessible::Name), u"Tulipani"_s);
        QCOMPARE(QAccessible::queryAccessibleInterface(&opening)->text(QAccessible::Description),
                 u"9 alunni"_s);
        opening.setClickable(false);
        QVERIFY(QAccessible::queryAccessibleInterface(&opening)->role() != QAccessible::Button);

        QAccessibleInterface* pane = QAccessible::queryAccessibleInterface(&still);
        QVERIFY(pane->role() != QAccessible::Button);
        QCOMPARE(pane->text(QAccessible::Name), u"Timbratura in Entrata"_s);
        const QStringList actions =
            pane->actionInterface() ? pane->actionInterface()->actionNames() : QStringList();
        QVERIFY(!actions.contains(QAccessibleActionInterface::pressAction()));
    }

    // Names and notes are what people typed: markup in them shows as typed.
    void rowTextsArePlain() {
        ListTile tile(u"<b>x</b>"_s, {u"<h1>nota</h1>"_s});
        SectionHeader header(u"<i>gruppo</i>"_s);
        for (QLabel* label : {tile.titleLabel(), tile.subtitleLabels().constFirst(), header.titleLabel()})
            QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(tile.titleLabel()->text(), u"<b>x</b>"_s);
        QCOMPARE(tile.subtitleLabels().constFirst()->text(), u"<h1>nota</h1>"_s);
    }

    void searchFoldsCaseAndAccents_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("nothing typed")
            << QString()
            << QStringList{u"Nicolò Rossi"_s, u"Chloé Bianchi"_s, u"Anna Verdi"_s, u"Luca Neri"_s};
        QTest::newRow("capitals, no accent") << u"NICOLO"_s << QStringList{u"Nicolò Rossi"_s};
        QTest::newRow("accent typed, none in the name") << u"vèrdi"_s << QStringList{u"Anna Verdi"_s};
        QTest::newRow("part of a word") << u"hlo"_s << QStringList{u"Chloé Bianchi"_s};
        QTest::newRow("across two words") << u"a v"_s << QStringList{u"Anna Verdi"_s};
        QTest::newRow("no match") << u"zeta"_s << QStringList{};
    }
    void searchFoldsCaseAndAccents() {
        QFETCH(QString, typed);
        QFETCH(QStringList, shown);
        SearchableList<Pupil> list(pupilOptions());
        list.setItems(pupils);
        list.setSearchText(typed);
        QCOMPARE(shownTitles(&list), shown);
        QCOMPARE(list.resultCount(), shown.size());
        QCOMPARE(visibleNamed(&list, u"noResultsLabel"_s), shown.isEmpty());
        QVERIFY(!visibleNamed(&list, u"emptyLabel"_s));
    }

    // The own field searches once typing pauses, and a count line follows the results.
    void fieldSearchesAfterAPause() {
        auto options = pupilOptions();
        options.look.ownSearchHint = u"Cerca alunno"_s;
        options.look.showCount = true;
        SearchableList<Pupil> list(options);
        list.setItems(pupils);
        auto* count = list.findChild<QLabel*>(u"resultCountLabel"_s);
        QVERIFY(count);
        QCOMPARE(count->text(), u"4 risultati"_s);
        QVERIFY(list.searchField());
        QCOMPARE(list.searchField()->lineEdit()->accessibleName(), u"Cerca alunno"_s);
        QTest::keyClicks(list.searchField()->lineEdit(), u"ross"_s);
        QCOMPARE(list.resultCount(), 4); // not on each key
        QTRY_COMPARE(list.resultCount(), 1);
        QCOMPARE(count->text(), u"1 risultato"_s);
    }

    // Chips narrow the search further; an item must meet every selected chip.
    void chipsAndSortOrderTheSameRows() {
        auto options = pupilOptions();
        options.chips = {{u"Mensa"_s, [](const Pupil& p) { return p.eatsHere; }},
                         {u"Girasoli"_s, [](const Pupil& p) { return p.group == u"Girasoli"_s; }}};
        options.lessThan = [](const Pupil& a, const Pupil& b) { return a.name < b.name; };
        SearchableList<Pupil> list(options);
        list.setItems(pupils);
        QCOMPARE(shownTitles(&list),
                 (QStringList{u"Anna Verdi"_s, u"Chloé Bianchi"_s, u"Luca Neri"_s, u"Nicolò Rossi"_s}));
        QPointer<QWidget> anna = list.rowFor(u"3"_s);
        QVERIFY(list.chips());
        list.chips()->setSelectedValues({0});
        QCOMPARE(shownTitles(&list), (QStringList{u"Anna Verdi"_s, u"Luca Neri"_s, u"Nicolò Rossi"_s}));
        list.chips()->setSelectedValues({0, 1});
        QCOMPARE(shownTitles(&list), (QStringList{u"Anna Verdi"_s, u"Nicolò Rossi"_s}));
        list.setSearchText(u"nic"_s);
        QCOMPARE(shownTitles(&list), QStringList{u"Nicolò Rossi"_s});
        list.setSearchText(QString());
        list.chips()->setSelectedValues({});
        list.setLessThan([](const Pupil& a, const Pupil& b) { return a.name > b.name; });
        QCOMPARE(shownTitles(&list),
                 (QStringList{u"Nicolò Rossi"_s, u"Luca Neri"_s, u"Chloé Bianchi"_s, u"Anna Verdi"_s}));
        // Filtering and sorting moved the rows, never made them again.
        QCOMPARE(list.rowFor(u"3"_s), anna.data());
    }

    // Headings stand before each run of one section, sections in the order of their first item.
    void sectionsFollowTheirFirstItem() {
        auto options = pupilOptions();
        options.section = [](const Pupil& p) { return p.group; };
        options.sectionTitle = [](const QString& group) { return u"Sezione "_s + group; };
        SearchableList<Pupil> list(options);
        list.setItems(pupils);
        QCOMPARE(list.sectionTitles(), (QStringList{u"SEZIONE GIRASOLI"_s, u"SEZIONE TULIPANI"_s}));
        QCOMPARE(shownTitles(&list),
                 (QStringList{u"Nicolò Rossi"_s, u"Anna Verdi"_s, u"Chloé Bianchi"_s, u"Luca Neri"_s}));
        list.setSearchText(u"chloe"_s);
        QCOMPARE(list.sectionTitles(), QStringList{u"SEZIONE TULIPANI"_s});
    }

    // A reload keeps unchanged rows (and the focus in them and the scroll position), updates a changed one
    // in place and drops the rows of items that went.
    void reloadKeepsRowsFocusAndScroll() {
        int made = 0;
        auto options = pupilOptions(&made);
        options.look.ownScroll = true;
        QWidget window;
        window.resize(400, 300);
        auto* column = new QVBoxLayout(&window);
        auto* list = new SearchableList<Pupil>(options);
        column->addWidget(list);
        QList<Pupil> items = manyPupils(60);
        list->setItems(items);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QScrollBar* bar = list->scrollArea()->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 1000);
        bar->setValue(1000);
        QTRY_VERIFY(list->rowFor(u"20"_s));
        QWidget* focused = list->rowFor(u"20"_s);
        focused->setFocus();
        QTRY_VERIFY(focused->hasFocus());
        QPointer<QWidget> gone = list->rowFor(u"0"_s);
        QPointer<QWidget> renamed = list->rowFor(u"1"_s);
        QHash<QString, QWidget*> before;
        for (const Pupil& pupil : items)
            if (QWidget* row = list->rowFor(pupil.id)) before.insert(pupil.id, row);
        const int madeBefore = made;

        list->setItems(items);
        QCOMPARE(made, madeBefore);

        items[1].name = u"Bambino rinominato"_s;
        items.removeFirst();
        list->setItems(items);
        QVERIFY(!gone);
        QVERIFY(renamed);
        QCOMPARE(static_cast<ListTile*>(renamed.data())->title(), u"Bambino rinominato"_s);
        for (auto row = before.cbegin(); row != before.cend(); ++row)
            if (row.key() != u"0"_s) QCOMPARE(list->rowFor(row.key()), row.value());
        QCOMPARE(list->rowFor(u"20"_s), focused);
        QVERIFY(focused->hasFocus());
        QCOMPARE(bar->value(), 1000);
    }

    void emptyListShowsItsEmptyView() {
        SearchableList<Pupil> list(pupilOptions());
        list.setItems({});
        QVERIFY(visibleNamed(&list, u"emptyLabel"_s));
        QVERIFY(!visibleNamed(&list, u"noResultsLabel"_s));
        list.setItems(pupils);
        QVERIFY(!visibleNamed(&list, u"emptyLabel"_s));
        QCOMPARE(list.resultCount(), 4);
        list.setItems({});
        QVERIFY(visibleNamed(&list, u"emptyLabel"_s));
        QCOMPARE(list.madeRowCount(), 0);
    }

    // Thousands of items: only the rows near the visible part are made, the rest as the list scrolls.
    void longListMakesRowsAsTheyComeIntoView() {
        auto options = pupilOptions();
        options.look.ownScroll = true;
        QWidget window;
        window.resize(400, 500);
        auto* column = new QVBoxLayout(&window);
        auto* list = new SearchableList<Pupil>(options);
        column->addWidget(list);
        list->setItems(manyPupils(2000));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(list->resultCount(), 2000);
        QTRY_VERIFY(list->madeRowCount() > 0);
        QVERIFY(list->madeRowCount() < 200);
        QVERIFY(!list->rowFor(u"1999"_s));
        const qsizetype first = list->madeRowCount();
        // Scrolled to just above the rows not made yet: the next ones are made, not all of them.
        QScrollArea* scroll = list->scrollArea();
        auto* rest = list->findChild<QWidget*>(u"rowsNotMadeYet"_s);
        QVERIFY(rest);
        scroll->verticalScrollBar()->setValue(rest->mapTo(scroll->widget(), QPoint()).y() -
                                              scroll->viewport()->height());
        QTRY_VERIFY(list->madeRowCount() > first);
        QVERIFY(list->madeRowCount() < 400);
        // A search places the rows it finds, wherever they are in the list.
        list->setSearchText(u"bambino 1999"_s);
        QCOMPARE(shownTitles(list), QStringList{u"Bambino 1999"_s});
    }

    // A page's body is made apart and then put on the shown page: the list makes the rows its view needs
    // once it is on screen, not a batch more because its rows were not placed yet when first measured;
    // the rows not made are still found by a search.
    void listMadeApartMakesOnlyWhatItsViewNeeds() {
        const auto options = scrollingPupilOptions(10);
        QWidget window;
        window.resize(400, 200);
        auto* column = new QVBoxLayout(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* list = new SearchableList<Pupil>(options);
        list->setItems(manyPupils(2000));
        column->addWidget(list);
        QTRY_VERIFY(list->isVisible());
        QTest::qWait(100);
        QScrollArea* scroll = list->scrollArea();
        auto* rest = list->findChild<QWidget*>(u"rowsNotMadeYet"_s);
        QVERIFY(rest->mapTo(scroll->widget(), QPoint()).y() > 2 * scroll->viewport()->height());
        QCOMPARE(list->madeRowCount(), 10);
        list->setSearchText(u"bambino 1500"_s);
        QCOMPARE(shownTitles(list), QStringList{u"Bambino 1500"_s});
    }

    // Lists in tabs not chosen make no rows, not on a reload nor on a search, until their tab is shown:
    // then their first rows come with the tab.
    void listInAHiddenTabMakesRowsOnceShown() {
        const auto options = scrollingPupilOptions(10);
        QWidget window;
        window.resize(400, 300);
        auto* tabs = new QStackedWidget(&window);
        (new QVBoxLayout(&window))->addWidget(tabs);
        QList<SearchableList<Pupil>*> lists;
        for (int i = 0; i < 3; ++i) {
            lists.append(new SearchableList<Pupil>(options));
            tabs->addWidget(lists.last());
            lists.last()->setItems(manyPupils(200));
        }
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(lists[0]->madeRowCount() > 0);
        lists[1]->setItems(manyPupils(300));
        lists[2]->setSearchText(u"bambino 01"_s);
        QTest::qWait(50);
        QCOMPARE(lists[1]->madeRowCount(), 0);
        QCOMPARE(lists[2]->madeRowCount(), 0);
        QCOMPARE(lists[1]->resultCount(), 300);
        tabs->setCurrentIndex(2);
        QVERIFY(lists[2]->madeRowCount() >= 10);
        QVERIFY(lists[2]->madeRowCount() < 100);
        QCOMPARE(lists[1]->madeRowCount(), 0);
        QVERIFY(lists[2]->rowFor(u"100"_s)->isVisible());
        QCOMPARE(shownTitles(lists[2]).value(0), u"Bambino 0100"_s);
    }
};

PIMBROOK_TEST_CLASS(RowsAndListsTest)
#include "test_rows_and_lists.moc"
