/*
 * Builds a single-choice chip group with one chip per rating, values 0 to 3. Each chip gets its
 * emoji, the label from diaryEntry::mealRatingLabel and the given chosen colour. Each chip's
 * spoken name is the subject, ": " and the chip's text, so groups repeated per phase or child stay
 * distinct.
 */
#include "screens/educator/meal_rating_chips.h"

#include "services/rules/diary_entry_formats.h"
#include "widgets/chip_group.h"

#include <array>

using namespace Qt::StringLiterals;

namespace {

struct Choice {
    int value;
    QString emoji;
};

// The array order is the chip order, and each value is what the group's selectedValue gives back
// for that chip.
const std::array<Choice, 4> choices{{{0, u"🚫"_s}, {1, u"🤏"_s}, {2, u"👍"_s}, {3, u"🙌"_s}}};

} // namespace

ChipGroup* mealRatingChips(const QString& subject, const QString& objectName, const QColor& chosen,
                           QWidget* parent) {
    auto* group = new ChipGroup(ChipGroup::Mode::Choice, parent);
    group->setObjectName(objectName);
    group->setAccessibleName(subject);
    for (const Choice& choice : choices) {
        Chip* chip = group->addChip(diaryEntry::mealRatingLabel(choice.value), choice.value,
                                    IconData::emoji(choice.emoji), chosen);
        chip->setAccessibleName(subject + u": "_s + chip->text());
    }
    return group;
}
