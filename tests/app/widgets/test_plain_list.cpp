// The plain list (no search, no chips) that pages list records with: a reload keeps the rows of the items
// that stayed and puts new ones in their place, in the layout and among the widget's children alike (the
// order screen readers walk and pages read their rows in), and in the order Tab walks.

#include "test_registry.h"
#include "widgets/list_tile.h"
#include "widgets/searchable_list.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

struct Note {
    QString id;
    QString text;
    bool operator==(const Note&) const = default;
};

SearchableListOptions<Note> plainNotes(int* made) {
    return {.id = [](const Note& note) { return note.id; },
            .makeRow =
                [made](const Note& note) {
                    ++*made;
                    return new ListTile(note.text);
                }};
}

QStringList rowOrder(const QWidget* list) {
    QStringList titles;
    for (const ListTile* row : list->findChildren<ListTile*>())
        if (!row->isHidden()) titles.append(row->title());
    return titles;
}

// A row with two stops: its "apri" and "elimina" buttons.
QWidget* buttonsRow(const Note& note) {
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    for (const QString& action : {u"apri"_s, u"elimina"_s})
        line->addWidget(new QPushButton(note.text + u' ' + action, row));
    return row;
}

QList<Note> notes(const QString& ids) {
    QList<Note> items;
    for (const QChar id : ids)
        items.append({QString(id), QString(id)});
    return items;
}

// What Tab reaches from `first` on, until it comes back: a field's hint, a button's text.
QStringList tabWalk(QWidget* first) {
    QStringList stops;
    QWidget* widget = first;
    do {
        if (widget->focusPolicy() & Qt::TabFocus) {
            if (auto* button = qobject_cast<QPushButton*>(widget)) stops.append(button->text());
            if (auto* field = qobject_cast<QLineEdit*>(widget)) stops.append(field->placeholderText());
        }
        widget = widget->nextInFocusChain();
    } while (widget != first);
    return stops;
}

} // namespace

class PlainListTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void reloadInsertsNewRowsInPlace() {
        int made = 0;
        SearchableList<Note> list(plainNotes(&made));
        QVERIFY(!list.searchField());
        list.setItems({{u"a"_s, u"Zaino"_s}, {u"b"_s, u"Cambio"_s}, {u"c"_s, u"Pannolini"_s}});
        QCOMPARE(made, 3);
        QPointer<QWidget> kept = list.rowFor(u"b"_s);

        list.setItems({{u"a"_s, u"Zaino"_s},
                       {u"x"_s, u"Crema"_s},
                       {u"b"_s, u"Cambio"_s},
                       {u"c"_s, u"Pannolini nuovi"_s}});
        // One new row and one changed row made; the others kept.
        QCOMPARE(made, 5);
        QCOMPARE(list.rowFor(u"b"_s), kept.data());
        QCOMPARE(rowOrder(&list), (QStringList{u"Zaino"_s, u"Crema"_s, u"Cambio"_s, u"Pannolini nuovi"_s}));

        list.setItems({{u"c"_s, u"Pannolini nuovi"_s}, {u"a"_s, u"Zaino"_s}});
        QCOMPARE(made, 5);
        QVERIFY(!list.rowFor(u"b"_s));
        QCOMPARE(rowOrder(&list), (QStringList{u"Pannolini nuovi"_s, u"Zaino"_s}));
    }

    // Rows made after the widgets around the list (an insertion, a move) still take their place in the
    // order Tab walks: between the field above and the button below, in the order shown.
    void tabFollowsTheRowsShown_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("inserted mid-list") << u"ab"_s << u"axb"_s;
        QTest::newRow("inserted on top") << u"ab"_s << u"xab"_s;
        QTest::newRow("moved and inserted") << u"abc"_s << u"cxba"_s;
        QTest::newRow("first list") << QString() << u"ab"_s;
    }
    void tabFollowsTheRowsShown() {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QWidget page;
        auto* column = new QVBoxLayout(&page);
        auto* field = new QLineEdit(&page);
        field->setPlaceholderText(u"cerca"_s);
        column->addWidget(field);
        auto* list = new SearchableList<Note>(
            {.id = [](const Note& note) { return note.id; }, .makeRow = &buttonsRow}, &page);
        column->addWidget(list);
        list->setItems(notes(before));
        column->addWidget(new QPushButton(u"salva"_s, &page));
        page.show();

        list->setItems(notes(after));
        QStringList expected{u"cerca"_s};
        for (const QChar id : after)
            expected << QString(id) + u" apri"_s << QString(id) + u" elimina"_s;
        expected << u"salva"_s;
        QCOMPARE(tabWalk(field), expected);
    }
};

PIMBROOK_TEST_CLASS(PlainListTest)
#include "test_plain_list.moc"
