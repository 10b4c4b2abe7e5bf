/*
 * The class-wide diary page: it lists one class's pupils out of the school's children, lets the
 * educator tick some, and writes one kind of entry for all ticked children at once. The selection
 * lives in m_selected (ids, in click order) and m_rows (each id's tile and checkbox);
 * refreshSelection paints both, the select-all button and the footer. runAction chains the action
 * sheet, that action's own sheet and a save through runWrite, which runs the class_bulk write
 * under FormSave and handles its outcome. After each await it checks that the page still exists, a
 * value came back and no save is running. A successful save invalidates the affected lists and
 * clears the selection.
 */
#include "screens/educator/class_bulk_update_screen.h"

#include "screens/educator/bathroom_sheet.h"
#include "screens/educator/class_action_sheet.h"
#include "screens/educator/class_bulk_writes.h"
#include "screens/educator/class_locker_note_dialog.h"
#include "screens/educator/class_meal_sheet.h"
#include "screens/educator/class_nap_sheet.h"
#include "services/providers/attendance_providers.h"
#include "services/providers/diary_providers.h"
#include "services/providers/people_providers.h"
#include "services/rules/class_roster.h"
#include "services/rules/diary_entry_formats.h"
#include "state/provider_container.h"
#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "theme/material_icons.h"
#include "theme/surface_style.h"
#include "utils/clock.h"
#include "utils/run_detached.h"
#include "widgets/app_ui.h"
#include "widgets/async_body.h"
#include "widgets/box_layouts.h"
#include "widgets/form_save.h"
#include "widgets/list_tile.h"
#include "widgets/page_scaffold.h"
#include "widgets/scrolling_column.h"
#include "widgets/searchable_list.h"
#include "widgets/snackbar.h"
#include "widgets/themed_label.h"
#include "widgets/universal_icon.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Shown both when the children list is empty and when the class has no pupils.
QLabel* emptyClass() {
    return centredNote(u"Nessun alunno presente in questa sezione."_s, u"emptyClassLabel"_s,
                       TextStyle::bodyLarge);
}

// The first letter of the first name on a disc of the class colour.
QLabel* initialAvatar(const ChildProfile& child, const QColor& colour) {
    // A trimmed name is used, so " anna" gives "A"; an empty or blank name gives "?".
    const QString first = child.childInfo.firstName.trimmed();
    auto* avatar = new QLabel(first.isEmpty() ? u"?"_s : first.left(1).toUpper());
    avatar->setObjectName(u"childInitialLabel"_s);
    avatar->setFixedSize(44, 44);
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setFont(AppTheme::font(TextStyle::title, QFont::Bold));
    // A radius of 22 on a 44 by 44 label draws a full disc.
    Style::surface(avatar,
                   {.background = AppTheme::withOpacity(colour.rgba(), 0.1), .radius = 22, .text = colour});
    return avatar;
}

} // namespace

