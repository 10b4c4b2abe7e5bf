/*
 * Turns a list of integer ratings into a count and an average kept in tenths, then writes that
 * average as text and as a row of five stars. All rounding goes through floorDiv on whole numbers,
 * so negative values round the same way as positive ones. summarize fills averageTenths, which
 * averageText and stars then read.
 */
#include "services/rules/feedback_summary.h"

#include <QtGlobal>

using namespace Qt::StringLiterals;

namespace feedback {

namespace {

// Division rounding towards minus infinity (a negative stored rating must not round towards zero).
qint64 floorDiv(qint64 numerator, qint64 denominator) {
    const qint64 quotient = numerator / denominator;
    // C++ division truncates towards zero, so one is taken off when there is a remainder and the
    // signs differ: -7 / 2 gives -3, floored to -4.
    return (numerator % denominator != 0 && (numerator < 0) != (denominator < 0)) ? quotient - 1 : quotient;
}

} // namespace

QString FeedbackSummary::averageText() const {
    const int magnitude = qAbs(averageTenths);
    return (averageTenths < 0 ? u"-"_s : QString()) + QString::number(magnitude / 10) + u'.' +
           QString::number(magnitude % 10);
}

std::array<Star, 5> FeedbackSummary::stars() const {
    // With averageTenths 45, whole is 4 and the remainder 5 gives a half: four full stars and one
    // half.
    const int whole = int(floorDiv(averageTenths, 10));
    const bool half = averageTenths - whole * 10 >= 5;
    std::array<Star, 5> row{};
    for (int i = 0; i < 5; ++i)
        row[i] = i < whole ? Star::full : (i == whole && half ? Star::half : Star::empty);
    return row;
}

FeedbackSummary summarize(const QList<int>& ratings) {
    FeedbackSummary summary;
    summary.count = int(ratings.size());
    if (ratings.isEmpty()) return summary;
    qint64 sum = 0;
    for (int rating : ratings)
        sum += rating;
    // round(10 · sum / n) with halves up = floor((20 · sum + n) / (2 · n)).
    const qint64 n = ratings.size();
    // With ratings 2 and 3, sum is 5 and n is 2: floor((100 + 2) / 4) = 25, shown as "2.5".
    summary.averageTenths = int(floorDiv(20 * sum + n, 2 * n));
    return summary;
}

std::array<Star, 5> ratingStars(int rating) {
    std::array<Star, 5> row{};
    for (int i = 0; i < 5; ++i)
        row[i] = i < rating ? Star::full : Star::empty;
    return row;
}

} // namespace feedback
