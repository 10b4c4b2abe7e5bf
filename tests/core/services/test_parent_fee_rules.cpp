// What the parents' fee views make of a fee: each view's own reading of the two flags, overdue by the
// moment, and which fees a child's sheet and the family's page list, in which order.

#include "fee_fixture.h"
#include "services/rules/parent_fees.h"
#include "test_registry.h"

#include <QTest>

// Both block enums are registered with QMetaType so they can be QTest data columns.
Q_DECLARE_METATYPE(parentFees::SheetBlock)
Q_DECLARE_METATYPE(parentFees::PageBlock)

using namespace Qt::StringLiterals;
using parentFees::PageBlock;
using parentFees::SheetBlock;

namespace {

// Only the id is set, because feesOfChildren selects fees by the children's ids.
ChildProfile payingChild(const QString& id) {
    ChildProfile c;
    c.id = id;
    return c;
}

} // namespace

class ParentFeeRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The sheet reads the confirmed flag alone as confirmed. The page needs the paid flag first,
    // so a confirmed fee that was never reported still asks for a report there.
    void blocks_data() {
        QTest::addColumn<bool>("paid");
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<SheetBlock>("sheet");
        QTest::addColumn<PageBlock>("page");
        QTest::newRow("to pay") << false << false << SheetBlock::bankTransfer << PageBlock::report;
        QTest::newRow("reported") << true << false << SheetBlock::awaitingVerification
                                  << PageBlock::awaitingVerification;
        QTest::newRow("reported and confirmed")
            << true << true << SheetBlock::confirmed << PageBlock::confirmed;
        // Not made by the app's own writers: the two views read it differently.
        QTest::newRow("confirmed without a report")
            << false << true << SheetBlock::confirmed << PageBlock::report;
    }
    void blocks() {
        QFETCH(bool, paid);
        QFETCH(bool, confirmed);
        QFETCH(SheetBlock, sheet);
        QFETCH(PageBlock, page);
        // The paid and confirmed flags go to the fixture as its last two arguments; the due moment
        // does not affect the blocks.
        const SchoolFee f = fee(u"f"_s, u"c"_s, QDateTime(QDate(2025, 3, 10), QTime(0, 0)), paid, confirmed);
        QCOMPARE(parentFees::sheetBlock(f), sheet);
        QCOMPARE(parentFees::pageBlock(f), page);
    }

    // A fee is overdue only when its due moment is strictly before now and the paid flag is false;
    // the confirmed flag plays no part.
    void overdue_data() {
        QTest::addColumn<QDateTime>("due");
        QTest::addColumn<bool>("paid");
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<bool>("overdue");
        const QDateTime now(QDate(2025, 3, 10), QTime(14, 30));
        // A due moment equal to now is not overdue, while one millisecond earlier is.
        QTest::newRow("due at this very moment") << now << false << false << false;
        QTest::newRow("due a millisecond ago") << now.addMSecs(-1) << false << false << true;
        QTest::newRow("due earlier today") << QDateTime(now.date(), QTime(9, 0)) << false << false << true;
        QTest::newRow("due later today") << QDateTime(now.date(), QTime(18, 0)) << false << false << false;
        // A reported fee is never overdue, however far back it was due.
        QTest::newRow("reported, long past") << now.addDays(-40) << true << false << false;
        // Confirmed without the paid flag is still overdue, since only the paid flag stops it.
        QTest::newRow("confirmed without a report, past") << now.addDays(-1) << false << true << true;
    }
    void overdue() {
        QFETCH(QDateTime, due);
        QFETCH(bool, paid);
        QFETCH(bool, confirmed);
        QFETCH(bool, overdue);
        const SchoolFee f = fee(u"f"_s, u"c"_s, due, paid, confirmed);
        QCOMPARE(parentFees::isOverdue(f, QDateTime(QDate(2025, 3, 10), QTime(14, 30))), overdue);
    }

    // The sheet keeps one child's fees, the page those of all the family's children; both latest due first,
    // equal moments in the list's order.
    void listedFees() {
        const QDateTime march(QDate(2025, 3, 1), QTime(0, 0));
        // The list is not in due order, and it mixes three children, so both filtering and sorting
        // are checked.
        const QList<SchoolFee> fees{
            fee(u"anna_mar"_s, u"anna"_s, march), fee(u"carlo_may"_s, u"carlo"_s, march.addMonths(2)),
            fee(u"anna_apr"_s, u"anna"_s, march.addMonths(1)), fee(u"bruno_mar"_s, u"bruno"_s, march),
            fee(u"anna_feb"_s, u"anna"_s, march.addMonths(-1))};
        QStringList ids;
        for (const SchoolFee& f : parentFees::feesOfChild(fees, u"anna"_s))
            ids.append(f.id);
        // Only the tested child's fees are kept, latest due first.
        QCOMPARE(ids, (QStringList{u"anna_apr"_s, u"anna_mar"_s, u"anna_feb"_s}));
        ids.clear();
        // The children are passed in reverse order, which does not matter, because the result is
        // sorted by due moment across all children.
        for (const SchoolFee& f :
             parentFees::feesOfChildren(fees, {payingChild(u"bruno"_s), payingChild(u"anna"_s)}))
            ids.append(f.id);
        // anna_mar comes before bruno_mar because they are due at the same moment and anna_mar is
        // earlier in the input.
        QCOMPARE(ids, (QStringList{u"anna_apr"_s, u"anna_mar"_s, u"bruno_mar"_s, u"anna_feb"_s}));
        // An empty children list selects no fees.
        QVERIFY(parentFees::feesOfChildren(fees, {}).isEmpty());
    }
};

PIMBROOK_TEST_CLASS(ParentFeeRulesTest)
#include "test_parent_fee_rules.moc"