ClassBulkUpdateScreen::ClassBulkUpdateScreen(const ScreenContext& context, const SchoolClass& schoolClass,
                                             QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_class(schoolClass) {
    PageScaffold scaffold(this, u"Diario di Sezione"_s, context);
    m_bar = scaffold.bar();
    m_bar->setTint(schoolClass.color);
    m_save = new FormSave(this, context, {});
    // The flag is ignored: refreshSelection reads isSaving, which disables the action button
    // during a save and enables it again afterwards.
    m_save->setBusyLook([this](bool) { refreshSelection(); });

    m_body = new AsyncBody(
        context, supabaseChildrenProvider,
        [this](const QList<ChildProfile>& children, QWidget* shown) { return buildRoster(children, shown); },
        {.empty =
             [this] {
                 // With no children at all, every stored pupil, row and id is dropped, so no stale
                 // id can be written, and the footer hides.
                 m_pupils.clear();
                 m_rows.clear();
                 m_selected.clear();
                 refreshSelection();
                 return emptyClass();
             },
         .keepContentOnError = true},
        this);
    scaffold.setBody(m_body);

    // The bar at the bottom; Tab reaches it after the rows (see buildRoster).
    m_footer = new QWidget(this);
    m_footer->setObjectName(u"selectionFooter"_s);
    m_footer->setAttribute(Qt::WA_StyledBackground);
    Style::surface(m_footer, {.background = QColor(Qt::white)});
    auto* footer = rowLayout(m_footer, 12, {20, 12, 20, 16});
    m_count = themedLabel(QString(), AppTheme::font(TextStyle::title), AppTheme::textDark, m_footer);
    m_count->setObjectName(u"selectedCountLabel"_s);
    footer->addWidget(m_count, 1);
    m_action = new QPushButton(u"AZIONE RAPIDA"_s, m_footer);
    m_action->setObjectName(u"quickActionButton"_s);
    m_action->setIcon(UniversalIcon::toIcon(MaterialIcons::flash_on, QColor(Qt::white), 20));
    m_action->setCursor(Qt::PointingHandCursor);
    Style::button(m_action, ButtonVariant::primary, {.colour = schoolClass.color});
    // runDetached starts the coroutine without awaiting it; runAction does its own checks for an
    // empty selection and a running save.
    connect(m_action, &QPushButton::clicked, this, [this] { runDetached(this, runAction()); });
    footer->addWidget(m_action);
    scaffold.column()->addWidget(m_footer);
    // Calls made during the body's first render returned early at the footer check; this call
    // fills the footer for the first time.
    refreshSelection();
}

ClassBulkUpdateScreen::~ClassBulkUpdateScreen() = default;

void ClassBulkUpdateScreen::setSchoolClass(const SchoolClass& schoolClass) {
    m_class = schoolClass;
    m_bar->setTint(schoolClass.color);
    Style::button(m_action, ButtonVariant::primary, {.colour = schoolClass.color});
    // The rows are drawn in the class colour: built again from the list shown (the selection stays).
    m_body->rebuild();
}

// An unknown id gives a default Row, so the result is a null tile.
ListTile* ClassBulkUpdateScreen::rowOf(const QString& childId) const {
    return m_rows.value(childId).tile;
}

QWidget* ClassBulkUpdateScreen::buildRoster(const QList<ChildProfile>& children, QWidget* shown) {
    const QList<ChildProfile> pupils = roster::childrenOfClass(children, m_class.id);
    m_pupils = pupils;
    // A child who left the class is no longer written for.
    QStringList kept;
    // Keeps only ids still among the pupils, in their selection order. For example, selected [a,
    // b] with pupils [b, c] leaves [b].
    for (const QString& id : std::as_const(m_selected))
        for (const ChildProfile& child : pupils)
            if (child.id == id) kept.append(id);
    m_selected = kept;
    if (pupils.isEmpty()) {
        m_rows.clear();
        refreshSelection();
        return emptyClass();
    }
    // The minute's refresh mostly brings the same pupils: the rows stay, with the scroll position. The
    // rows are drawn in the class colour: another colour draws them again.
    if (m_class.color == m_rosterColour && keepList(m_list, shown, pupils)) {
        // Rows whose tile has been deleted read null and are erased; the remaining rows stay.
        for (auto row = m_rows.begin(); row != m_rows.end();)
            row = row->tile ? std::next(row) : m_rows.erase(row);
        m_heading->setText(pupilsHeading(pupils.size()));
        refreshSelection();
        putFooterAfterRows();
        return shown;
    }
    // Recorded for the colour comparison on the next build.
    m_rosterColour = m_class.color;
    m_rows.clear();

    auto* list = new QWidget;
    auto* rows = columnLayout(list, 0, {20, 20, 20, 20});
    auto* heading = new QHBoxLayout;
    m_heading = themedLabel(pupilsHeading(pupils.size()), AppTheme::font(TextStyle::headline),
                            AppTheme::textDark, list);
    m_heading->setObjectName(u"pupilsHeadingLabel"_s);
    heading->addWidget(m_heading, 1);
    m_selectAll = new QPushButton(list);
    m_selectAll->setObjectName(u"selectAllButton"_s);
    m_selectAll->setCursor(Qt::PointingHandCursor);
    Style::button(m_selectAll, ButtonVariant::text, {.colour = m_class.color});
    connect(m_selectAll, &QPushButton::clicked, this, &ClassBulkUpdateScreen::toggleSelectAll);
    heading->addWidget(m_selectAll);
    rows->addLayout(heading);
    rows->addSpacing(12);
    // The list creates its rows through pupilRow, which also registers each one in m_rows.
    m_list = new SearchableList<ChildProfile>(
        {.id = [](const ChildProfile& child) { return child.id; },
         .makeRow = [this](const ChildProfile& child) { return pupilRow(child); }},
        list);
    m_list->setItems(pupils);
    rows->addWidget(m_list);
    rows->addStretch(1);
    refreshSelection();
    putFooterAfterRows();
    return scrollingColumn(list);
}

// For example, 12 gives "Alunni (12)".
QString ClassBulkUpdateScreen::pupilsHeading(qsizetype count) {
    return u"Alunni ("_s + QString::number(count) + u')';
}

QWidget* ClassBulkUpdateScreen::pupilRow(const ChildProfile& child) {
    auto* tile = new ListTile(child.childInfo.fullName(), {});
    tile->setObjectName(u"pupilCard"_s);
    tile->setLeading(initialAvatar(child, m_class.color));
    tile->titleLabel()->setObjectName(u"pupilNameLabel"_s);
    tile->setClickable(true);
    // The tile click and the box click both call toggleSelection.
    auto* box = new QCheckBox;
    box->setObjectName(u"pupilCheckBox"_s);
    box->setAccessibleName(u"Seleziona "_s + child.childInfo.fullName());
    tile->setTrailing(box);
    const QString id = child.id;
    connect(tile, &PremiumCard::clicked, this, [this, id] { toggleSelection(id); });
    // A click on the box toggles the selection once; the box then shows it.
    connect(box, &QCheckBox::clicked, this, [this, id] { toggleSelection(id); });
    const Row row{tile, box};
    m_rows.insert(id, row);
    // A row built while its id is already selected comes up ticked.
    showSelection(row, m_selected.contains(id));
    return tile;
}

// Only called with pupils present, since constLast needs a non-empty m_pupils.
void ClassBulkUpdateScreen::putFooterAfterRows() {
    // Rows made after the bottom bar would come after it in tab order; once they are in the window, the
    // bar follows the last one.
    QPointer<QCheckBox> last = m_rows.value(m_pupils.constLast().id).box;
    // A zero-delay timer waits until control returns to the event loop. The QPointer and the
    // window check skip the call when the box was deleted or is not yet in the same window as the
    // button.
    QTimer::singleShot(0, this, [this, last] {
        if (last && m_action && last->window() == m_action->window()) QWidget::setTabOrder(last, m_action);
    });
}

// Unticking a child clears m_allSelected, so the button reads "Seleziona Tutti" again. Ticking
// never sets the flag, even when it makes every pupil ticked.
void ClassBulkUpdateScreen::toggleSelection(const QString& childId) {
    if (m_selected.contains(childId)) {
        m_selected.removeAll(childId);
        m_allSelected = false;
    } else {
        m_selected.append(childId);
    }
    refreshSelection();
}

// Selecting all keeps the ids already ticked first and appends the rest in roster order.
// Deselecting clears every id.
void ClassBulkUpdateScreen::toggleSelectAll() {
    m_allSelected = !m_allSelected;
    if (m_allSelected) {
        for (const ChildProfile& child : std::as_const(m_pupils))
            if (!m_selected.contains(child.id)) m_selected.append(child.id);
    } else {
        m_selected.clear();
    }
    refreshSelection();
}

void ClassBulkUpdateScreen::refreshSelection() {
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it)
        showSelection(*it, m_selected.contains(it.key()));
    if (m_selectAll) {
        m_selectAll->setText(m_allSelected ? u"Deseleziona Tutti"_s : u"Seleziona Tutti"_s);
        m_selectAll->setIcon(UniversalIcon::toIcon(
            m_allSelected ? MaterialIcons::deselect : MaterialIcons::select_all, m_class.color, 20));
    }
    // The body's first render comes before the footer exists.
    if (!m_footer) return;
    m_count->setText(QString::number(m_selected.size()) + u" Selezionati"_s);
    m_action->setEnabled(!m_selected.isEmpty() && !isSaving());
    // Hidden while the class has no pupils.
    m_footer->setVisible(!m_pupils.isEmpty());
}

