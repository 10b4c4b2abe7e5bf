/*
 * Runs the sheet that assigns register children to one class. An AsyncBody loads the children, and
 * buildList shows those assignable to the class with a checkbox per row. Every tick or untick
 * edits m_selected. The first list seen preselects the pupils already in the class. save turns the
 * current children and m_selected into class writes, sends each separately, reloads the children,
 * reports the first failure and closes with true.
 */
#include "screens/educator/assign_students_dialog.h"

#include "services/providers/people_providers.h"
#include "services/providers/providers.h"
#include "services/rules/class_assignment.h"
#include "state/provider_container.h"
#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "widgets/async_body.h"
#include "widgets/error_handler.h"
#include "widgets/list_tile.h"
#include "widgets/progress_button.h"
#include "widgets/scrolling_column.h"
#include "widgets/searchable_list.h"
#include "widgets/sheet_scaffold.h"
#include "widgets/themed_label.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <exception>

using namespace Qt::StringLiterals;

namespace {

QWidget* childRow(const ChildProfile& child, bool inClass, bool ticked, QWidget* parent,
                  std::function<void(bool)> toggled) {
    // The subtitle tells "Già in classe" from "Nuovo" by whether the child's class is this one.
    auto* row = new ListTile(child.childInfo.fullName(), {inClass ? u"Già in classe"_s : u"Nuovo"_s}, parent);
    row->setFlat(true);
    auto* box = new QCheckBox;
    box->setObjectName(u"childCheckBox"_s);
    box->setAccessibleName(child.childInfo.fullName());
    box->setChecked(ticked);
    // The row is the connection's context, so the toggle handler goes away with its row.
    QObject::connect(box, &QCheckBox::toggled, row, std::move(toggled));
    row->setLeading(box);
    row->titleLabel()->setBuddy(box);
    // The row has exactly one subtitle, the status text passed above, and it is named for lookup.
    row->subtitleLabels().constFirst()->setObjectName(u"childStatusLabel"_s);
    return row;
}

QLabel* nothingListed() {
    return centredNote(u"Nessun alunno nel registro."_s, u"noChildrenLabel"_s);
}

} // namespace

AssignStudentsDialog::AssignStudentsDialog(const ScreenContext& context, const SchoolClass& schoolClass,
                                           QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_class(schoolClass) {
    setObjectName(u"AssignStudentsDialog"_s);
    SheetScaffold scaffold(
        this, u"Assegna a "_s + schoolClass.name,
        u"Seleziona i bambini dal registro per assegnarli a questa classe. Togli la spunta per rimuoverli."_s,
        {.titleStyle = TextStyle::titleLarge, .spacing = 12});
    QVBoxLayout* column = scaffold.column();

    // keepContentOnError keeps the current rows on screen when a reload fails.
    m_body = new AsyncBody(
        context, supabaseChildrenProvider,
        [this](const QList<ChildProfile>& children, QWidget* shown) { return buildList(children, shown); },
        {.empty = [] { return nothingListed(); }, .keepContentOnError = true}, this);
    column->addWidget(m_body, 1);

    m_save = new ProgressButton(u"Salva Assegnazioni"_s, this);
    m_save->setObjectName(u"saveAssignmentsButton"_s);
    m_save->setMinimumHeight(54);
    Style::button(m_save, ButtonVariant::primary, {.colour = schoolClass.color});
    m_save->setDefault(true);
    m_save->setAction([this] { return save(); });
    column->addWidget(m_save);
}

QWidget* AssignStudentsDialog::buildList(const QList<ChildProfile>& children, QWidget* shown) {
    // The ticks start from the first list the sheet sees (a sheet opened while the list was still loading
    // would otherwise offer the pupils unticked, and a save would take them out of the class).
    if (!m_preselected) {
        // Preselection happens once; later reloads keep the ticks the user has changed.
        m_selected = assignment::pupilIds(children, m_class.id);
        m_preselected = true;
    }
    const QList<ChildProfile> listed = assignment::assignableChildren(children, m_class.id);
    // A register with no assignable child shows the same note as an empty one.
    if (listed.isEmpty()) return nothingListed();
    // A reload keeps the rows of the children listed before: the ticks, the scroll position and the focus
    // stay.
    if (keepList(m_list, shown, listed)) return shown;
    m_list = new SearchableList<ChildProfile>(
        {.id = [](const ChildProfile& child) { return child.id; },
         .makeRow =
             [this](const ChildProfile& child) {
                 const QString id = child.id;
                 // A row made later, e.g. after a search, takes its tick from m_selected, so
                 // earlier ticks show again.
                 return childRow(child, child.assignedClassId == m_class.id, m_selected.contains(id), nullptr,
                                 [this, id](bool ticked) {
                                     if (ticked)
                                         m_selected.insert(id);
                                     else
                                         m_selected.remove(id);
                                 });
             }});
    m_list->setItems(listed);
    return scrollingColumn(m_list, 0);
}

QCoro::Task<> AssignStudentsDialog::save() {
    QPointer<AssignStudentsDialog> self(this);
    state::ProviderContainer& container = m_context.container();
    // The save reads the provider's current value; with no loaded value it works from an empty
    // list.
    const auto children = container.read(supabaseChildrenProvider);
    const QList<ChildProfile> listed = assignment::assignableChildren(
        children.hasValue() ? children.value() : QList<ChildProfile>{}, m_class.id);
    const QList<assignment::ClassWrite> writes = assignment::classWrites(listed, m_selected, m_class.id);
    // The window is captured before any await, so the error can still find it after the sheet
    // closes.
    const QPointer<QWidget> window = this->window();

    std::exception_ptr failure;
    if (!writes.isEmpty()) {
        const SupabaseDataService data = container.read(supabaseDataServiceProvider);
        // Each write is its own request: one refused child does not keep the others from being written.
        for (const assignment::ClassWrite& write : writes) {
            try {
                co_await data.updateChildClass(write.childId, write.classId);
            } catch (...) {
                // Only the first failure is kept and shown; later failures are swallowed while
                // their writes are still attempted.
                if (!failure) failure = std::current_exception();
            }
        }
        // The children reload only when some write was attempted, failed or not.
        container.invalidate(supabaseChildrenProvider);
    }
    if (failure && window) ErrorHandler::showError(window, failure, u"Errore durante il salvataggio: "_s);
    if (self) ModalOverlay::closeWith(self, true);
}
