#pragma once

// What the feedback view shows above the ratings: how many there are, their average written with one
// decimal (an exact half rounds up: 2.25 → "2.3"), and the five stars drawn from that average. Computed in
// whole numbers, so no binary fraction tips a half the wrong way.

#include <QList>
#include <QString>
#include <array>

namespace feedback {

enum class Star { empty, half, full };

struct FeedbackSummary {
    int count = 0;
    int averageTenths = 0; // the average in tenths, rounded half up; 0 without ratings
    bool operator==(const FeedbackSummary&) const = default;

    // "4.5", "5.0"; "0.0" without ratings.
    QString averageText() const;
    // Position i is full below the average's whole part, half at it when the tenths are 5 or more.
    std::array<Star, 5> stars() const;
};

FeedbackSummary summarize(const QList<int>& ratings);

// The five stars of one rating: full below `rating`, empty from it on.
std::array<Star, 5> ratingStars(int rating);

} // namespace feedback
