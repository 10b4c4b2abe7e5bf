// The plain list (no search, no chips) that pages list records with: a reload keeps the rows of the items
// that stayed and puts new ones in their place, in the layout and among the widget's children alike (the
// order screen readers walk and pages read their rows in).

#include "test_registry.h"
#include "widgets/list_tile.h"
#include "widgets/searchable_list.h"

#include <QPointer>
#include <QTest>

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
};

PIMBROOK_TEST_CLASS(PlainListTest)
#include "test_plain_list.moc"
