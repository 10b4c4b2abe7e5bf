// Binding filters against rows as the data API returns them: every operator, typed
// values, null, quoted `in` lists, and the filters a join must refuse.

#include "realtime/change_filter.h"
#include "test_registry.h"

#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;

class ChangeFilterTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row is parsed against the school_fees table and matched against one fee row. The row
    // carries typed JSON values: text, numbers, a bool, a null and a date-time string.
    void matches_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<bool>("expected");
        const QByteArray fee = R"({"id":"f1","school_id":"S1","child_id":null,"amount":120.5,
            "invoice_number":7,"is_paid_by_parent":false,"due_date":"2025-03-05T00:00:00"})";
        QTest::newRow("eq text") << u"school_id=eq.S1"_s << fee << true;
        QTest::newRow("eq other text") << u"school_id=eq.S10"_s << fee << false;
        QTest::newRow("eq is case-sensitive") << u"school_id=eq.s1"_s << fee << false;
        // "120.50" matches 120.5, so the number is compared by value, not as text.
        QTest::newRow("eq number") << u"amount=eq.120.50"_s << fee << true;
        QTest::newRow("eq bool") << u"is_paid_by_parent=eq.false"_s << fee << true;
        // A null column matches neither eq nor neq, whatever the value given.
        QTest::newRow("eq null never matches") << u"child_id=eq.null"_s << fee << false;
        QTest::newRow("neq") << u"school_id=neq.S2"_s << fee << true;
        QTest::newRow("neq same") << u"school_id=neq.S1"_s << fee << false;
        QTest::newRow("neq null never matches") << u"child_id=neq.x"_s << fee << false;
        // 7 is below 10 numerically, though "7" sorts after "10" as text.
        QTest::newRow("lt number, not text order") << u"invoice_number=lt.10"_s << fee << true;
        QTest::newRow("lte equal") << u"invoice_number=lte.7"_s << fee << true;
        QTest::newRow("gt") << u"amount=gt.120.5"_s << fee << false;
        QTest::newRow("gte") << u"amount=gte.120.5"_s << fee << true;
        // The date-time column is compared in time order: 5 March is after 1 March.
        QTest::newRow("gt date-time") << u"due_date=gt.2025-03-01T00:00:00"_s << fee << true;
        QTest::newRow("lt date-time") << u"due_date=lt.2025-03-01T00:00:00"_s << fee << false;
        QTest::newRow("in bare") << u"school_id=in.(S2,S1)"_s << fee << true;
        // A quoted item keeps its comma, so "a,b" is one value and "f1" still matches.
        QTest::newRow("in quoted with comma") << u"id=in.(\"a,b\",\"f1\")"_s << fee << true;
        QTest::newRow("in quoted comma not split") << u"id=in.(\"f1,x\")"_s << fee << false;
        QTest::newRow("in missing") << u"school_id=in.(S2,S3)"_s << fee << false;
        // The test expects column id, operator eq and value a.b=c, so dots and equals signs in the
        // value must survive.
        QTest::newRow("value with dots and equals")
            << u"id=eq.a.b=c"_s << QByteArray(R"({"id":"a.b=c"})") << true;
    }
    void matches() {
        QFETCH(QString, filter);
        QFETCH(QByteArray, row);
        QFETCH(bool, expected);
        // parse needs the table's schema and yields something testable as false when it refuses;
        // table() is dereferenced directly.
        const auto parsed =
            server::ChangeFilter::parse(filter, *server::Schema::instance().table(u"school_fees"_s));
        QVERIFY(parsed);
        // The row text is parsed as JSON and its object matched.
        QCOMPARE(parsed->matches(QJsonDocument::fromJson(row).object()), expected);
    }

    void refused_data() {
        QTest::addColumn<QString>("filter");
        // Builds in.(0,1,…,100), which is 101 values, one more than 100.
        QString hundredOne = u"id=in.("_s;
        for (int i = 0; i <= 100; ++i)
            hundredOne += (i ? u","_s : QString()) + QString::number(i);
        hundredOne += u')';
        QTest::newRow("unknown column") << u"colour=eq.red"_s;
        QTest::newRow("unknown operator") << u"school_id=like.S%"_s;
        QTest::newRow("no operator") << u"school_id=S1"_s;
        QTest::newRow("no column") << u"=eq.S1"_s;
        QTest::newRow("in without parentheses") << u"school_id=in.S1,S2"_s;
        QTest::newRow("in unbalanced quote") << u"school_id=in.(\"S1)"_s;
        QTest::newRow("in empty") << u"school_id=in.()"_s;
        QTest::newRow("in over 100 values") << hundredOne;
    }
    void refused() {
        QFETCH(QString, filter);
        // Every filter here must be refused at parse time against the same table.
        QVERIFY(!server::ChangeFilter::parse(filter, *server::Schema::instance().table(u"school_fees"_s)));
    }
};

PIMBROOK_TEST_CLASS(ChangeFilterTest)

#include "test_change_filter.moc"
