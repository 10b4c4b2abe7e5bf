/*
 * Shows the children that can be added to one class, each row with a checkbox, and moves the
 * ticked ones into that class. The candidate list is built once, from the children and classes the
 * container holds when the sheet opens. toggle() keeps the ticked ids and the button label in
 * step. add() writes each child's class in turn, reloads the children, then closes the sheet with
 * the count.
 */
#include "screens/admin/add_pupils_sheet.h"

#include "services/data/supabase_data_service.h"
#include "services/providers/people_providers.h"
#include "services/providers/providers.h"
#include "services/rules/class_pupils.h"
#include "state/provider_container.h"
#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "widgets/error_handler.h"
#include "widgets/initial_avatar.h"
#include "widgets/list_tile.h"
#include "widgets/progress_button.h"
#include "widgets/scrolling_column.h"
#include "widgets/searchable_list.h"
#include "widgets/sheet_scaffold.h"
#include "widgets/snackbar.h"
#include "widgets/themed_label.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A provider that has not loaded, or has failed, yields an empty list. With no children loaded,
// the sheet shows the "nobody to add" note.
template <typename T> QList<T> loaded(const state::AsyncValue<QList<T>>& value) {
    return value.hasValue() ? value.value() : QList<T>{};
}

// Also falls back to "Senza Classe" when the child's class id matches no loaded class.
QString currentClassName(const ChildProfile& child, const QList<SchoolClass>& classes) {
    if (child.assignedClassId)
        for (const SchoolClass& schoolClass : classes)
            if (schoolClass.id == *child.assignedClassId) return schoolClass.name;
    return u"Senza Classe"_s;
}

QString addLabel(qsizetype count) {
    return u"Aggiungi "_s + QString::number(count) + u" Selezionati"_s;
}

} // namespace

AddPupilsSheet::AddPupilsSheet(const ScreenContext& context, const SchoolClass& schoolClass, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_class(schoolClass) {
    setObjectName(u"AddPupilsSheet"_s);
    SheetScaffold scaffold(this, u"Aggiungi Bambini"_s, QString(), {.spacing = 12});
    QVBoxLayout* column = scaffold.column();

    state::ProviderContainer& container = context.container();
    const QList<ChildProfile> candidates =
        pupils::addCandidates(loaded(container.read(supabaseChildrenProvider)), schoolClass.id);
    const QList<SchoolClass> classes = loaded(container.read(supabaseClassesProvider));

    if (candidates.isEmpty()) {
        QLabel* none = centredNote(u"Nessun bambino disponibile da aggiungere."_s, u"noCandidatesLabel"_s);
        column->addWidget(none, 1);
    } else {
        // Each row shows the child's current class and ties a checkbox to toggle() by the child's
        // id.
        const auto candidateRow = [this, classes, colour = schoolClass.color](const ChildProfile& child) {
            const QString name = pupils::pupilName(child.childInfo);
            auto* row = new ListTile(name, {u"Attuale: "_s + currentClassName(child, classes)});
            row->setObjectName(u"candidateRow"_s);
            row->setFlat(true);
            row->setLeading(new InitialAvatar(pupils::pupilInitial(child.childInfo), colour, 40, 0.2));
            row->subtitleLabels().constFirst()->setObjectName(u"currentClassLabel"_s);
            auto* box = new QCheckBox;
            box->setObjectName(u"candidateCheckBox"_s);
            box->setAccessibleName(name);
            row->setTrailing(box);
            row->titleLabel()->setBuddy(box);
            const QString id = child.id;
            connect(box, &QCheckBox::toggled, this, [this, id](bool ticked) { toggle(id, ticked); });
            row->setClickable(true);
            // A click anywhere on the row flips the checkbox, which then reaches toggle().
            connect(row, &PremiumCard::clicked, box, &QCheckBox::toggle);
            return row;
        };
        auto* list = new SearchableList<ChildProfile>(
            {.id = [](const ChildProfile& child) { return child.id; }, .makeRow = candidateRow});
        list->setItems(candidates);
        column->addWidget(scrollingColumn(list, 0), 1);
    }

    // The button stays disabled until something is ticked.
    m_add = new ProgressButton(addLabel(0), this);
    m_add->setObjectName(u"addPupilsButton"_s);
    m_add->setMinimumHeight(52);
    m_add->setEnabled(false);
    m_add->setDefault(true);
    Style::button(m_add, ButtonVariant::primary, {.colour = schoolClass.color});
    m_add->setAction([this] { return add(); });
    column->addWidget(m_add);
}

// Removing before appending leaves at most one entry per child. Example: ticking, unticking and
// ticking again gives one entry, and the label reads "Aggiungi 1 Selezionati".
void AddPupilsSheet::toggle(const QString& childId, bool ticked) {
    m_selected.removeAll(childId);
    if (ticked) m_selected.append(childId);
    m_add->setText(addLabel(m_selected.size()));
    m_add->setEnabled(!m_selected.isEmpty());
}

// The writes run one at a time in tick order, and the first refusal stops the rest.
QCoro::Task<> AddPupilsSheet::add() {
    if (m_selected.isEmpty()) co_return;
    QPointer<AddPupilsSheet> self(this);
    state::ProviderContainer& container = m_context.container();
    const SupabaseDataService data = container.read(supabaseDataServiceProvider);
    const QStringList selected = m_selected;
    const QString classId = m_class.id;
    // The window is taken before the writes, so the snackbar has a parent even as the sheet
    // closes.
    const QPointer<QWidget> window = this->window();
    try {
        for (const QString& childId : selected)
            co_await data.updateChildClass(childId, classId);
    } catch (const std::exception& error) {
        // The children written before the refusal keep their class: the pages reload to show them.
        container.invalidate(supabaseChildrenProvider);
        if (self) ErrorHandler::showError(this, error);
        co_return;
    }
    container.invalidate(supabaseChildrenProvider);
    if (!self) co_return;
    Snackbar::show(window, QString::number(selected.size()) + u" bambini aggiunti!"_s);
    // The sheet's result is the number of children moved.
    ModalOverlay::closeWith(this, int(selected.size()));
}
