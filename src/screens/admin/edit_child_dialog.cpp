/*
 * Builds the administrator's sheet for editing one child. The approved parents and the classes
 * load asynchronously: buildParents and buildClasses run when their providers deliver, and keep
 * the picked parent in m_parentId and the class choice in m_classChoice. The other inputs come
 * from childFieldTable through FormFields. save() validates, turns the child as opened plus the
 * edit into columns with childEdit::editedColumns, and runs the update through FormSave. FormSave
 * reports success, and the sheet then closes with true. m_opened is taken from the child when the
 * sheet opens and travels with every write.
 */
#include "screens/admin/edit_child_dialog.h"

#include "screens/admin/child_form_parts.h"
#include "screens/shared/parent_picker.h"
#include "services/data/guarded_write.h"
#include "services/data/supabase_data_service.h"
#include "services/providers/people_providers.h"
#include "services/providers/providers.h"
#include "state/provider_container.h"
#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "theme/material_icons.h"
#include "utils/run_detached.h"
#include "widgets/async_body.h"
#include "widgets/chip_group.h"
#include "widgets/form_fields.h"
#include "widgets/form_save.h"
#include "widgets/gone_row.h"
#include "widgets/progress_button.h"
#include "widgets/sheet_scaffold.h"
#include "widgets/snackbar.h"
#include "widgets/text_field.h"
#include "widgets/toggle_switch.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

using ChildTexts = EditChildDialog::Texts;

// Built once, on the first call, and shared by every dialog. Each key is how the dialog later
// reaches a widget (field, widget, control, onChange). Each member pointer ties an entry to a
// Texts member, so setValue and value map a whole Texts to and from the form.
const QList<FormField<ChildTexts>>& childFieldTable() {
    static const QList<FormField<ChildTexts>> table{
        {u"firstName"_s, u"Nome"_s, MaterialIcons::child_care, true, &ChildTexts::firstName,
         TextField::filled(u"Richiesto"_s)},
        {u"lastName"_s, u"Cognome"_s, 0, true, &ChildTexts::lastName, TextField::filled(u"Richiesto"_s)},
        {.key = u"notes"_s,
         .label = u"Allergie o Note Mediche (Opz.)"_s,
         .icon = MaterialIcons::medical_services,
         .member = &ChildTexts::notes,
         .look = {.kind = FieldKind::multiLine, .lines = 2}},
        {.key = u"birthDate"_s,
         .label = u"Data di Nascita"_s,
         .member = &ChildTexts::birthDate,
         .look = childForm::birthDateLook()},
        {.key = u"therapy"_s,
         .label = u"Necessita di maggiori attenzioni o terapie"_s,
         .member = &ChildTexts::requiresTherapy,
         .look = {.kind = FieldKind::toggle,
                  .note = u"Attiva per sbloccare la gestione appuntamenti speciali"_s,
                  .accent = AppTheme::color(Palette::green500)}},
    };
    return table;
}

} // namespace

