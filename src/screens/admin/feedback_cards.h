#pragma once

// The cards of the feedback view: the summary (average, its five stars, the count) and one rating (its
// author and role, stars, comment and time).

#include "models/school_feedback.h"
#include "services/rules/feedback_summary.h"

#include <QColor>
#include <QString>
#include <array>

class PremiumCard;
class QWidget;

// Five star glyphs in a row: full and half in amber, empty ones in `emptyColour`. Named "N stelle su 5"
// for assistive technology.
QWidget* starRow(const std::array<feedback::Star, 5>& stars, int size, const QColor& emptyColour,
                 const QString& accessibleName, QWidget* parent = nullptr);

// `period`, when given, says which ratings the figures count ("Anno scolastico 2025/2026").
PremiumCard* feedbackSummaryCard(const feedback::FeedbackSummary& summary, const QString& period = {},
                                 QWidget* parent = nullptr);
PremiumCard* feedbackRatingCard(const SchoolFeedback& rating, QWidget* parent = nullptr);
