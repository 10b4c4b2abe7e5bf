/*
 * Checks the fee models: school fees, fee templates and fee automations, each read from a stored
 * row and written back. A fee is compared against its insert row and its payment-state helpers,
 * and the template tests fix the default issue and due days used when those columns are absent or
 * null. Fee id building is checked separately, including how much of an optional suffix is kept.
 */
#include "model_test_support.h"
#include "models/fee_template.h"
#include "models/school_fee.h"
#include "test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace modeltest;

class FeeRecordsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { useRomeTime(); }

    void feeRows() {
        const QJsonObject stored = row(R"({"id":"fee_1741165200000_c1","school_id":"s1","child_id":"c1",
            "description":"Retta Marzo","amount":270.5,"due_date":"2025-03-05T00:00:00.000",
            "iban":"IT60X0542811101000000123456","is_paid_by_parent":true,"is_confirmed_by_admin":false,
            "receipt_path":null})");
        // This fee is paid by the parent but not yet confirmed by the admin, which is the state
        // isAwaitingVerification reports.
        const SchoolFee fee = SchoolFee::fromJson(stored);
        QVERIFY(fee.isAwaitingVerification());
        // due_date carries .000 and receipt_path an explicit null, matching what the insert
        // writes, so the whole row compares equal.
        QCOMPARE(fee.toInsertJson(u"s1"_s), stored);
        QVERIFY(!fee.invoiceNumber);

        // The invoice number is the server's column, read but never written back by the insert; whole
        // amounts read as real numbers.
        const SchoolFee fromServer = SchoolFee::fromJson(row(R"({"id":"f","school_id":"s","child_id":"c",
            "description":"d","amount":270,"due_date":"2025-03-05T10:00:00","iban":"IT","invoice_number":12,
            "is_paid_by_parent":null})"));
        // The whole amount 270 reads as the double 270.0.
        QCOMPARE(fromServer.amount, 270.0);
        // A null is_paid_by_parent counts as unpaid.
        QVERIFY(fromServer.isUnpaid());
        QVERIFY(!fromServer.receiptPath);
        QCOMPARE(fromServer.invoiceNumber, std::optional<qint64>(12));
        QVERIFY(!fromServer.toInsertJson(u"s"_s).contains(u"invoice_number"_s));
    }

    void unreadableFees_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("column");
        // Each row lacks or mistypes one column. amount must be a JSON number, so the text "270"
        // fails.
        QTest::newRow("amount as text")
            << QByteArray(R"({"id":"f","child_id":"c","description":"d","amount":"270",
                                            "due_date":"2025-03-05","iban":"IT"})")
            << u"amount"_s;
        QTest::newRow("no iban") << QByteArray(R"({"id":"f","child_id":"c","description":"d","amount":1,
                                     "due_date":"2025-03-05"})")
                                 << u"iban"_s;
        QTest::newRow("due date unparsable") << QByteArray(R"({"id":"f","child_id":"c","description":"d",
                                                 "amount":1,"due_date":"5 marzo","iban":"IT"})")
                                             << u"due_date"_s;
        // The paid flag must be a JSON boolean; text fails on that column.
        QTest::newRow("paid flag as text")
            << QByteArray(R"({"id":"f","child_id":"c","description":"d","amount":1,
                                               "due_date":"2025-03-05","iban":"IT","is_paid_by_parent":"si"})")
            << u"is_paid_by_parent"_s;
    }
    void unreadableFees() {
        QFETCH(QByteArray, json);
        QFETCH(QString, column);
        QVERIFY(failsOnColumn([&] { SchoolFee::fromJson(row(json)); }, column));
    }

    void feeIds() {
        QCOMPARE(SchoolFee::newId(1741165200000, u"c1"_s), u"fee_1741165200000_c1"_s);
        // A third argument is cut to its first five characters, so 8a7f3c21-aaaa adds _8a7f3,
        // while a shorter one such as ab is kept whole.
        QCOMPARE(SchoolFee::newId(1741165200000, u"c1"_s, u"8a7f3c21-aaaa"_s),
                 u"fee_1741165200000_c1_8a7f3"_s);
        QCOMPARE(SchoolFee::newId(1, u"c"_s, u"ab"_s), u"fee_1_c_ab"_s);
    }

    // Missing or null issue_day_of_month and due_day_of_month default to 1 and 5.
    void templates_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("issueDay");
        QTest::addColumn<int>("dueDay");
        QTest::addColumn<double>("amount");
        QTest::newRow("no day numbers")
            << QByteArray(R"({"id":"t","school_id":"s","name":"Retta","amount":270,
                                            "description":"Retta {Mese}"})")
            << 1 << 5 << 270.0;
        QTest::newRow("null day numbers")
            << QByteArray(R"({"id":"t","school_id":"s","name":"Retta","amount":1.5,
                                              "description":"d","issue_day_of_month":null,"due_day_of_month":null})")
            << 1 << 5 << 1.5;
        QTest::newRow("given days") << QByteArray(R"({"id":"t","school_id":"s","name":"Retta","amount":300,
                                        "description":"d","issue_day_of_month":25,"due_day_of_month":10})")
                                    << 25 << 10 << 300.0;
    }
    void templates() {
        QFETCH(QByteArray, json);
        QFETCH(int, issueDay);
        QFETCH(int, dueDay);
        QFETCH(double, amount);
        const FeeTemplate feeTemplate = FeeTemplate::fromJson(row(json));
        QCOMPARE(feeTemplate.issueDayOfMonth, issueDay);
        QCOMPARE(feeTemplate.dueDayOfMonth, dueDay);
        QCOMPARE(feeTemplate.amount, amount);
    }

    void templateAndAutomationWriters() {
        const QJsonObject storedTemplate = row(R"({"id":"t1","school_id":"s1","name":"Retta","amount":270,
            "description":"Retta {Mese}","issue_day_of_month":1,"due_day_of_month":5})");
        FeeTemplate feeTemplate = FeeTemplate::fromJson(storedTemplate);
        QCOMPARE(feeTemplate.toJson(), storedTemplate);
        // An emptied id is left out of the written object rather than written as empty text; the
        // automation below follows the same rule.
        feeTemplate.id.clear();
        QVERIFY(!feeTemplate.toJson().contains(u"id"_s));

        const QJsonObject storedAutomation =
            row(R"({"id":"a1","school_id":"s1","child_id":"c1","template_id":"t1"})");
        FeeAutomation automation = FeeAutomation::fromJson(storedAutomation);
        QCOMPARE(automation.toJson(), storedAutomation);
        automation.id.clear();
        QCOMPARE(automation.toJson(), row(R"({"school_id":"s1","child_id":"c1","template_id":"t1"})"));

        // template_id is required for an automation.
        QVERIFY(failsOnColumn(
            [] { FeeAutomation::fromJson(row(R"({"id":"a","school_id":"s","child_id":"c"})")); },
            u"template_id"_s));
        // A fractional due day fails rather than being rounded.
        QVERIFY(failsOnColumn(
            [] {
                FeeTemplate::fromJson(row(R"({"id":"t","school_id":"s","name":"n","amount":1,
            "description":"d","due_day_of_month":5.5})"));
            },
            u"due_day_of_month"_s));
    }
};

PIMBROOK_TEST_CLASS(FeeRecordsTest)
#include "test_fee_records.moc"
