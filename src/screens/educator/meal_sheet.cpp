#include "screens/educator/meal_sheet.h"

#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "widgets/app_ui.h"
#include "widgets/chip_group.h"
#include "widgets/scrolling_column.h"
#include "widgets/themed_label.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <array>

using namespace Qt::StringLiterals;

namespace {

struct Choice {
    int value;
    QString emoji;
};

const std::array<Choice, 4> choices{{{0, u"🚫"_s}, {1, u"🤏"_s}, {2, u"👍"_s}, {3, u"🙌"_s}}};

} // namespace

MealSheet::MealSheet(QWidget* parent)
    : QWidget(parent) {
    setObjectName(u"MealSheet"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 12);
    column->setSpacing(8);
    auto* title =
        themedLabel(u"Pappa 🍲"_s, AppTheme::font(TextStyle::headlineLarge), AppTheme::textDark, content);
    title->setObjectName(u"sheetTitleLabel"_s);
    column->addWidget(title);
    column->addWidget(themedLabel(u"Segna le fasi del pasto"_s, AppTheme::font(TextStyle::body),
                                  AppTheme::textGrey, content));
    const QColor chosen = AppTheme::color(Palette::orange500);
    for (const QString& phase : diary_entry::mealPhaseNames()) {
        column->addSpacing(10);
        auto* name = themedLabel(phase, AppTheme::font(TextStyle::bodyLarge, QFont::Bold), AppTheme::textDark,
                                 content);
        name->setObjectName(u"mealPhaseLabel"_s);
        column->addWidget(name);
        auto* group = new ChipGroup(ChipGroup::Mode::Choice, content);
        group->setObjectName(u"mealPhaseChoices"_s);
        group->setAccessibleName(phase);
        for (const Choice& choice : choices) {
            Chip* chip = group->addChip(diary_entry::mealRatingLabel(choice.value), choice.value,
                                        IconData::emoji(choice.emoji), chosen);
            // The four labels repeat for every phase: the phase tells them apart for a screen reader.
            chip->setAccessibleName(phase + u": "_s + chip->text());
        }
        column->addWidget(group);
        m_groups.append(group);
    }
    column->addStretch(1);
    outer->addWidget(scrollingColumn(content, 0), 1);

    auto* footer = new QVBoxLayout;
    footer->setContentsMargins(24, 8, 24, 24);
    auto* save = new QPushButton(u"SALVA"_s, this);
    save->setObjectName(u"mealSaveButton"_s);
    save->setAccessibleName(save->text());
    Style::button(save, ButtonVariant::primary, {.colour = chosen});
    connect(save, &QPushButton::clicked, this,
            [this] { ModalOverlay::closeWith(this, QVariant::fromValue(phases())); });
    footer->addWidget(save);
    outer->addLayout(footer);
}

QCoro::Task<std::optional<diary_entry::MealPhases>> MealSheet::open(QWidget* page) {
    AppUI::Builder build = [](ModalOverlay&) -> QWidget* { return new MealSheet; };
    AppUI::SheetOptions options;
    options.isScrollControlled = true;
    options.heightFactor = 0.8;
    auto sheet = AppUI::showModalBottomSheetFor<diary_entry::MealPhases>(page, std::move(build), options);
    co_return co_await std::move(sheet);
}

diary_entry::MealPhases MealSheet::phases() const {
    diary_entry::MealPhases chosen;
    for (qsizetype i = 0; i < m_groups.size(); ++i) {
        const QVariant value = m_groups.at(i)->selectedValue();
        if (value.isValid()) chosen.insert(diary_entry::mealPhaseNames().at(i), value.toInt());
    }
    return chosen;
}

ChipGroup* MealSheet::choicesOf(const QString& phase) const {
    const qsizetype index = diary_entry::mealPhaseNames().indexOf(phase);
    return index < 0 ? nullptr : m_groups.at(index);
}
