#pragma once

// The four "how much did they eat" choice chips (🚫 🤏 👍 🙌 with their labels, values 0-3) of the
// meal sheets. The labels repeat for every phase or child: `subject` (the phase, the child's name) names the
// group and leads each chip's spoken name.

#include <QColor>
#include <QString>

class ChipGroup;
class QWidget;

ChipGroup* mealRatingChips(const QString& subject, const QString& objectName, const QColor& chosen,
                           QWidget* parent);