void ClassBulkUpdateScreen::showSelection(const Row& row, bool selected) const {
    if (row.box) row.box->setChecked(selected);
    if (row.tile) row.tile->setOutline(selected ? m_class.color : QColor(), 2);
    if (row.tile) row.tile->setAccessibleDescription(selected ? u"Selezionato"_s : QString());
}

// Returned in roster order, not click order, and ids that are not among the pupils are skipped.
QList<ChildProfile> ClassBulkUpdateScreen::selectedChildren() const {
    QList<ChildProfile> chosen;
    for (const ChildProfile& child : m_pupils)
        if (m_selected.contains(child.id)) chosen.append(child);
    return chosen;
}

QCoro::Task<> ClassBulkUpdateScreen::runAction() {
    if (m_selected.isEmpty() || isSaving()) co_return;
    // The page may be destroyed while a sheet is open, so each await is followed by a check of
    // self.
    QPointer<ClassBulkUpdateScreen> self(this);
    auto choosing = openSheet<ClassActionSheet>(this, int(m_selected.size()));
    const std::optional<ClassAction> action = co_await std::move(choosing);
    // A save may have started while the sheet was open, so isSaving is checked again here.
    if (!self || !action || isSaving()) co_return;

    switch (*action) {
    case ClassAction::meal: {
        auto rating = openSheet<ClassMealSheet>(this, selectedChildren());
        const std::optional<ClassMealRatings> ratings = co_await std::move(rating);
        if (!self || !ratings || isSaving()) co_return;
        // The selection parameter takes its own copy of m_selected, so later ticks do not change
        // what this save reloads.
        auto saving = saveMeal(*ratings, m_selected);
        co_await std::move(saving);
        break;
    }
    case ClassAction::sleep: {
        auto picking = openSheet<ClassNapSheet>(this);
        const std::optional<ClassNapChoice> nap = co_await std::move(picking);
        if (!self || !nap || isSaving()) co_return;
        const QString description = nap->start ? diaryEntry::napStartDescription(nap->time)
                                               : diaryEntry::wokeUpDescription(nap->time);
        auto saving = saveEntries(EventType::sleep, u"Ninna"_s, description, m_selected);
        co_await std::move(saving);
        break;
    }
    case ClassAction::bathroom: {
        auto choosing = openSheet<BathroomSheet>(this);
        const std::optional<BathroomChoice> choice = co_await std::move(choosing);
        if (!self || !choice || isSaving()) co_return;
        const QString description = diaryEntry::bathroomDescription(choice->quantity, choice->type);
        auto saving = saveEntries(EventType::bathroom, u"Bagno"_s, description, m_selected);
        co_await std::move(saving);
        break;
    }
    case ClassAction::locker: {
        AppUI::Builder build = [](ModalOverlay&) -> QWidget* { return new ClassLockerNoteDialog; };
        auto asking = AppUI::showDialog(this, std::move(build), {.width = 440});
        const std::optional<QVariant> text = co_await std::move(asking);
        // Empty text is treated the same as a cancelled dialog.
        if (!self || !text || text->toString().isEmpty() || isSaving()) co_return;
        auto saving = saveLockerNote(text->toString(), m_selected);
        co_await std::move(saving);
        break;
    }
    }
}