// The order of the additions is the on-screen order: parents, names, birth date, notes, classes,
// therapy, and the save button in the footer.
EditChildDialog::EditChildDialog(const ScreenContext& context, const ChildProfile& child, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_child(child) {
    setObjectName(u"EditChildDialog"_s);
    SheetScaffold scaffold(this, u"Modifica Bambino"_s, QString(), {.spacing = 14, .scrolls = true});
    QWidget* body = scaffold.body();
    QVBoxLayout* column = scaffold.column();

    // Shows the parent picker once supabaseParentsProvider delivers. The empty callback covers an
    // empty list, and buildParents covers a list with no approved parent, so both show the same
    // red note.
    m_parents = new AsyncBody(
        context, supabaseParentsProvider,
        [this](const QList<AppUser>& parents, QWidget* shown) { return buildParents(parents, shown); },
        {.errorPrefix = u"Errore genitori: "_s,
         .empty =
             [] {
                 return childForm::note(u"Nessun genitore approvato trovato. Approva prima un genitore."_s,
                                        Palette::red500, u"noApprovedParentLabel"_s);
             }},
        body);
    column->addWidget(m_parents);

    // Taken from the child as it was opened, and copied into each save's write rather than read
    // again.
    m_opened = OpenedColumns(childEdit::openedColumns(child), childEdit::untouchedColumns(child));
    m_fields = std::make_unique<FormFields<ChildTexts>>(childFieldTable(), body);
    // Aggregate order must follow Texts: firstName, lastName, notes, birthDate, requiresTherapy.
    // The stored birth moment is cut to its date for the picker, and the notes pass through
    // childEdit::notesForField first.
    m_fields->setValue({child.childInfo.firstName, child.childInfo.lastName,
                        childEdit::notesForField(child.childInfo.allergiesAndNotes),
                        child.childInfo.dateOfBirth.date(), child.childInfo.requiresTherapy});
    // Only a picked date is written: the stored one keeps its time of day.
    m_fields->onChange(u"birthDate"_s, this, [this] { m_birthDatePicked = true; });
    // Equal stretch and top alignment keep the two name fields the same width, so a field that
    // grows taller does not pull the other down.
    auto* names = new QHBoxLayout;
    names->setSpacing(12);
    names->addWidget(field(u"firstName"_s), 1, Qt::AlignTop);
    names->addWidget(field(u"lastName"_s), 1, Qt::AlignTop);
    column->addLayout(names);

    column->addWidget(m_fields->widget(u"birthDate"_s));
    column->addWidget(m_fields->widget(u"notes"_s));

    // Adds the classes' async body; buildClasses makes the chips each time the classes arrive.
    m_classes = childForm::addClassChoice(
        column, body, context, [this](const QList<SchoolClass>& classes) { return buildClasses(classes); });

    column->addWidget(childForm::heading(u"Attenzioni Speciali / Terapie"_s, body));
    column->addWidget(m_fields->widget(u"therapy"_s));

    // runDetached lets the save coroutine keep running after the click handler returns.
    m_saving = new FormSave(this, context, {.success = u"Bambino aggiornato con successo!"_s});
    m_save = m_saving->saveButton(u"Salva Modifiche"_s, u"saveChildButton"_s,
                                  [this] { runDetached(this, save()); });
    scaffold.footer()->addWidget(m_save);
    m_saving->guard(m_fields->widgets());
    m_saving->guard({m_parents, m_classes});
}

EditChildDialog::~EditChildDialog() = default;

TextField* EditChildDialog::field(const QString& key) const {
    return m_fields->field(key);
}

QPlainTextEdit* EditChildDialog::notesEdit() const {
    return m_fields->control<QPlainTextEdit>(u"notes"_s);
}

QComboBox* EditChildDialog::parentPicker() const {
    // Null until buildParents has made a picker; the QPointer also turns null if that picker is
    // destroyed.
    return m_parentPicker ? m_parentPicker->comboBox() : nullptr;
}

QLabel* EditChildDialog::parentError() const {
    return m_parentPicker ? m_parentPicker->errorLabel() : nullptr;
}

ToggleSwitch* EditChildDialog::therapySwitch() const {
    return m_fields->control<ToggleSwitch>(u"therapy"_s);
}

QPushButton* EditChildDialog::changeDateButton() const {
    return m_fields->control<QPushButton>(u"birthDate"_s);
}

QLabel* EditChildDialog::birthDateLabel() const {
    // Looked up by object name inside the birth-date widget, so it is null when no such label
    // exists there.
    return m_fields->widget(u"birthDate"_s)->findChild<QLabel*>(u"birthDateLabel"_s);
}

// The second parameter is not used. Called again whenever the parents reload, so a choice already
// in m_parentId survives a rebuild.
QWidget* EditChildDialog::buildParents(const QList<AppUser>& parents, QWidget*) {
    QList<AppUser> approved;
    for (const AppUser& parent : parents)
        if (parent.isApproved) approved.append(parent);
    if (approved.isEmpty())
        return childForm::note(u"Nessun genitore approvato trovato. Approva prima un genitore."_s,
                               Palette::red500, u"noApprovedParentLabel"_s);
    // Until one is chosen, the child's own parent when it is among the approved ones.
    if (!m_parentId)
        for (const AppUser& parent : approved)
            if (parent.id == m_child.parentId) m_parentId = parent.id;

    // A child whose stored parent is not approved starts with no choice. save() then marks the
    // picker as missing instead of writing.
    auto* picker = new ParentPicker(
        {.label = u"Genitore Responsabile"_s, .missing = u"Seleziona un genitore"_s}, approved, m_parentId);
    // The only place a choice reaches m_parentId after the first preselection.
    connect(picker, &ParentPicker::chosen, this, [this](const QString& id) { m_parentId = id; });
    m_parentPicker = picker;
    return picker;
}

QWidget* EditChildDialog::buildClasses(const QList<SchoolClass>& classes) {
    ChipGroup* chips = childForm::classChips(classes);
    // m_classChoice decides, from the child's stored class, which chip to preselect; when it
    // yields nothing, no chip is selected.
    const std::optional<QString> shown = m_classChoice.shown(m_child.assignedClassId);
    if (shown) chips->setSelectedValue(*shown);
    // Connected after the first selection: only a tap makes the chips "touched".
    connect(chips, &ChipGroup::selectionChanged, this, [this, chips] {
        // An invalid value means no chip is selected, recorded as an empty selectedId that is
        // still marked touched.
        const QVariant value = chips->selectedValue();
        m_classChoice.touched = true;
        m_classChoice.selectedId = value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt;
    });
    m_classChips = chips;
    return chips;
}

QCoro::Task<> EditChildDialog::save() {
    // A second press while a write runs does nothing.
    if (m_saving->isSaving()) co_return;
    // Detects the dialog being destroyed while the write is awaited.
    QPointer<EditChildDialog> self(this);
    // Fields and parent are checked in the same press, so every error shows at once.
    bool valid = m_fields->validate();
    if (m_parentPicker && !m_parentId) {
        m_parentPicker->showMissing();
        valid = false;
    }
    if (!valid) co_return;
    // Reached with no picker at all, when no approved parent is offered or the parents have not
    // loaded. There is nothing to mark, so a snackbar says it.
    if (!m_parentId) {
        Snackbar::show(this, u"Seleziona il genitore"_s);
        co_return;
    }
    const ChildTexts texts = m_fields->value();
    childEdit::Edit edit{.parentId = *m_parentId,
                         .firstName = texts.firstName,
                         .lastName = texts.lastName,
                         .pickedBirthDate = m_birthDatePicked ? std::optional(texts.birthDate) : std::nullopt,
                         .notes = texts.notes,
                         .requiresTherapy = texts.requiresTherapy,
                         .classChoice = m_classChoice};
    // The columns to write, worked out from the child as opened and this edit.
    const QJsonObject columns = childEdit::editedColumns(m_child, edit);
    // Copied into locals so the write lambda carries no pointer to the dialog, which may be closed
    // before the write ends.
    const QString childId = m_child.id;
    state::ProviderContainer& container = m_context.container();
    const SupabaseDataService data = container.read(supabaseDataServiceProvider);
    const OpenedColumns opened = m_opened;
    // A child deleted meanwhile cannot be saved again: said once, the editor closes and the notes typed
    // are kept on the clipboard.
    const GoneRow gone(u"Il bambino è stato eliminato nel frattempo da qualcun altro: la scheda si chiude"_s,
                       u"le note scritte sono state copiate negli appunti"_s, texts.notes.trimmed());
    // The update runs under reloadOnStale with a reload of the children, then under gone.guard for
    // the deleted case. After it succeeds, the children provider is invalidated so lists show the
    // new data.
    std::function<QCoro::Task<>()> write = [data, childId, columns, opened, gone,
                                            &container]() -> QCoro::Task<> {
        std::function<void()> reload = [&container] { container.invalidate(supabaseChildrenProvider); };
        auto saving = reloadOnStale(data.updateChildColumns(childId, columns, opened), reload);
        co_await gone.guard(std::move(saving));
        reload();
    };
    // The awaited result is whether the write succeeded; FormSave shows the success message.
    auto running = m_saving->run(std::move(write));
    const bool saved = co_await std::move(running);
    if (!self) co_return;
    // A deleted child dismisses the sheet without a result; a successful write closes it with
    // true, the dialog's Result.
    if (gone.keepTyped()) ModalOverlay::dismiss(this);
    if (saved) ModalOverlay::closeWith(this, true);
}
