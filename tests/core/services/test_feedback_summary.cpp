// The feedback view's summary: the count, the average with one decimal (exact halves up) and its stars.

#include "services/rules/feedback_summary.h"
#include "test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// "F" full, "H" half, "-" empty.
QString drawn(const std::array<feedback::Star, 5>& stars) {
    // Turns the five stars into a string of letters, so each row can state its whole expectation
    // as one short text.
    QString text;
    for (feedback::Star star : stars)
        text += star == feedback::Star::full ? u'F' : (star == feedback::Star::half ? u'H' : u'-');
    return text;
}

} // namespace

class FeedbackSummaryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void averageCountAndStars_data() {
        QTest::addColumn<QList<int>>("ratings");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("average");
        QTest::addColumn<QString>("stars");
        QTest::newRow("5 and 4: a half star") << QList<int>{5, 4} << 2 << u"4.5"_s << u"FFFFH"_s;
        // 2.25 and 4.75 are exact halves of a tenth: floating point would write 2.2 for the first.
        QTest::newRow("2, 2, 2, 3: 2.25 rounds up") << QList<int>{2, 2, 2, 3} << 4 << u"2.3"_s << u"FF---"_s;
        QTest::newRow("4, 5, 5, 5: 4.75 rounds up") << QList<int>{4, 5, 5, 5} << 4 << u"4.8"_s << u"FFFFH"_s;
        QTest::newRow("all fives") << QList<int>{5, 5, 5} << 3 << u"5.0"_s << u"FFFFF"_s;
        QTest::newRow("one rating of 1") << QList<int>{1} << 1 << u"1.0"_s << u"F----"_s;
        QTest::newRow("a third below the half") << QList<int>{1, 1, 2} << 3 << u"1.3"_s << u"F----"_s;
        QTest::newRow("two thirds above the half") << QList<int>{1, 2, 2} << 3 << u"1.7"_s << u"FH---"_s;
        // Eleven ones and nine twos give 29 over 20, exactly 1.45, which rounds to 1.5 and so
        // earns the half star.
        QTest::newRow("1.45 rounds to 1.5 and earns the half")
            << (QList<int>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2}) << 20 << u"1.5"_s
            << u"FH---"_s;
        // Twelve ones and nine twos give 30 over 21, about 1.43, which shows as 1.4 with no half
        // star.
        QTest::newRow("just under an exact half stays down")
            << (QList<int>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2}) << 21 << u"1.4"_s
            << u"F----"_s;
        // With no ratings, the count is 0 and the average reads 0.0 with no stars drawn.
        QTest::newRow("no ratings") << QList<int>{} << 0 << u"0.0"_s << u"-----"_s;
    }
    void averageCountAndStars() {
        QFETCH(QList<int>, ratings);
        QFETCH(int, count);
        QFETCH(QString, average);
        QFETCH(QString, stars);
        const feedback::FeedbackSummary summary = feedback::summarize(ratings);
        QCOMPARE(summary.count, count);
        QCOMPARE(summary.averageText(), average);
        QCOMPARE(drawn(summary.stars()), stars);
    }

    void ratingStars_data() {
        QTest::addColumn<int>("rating");
        QTest::addColumn<QString>("stars");
        QTest::newRow("1") << 1 << u"F----"_s;
        QTest::newRow("4") << 4 << u"FFFF-"_s;
        QTest::newRow("5") << 5 << u"FFFFF"_s;
        // A single rating draws whole stars only, one per point, so a rating of 0 draws none.
        QTest::newRow("0") << 0 << u"-----"_s;
    }
    void ratingStars() {
        QFETCH(int, rating);
        QFETCH(QString, stars);
        QCOMPARE(drawn(feedback::ratingStars(rating)), stars);
    }
};

PIMBROOK_TEST_CLASS(FeedbackSummaryTest)
#include "test_feedback_summary.moc"