// Rows follow ratings.order, and a child whose phases give an empty description is skipped. That
// is why the message counts the written rows rather than the selection.
QCoro::Task<> ClassBulkUpdateScreen::saveMeal(ClassMealRatings ratings, QStringList selection) {
    QList<class_bulk::ChildRow> rows;
    for (const QString& childId : ratings.order) {
        const QString description = diaryEntry::mealDescription(ratings.phases.value(childId));
        if (!description.isEmpty()) rows.append({childId, description});
    }
    QPointer<ClassBulkUpdateScreen> self(this);
    auto writing = class_bulk::writeEntries(m_context, QPointer<QWidget>(this), roster(), EventType::meal,
                                            u"Pappa"_s, rows, firstPress());
    auto saving = runWrite(std::move(writing));
    const std::optional<int> written = co_await std::move(saving);
    // Without a result, nothing is reloaded and the selection stays for another try.
    if (!self || !written) co_return;
    reloadDiaries(selection);
    finishSave(u"Evento Pappa salvato per "_s + QString::number(*written) + u" bambini."_s);
}

QCoro::Task<> ClassBulkUpdateScreen::saveEntries(EventType kind, QString title, QString description,
                                                 QStringList selection) {
    QList<class_bulk::ChildRow> rows;
    for (const QString& childId : selection)
        rows.append({childId, description});
    QPointer<ClassBulkUpdateScreen> self(this);
    auto writing = class_bulk::writeEntries(m_context, QPointer<QWidget>(this), roster(), kind, title, rows,
                                            firstPress());
    auto saving = runWrite(std::move(writing));
    const std::optional<int> written = co_await std::move(saving);
    if (!self || !written) co_return;
    reloadDiaries(selection);
    finishSave(u"Evento salvato per "_s + QString::number(selection.size()) + u" bambini."_s);
}

