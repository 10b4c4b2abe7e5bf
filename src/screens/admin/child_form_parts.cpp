/*
 * Small builders shared by the child forms: heading and note labels in the theme's fonts, the
 * birth date field look, and the class choice section whose body loads the school's classes and
 * passes them to the caller's builder, which may use classChips.
 */
#include "screens/admin/child_form_parts.h"

#include "services/providers/people_providers.h"
#include "services/rules/child_edit.h"
#include "theme/app_theme.h"
#include "utils/clock.h"
#include "widgets/async_body.h"
#include "widgets/chip_group.h"
#include "widgets/form_fields.h"
#include "widgets/themed_label.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace childForm {

QLabel* heading(const QString& text, QWidget* parent) {
    return themedLabel(text, AppTheme::font(TextStyle::bodyLarge, QFont::Bold), AppTheme::textDark, parent);
}

QLabel* note(const QString& text, QRgb colour, const QString& name) {
    auto* label = wrappedLabel(text, AppTheme::font(TextStyle::body), colour);
    label->setObjectName(name);
    return label;
}

FieldLook birthDateLook() {
    // The range is a function, so today is read each time it is asked for rather than once when
    // the look is made.
    return {.kind = FieldKind::date, .dateLook = FieldLook::DateLook::row, .dateRange = [] {
                return std::pair{childEdit::firstBirthDate(), Clock::today()};
            }};
}

AsyncBody* addClassChoice(QVBoxLayout* column, QWidget* body, const ScreenContext& context,
                          std::function<QWidget*(const QList<SchoolClass>&)> build) {
    column->addWidget(heading(u"Assegna alla Classe (Opzionale)"_s, body));
    // Shows the classes through the caller's builder; a load error appears after "Errore classi: "
    // and an empty list shows "Nessuna classe creata.".
    auto* classes = new AsyncBody(
        context, supabaseClassesProvider,
        [build = std::move(build)](const QList<SchoolClass>& classes) { return build(classes); },
        {.errorPrefix = u"Errore classi: "_s,
         .empty = [] { return note(u"Nessuna classe creata."_s, AppTheme::textGrey, u"noClassesLabel"_s); }},
        body);
    column->addWidget(classes);
    return classes;
}

ChipGroup* classChips(const QList<SchoolClass>& classes) {
    auto* chips = new ChipGroup(ChipGroup::Mode::Choice);
    chips->setObjectName(u"classChips"_s);
    // Allowing no choice keeps the class optional, as the heading says.
    chips->setAllowEmpty(true);
    for (const SchoolClass& schoolClass : classes)
        chips->addChip(schoolClass.name, schoolClass.id, IconData::from(schoolClass.icon), schoolClass.color);
    return chips;
}

} // namespace childForm
