// The fee board's rules: the amount's plain text the search reads, the month's line with its percentage
// rounded half up, and the month titles.

#include "services/rules/fee_board.h"
#include "test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;

class FeeBoardTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void plainAmountText_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        // Each row pins the exact text: whole amounts keep one trailing decimal, cents keep both
        // digits, and a million is written out in full rather than in exponent form.
        QTest::newRow("whole") << 270.0 << u"270.0"_s;
        QTest::newRow("one decimal") << 270.5 << u"270.5"_s;
        QTest::newRow("below one") << 0.1 << u"0.1"_s;
        QTest::newRow("large, no exponent") << 1000000.0 << u"1000000.0"_s;
        QTest::newRow("cents") << 85.25 << u"85.25"_s;
    }
    void plainAmountText() {
        QFETCH(double, amount);
        QFETCH(QString, text);
        QCOMPARE(feeBoard::plainAmountText(amount), text);
    }

    void monthLine_data() {
        QTest::addColumn<int>("paid");
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("line");
        // The percentage is paid over total, rounded half up: 2 of 3 is 66.67 and shows 67, 1 of 8
        // is exactly 12.5 and shows 13, and 1 of 3 is 33.33 and shows 33.
        QTest::newRow("two of three") << 2 << 3 << u"2 su 3 rette pagate  •  67%"_s;
        QTest::newRow("one of eight: half up") << 1 << 8 << u"1 su 8 rette pagate  •  13%"_s;
        QTest::newRow("one of three: down") << 1 << 3 << u"1 su 3 rette pagate  •  33%"_s;
        QTest::newRow("none paid") << 0 << 5 << u"0 su 5 rette pagate  •  0%"_s;
        QTest::newRow("all paid") << 4 << 4 << u"4 su 4 rette pagate  •  100%"_s;
        // With no fees at all, the line is a fixed message rather than a percentage.
        QTest::newRow("no fee") << 0 << 0 << u"Nessuna retta registrata per questo mese"_s;
    }
    void monthLine() {
        QFETCH(int, paid);
        QFETCH(int, total);
        QFETCH(QString, line);
        // Builds `total` default fees and sets isConfirmedByAdmin on the first `paid` of them, so
        // figuresOf is expected to count admin-confirmed fees as paid and the rest as still to
        // pay.
        QList<SchoolFee> fees(total);
        for (int i = 0; i < paid; ++i)
            fees[i].isConfirmedByAdmin = true;
        const feeBoard::MonthFigures figures = feeBoard::figuresOf(fees);
        QCOMPARE(figures.line(), line);
        QCOMPARE(figures.toPay(), total - paid);
        // The expected progress is the paid share, from 0 to 1; the ternary keeps the expectation
        // itself from dividing by zero when there are no fees.
        QCOMPARE(figures.progress(), total == 0 ? 0.0 : double(paid) / total);
    }

    void monthTitles() {
        QCOMPARE(feeBoard::monthTitle(QDate(2024, 12, 1)), u"Dicembre 2024"_s);
        // Stepping back one month from the month of 31 January 2025 must reach December 2024, and
        // adding one month to December 2025 must reach January 2026, so the year follows the
        // month.
        QCOMPARE(feeBoard::monthTitle(feeBoard::monthOf(QDate(2025, 1, 31)).addMonths(-1)),
                 u"Dicembre 2024"_s);
        QCOMPARE(feeBoard::monthTitle(QDate(2025, 12, 1).addMonths(1)), u"Gennaio 2026"_s);
    }
};

PIMBROOK_TEST_CLASS(FeeBoardTest)
#include "test_fee_board.moc"