QCoro::Task<> ClassBulkUpdateScreen::saveLockerNote(QString text, QStringList selection) {
    QPointer<ClassBulkUpdateScreen> self(this);
    auto writing = class_bulk::writeLockerNotes(m_context, QPointer<QWidget>(this), roster(), selection, text,
                                                firstPress());
    auto saving = runWrite(std::move(writing));
    const std::optional<int> written = co_await std::move(saving);
    if (!self || !written) co_return;
    invalidateLockerNotes(m_context.container());
    finishSave(u"Nota armadietto aggiunta per "_s + QString::number(selection.size()) + u" bambini."_s);
}

bool ClassBulkUpdateScreen::isSaving() const {
    return m_save && m_save->isSaving();
}

QCoro::Task<std::optional<int>> ClassBulkUpdateScreen::runWrite(QCoro::Task<class_bulk::Outcome> writing) {
    QPointer<ClassBulkUpdateScreen> self(this);
    auto outcome = std::make_shared<class_bulk::Outcome>();
    auto task = std::make_shared<QCoro::Task<class_bulk::Outcome>>(std::move(writing));
    // The write task and its outcome are held by shared pointers, so the lambda handed to FormSave
    // owns the one task, and this coroutine reads the outcome after the save ends.
    auto write = [outcome, task]() -> QCoro::Task<> { *outcome = co_await std::move(*task); };
    auto saving = m_save->run(std::move(write));
    co_await std::move(saving);
    // If the page is gone, only the count is returned and no member is touched.
    if (!self) co_return outcome->written;
    // Only a save given up on keeps its moment: pressed again, its rows are the same rows.
    if (!outcome->unanswered) m_firstPress = QDateTime();
    // Children reported as having left the class are handled by dropLeavers.
    if (!outcome->leftClass.isEmpty()) dropLeavers(outcome->leftClass);
    co_return outcome->written;
}

// The first call fixes the moment and later calls return it until runWrite clears it. For example,
// a save first pressed at 10:00 and given up on, then pressed again at 10:02, still uses 10:00.
QDateTime ClassBulkUpdateScreen::firstPress() {
    if (!m_firstPress.isValid()) m_firstPress = Clock::now();
    return m_firstPress;
}

class_bulk::Roster ClassBulkUpdateScreen::roster() const {
    return {m_class.id, m_pupils};
}

void ClassBulkUpdateScreen::dropLeavers(const QStringList& childIds) {
    // Nothing was written: the others stay ticked for the next save, and the roster is read again.
    for (const QString& id : childIds)
        m_selected.removeAll(id);
    // At least one pupil is now unticked, so the button offers "Seleziona Tutti" again.
    m_allSelected = false;
    refreshSelection();
    m_context.container().invalidate(supabaseChildrenProvider);
}

void ClassBulkUpdateScreen::reloadDiaries(const QStringList& childIds) {
    state::ProviderContainer& container = m_context.container();
    // Each child's own diary list is invalidated, which is the list that child's profile page
    // listens to.
    for (const QString& childId : childIds)
        container.invalidate(supabaseDailyEventsProvider(std::optional<QString>(childId)));
    // The class page's counts under this page read the school's list.
    container.invalidate(supabaseDailyEventsProvider(std::nullopt));
}

void ClassBulkUpdateScreen::finishSave(const QString& message) {
    // The snackbar is shown only while the page is visible; the selection is cleared in either
    // case.
    if (isVisible()) Snackbar::show(this, message);
    m_selected.clear();
    m_allSelected = false;
    refreshSelection();
}
