// When a form's value and the stored one are the same value: what decides which columns a save sends and
// whether someone else changed a column meanwhile.

#include "services/rules/changed_columns.h"
#include "test_registry.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;

class ChangedColumnsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sameValue_data() {
        QTest::addColumn<QJsonValue>("form");
        QTest::addColumn<QJsonValue>("stored");
        QTest::addColumn<bool>("same");
        const QJsonValue none(QJsonValue::Null);
        QTest::newRow("an empty field and none") << QJsonValue(u""_s) << none << true;
        QTest::newRow("a switch off and none") << QJsonValue(false) << none << true;
        QTest::newRow("a switch off and an empty text") << QJsonValue(false) << QJsonValue(u""_s) << false;
        QTest::newRow("a day and its midnight")
            << QJsonValue(u"2021-05-03"_s) << QJsonValue(u"2021-05-03T00:00:00"_s) << true;
        QTest::newRow("a day and the next")
            << QJsonValue(u"2021-05-03"_s) << QJsonValue(u"2021-05-04"_s) << false;
        QTest::newRow("a name is no day") << QJsonValue(u"Anna"_s) << QJsonValue(u"anna"_s) << false;
        QTest::newRow("a map with the record's empty defaults and the stored one without them")
            << QJsonValue(QJsonObject{{u"1"_s, QJsonObject{{u"breakfast"_s, u"Latte"_s},
                                                           {u"firstCourse"_s, u""_s},
                                                           {u"hasBread"_s, false}}}})
            << QJsonValue(QJsonObject{{u"1"_s, QJsonObject{{u"breakfast"_s, u"Latte"_s}}}}) << true;
        QTest::newRow("a closed day written whole and a day not stored")
            << QJsonValue(QJsonObject{{u"1"_s, QJsonObject{{u"is_open"_s, false}, {u"start_time"_s, none}}},
                                      {u"3"_s, QJsonObject{{u"is_open"_s, true}}}})
            << QJsonValue(QJsonObject{{u"3"_s, QJsonObject{{u"is_open"_s, true}}}}) << true;
        QTest::newRow("a map whose dish changed")
            << QJsonValue(QJsonObject{{u"1"_s, QJsonObject{{u"breakfast"_s, u"Latte"_s}}}})
            << QJsonValue(QJsonObject{{u"1"_s, QJsonObject{{u"breakfast"_s, u"Tè"_s}}}}) << false;
        QTest::newRow("a map with a day more")
            << QJsonValue(QJsonObject{})
            << QJsonValue(QJsonObject{{u"2"_s, QJsonObject{{u"sideDish"_s, u"Piselli"_s}}}}) << false;
        QTest::newRow("lists in another order")
            << QJsonValue(QJsonArray{u"a"_s, u"b"_s}) << QJsonValue(QJsonArray{u"b"_s, u"a"_s}) << false;
    }
    void sameValue() {
        QFETCH(QJsonValue, form);
        QFETCH(QJsonValue, stored);
        QFETCH(bool, same);
        QCOMPARE(changedColumns::sameValue(form, stored), same);
        QCOMPARE(changedColumns::sameValue(stored, form), same);
    }

    // Only what differs from the opening is sent; a column the opening lacks counts as changed.
    void sinceKeepsOnlyTheChanges() {
        const QJsonObject opened{{u"first_name"_s, u"Sofia"_s}, {u"allergies_and_notes"_s, QJsonValue::Null}};
        const QJsonObject edited{{u"first_name"_s, u"Sofia"_s},
                                 {u"allergies_and_notes"_s, u""_s},
                                 {u"date_of_birth"_s, u"2021-05-04"_s}};
        QCOMPARE(changedColumns::since(opened, edited), (QJsonObject{{u"date_of_birth"_s, u"2021-05-04"_s}}));
    }
};

PIMBROOK_TEST_CLASS(ChangedColumnsTest)
#include "test_changed_columns.moc"
