/*
 * Shows every child of the school as a searchable register of cards, rebuilt by AsyncBody from the
 * children provider, while classes and parents arrive separately through listenValue and only
 * refresh the cards already made. build either reuses the view on screen, handing the reordered
 * list to the kept SearchableList, or makes the notice, list and scrolling column afresh. search
 * and updateNotice keep the saved term, the list's filter and the without-class notice in step.
 * Each card's menu starts a detached coroutine to assign a class, edit the child or remove the
 * enrolment, and a class write reloads the children provider once it has gone through.
 */
#include "screens/admin/admin_children_screen.h"

#include "screens/admin/assign_class_dialog.h"
#include "screens/admin/child_register_card.h"
#include "screens/admin/child_removal.h"
#include "screens/admin/edit_child_dialog.h"
#include "services/data/guarded_write.h"
#include "services/data/supabase_data_service.h"
#include "services/providers/people_providers.h"
#include "services/providers/providers.h"
#include "services/rules/children_register.h"
#include "state/provider_container.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "utils/run_detached.h"
#include "widgets/app_ui.h"
#include "widgets/async_body.h"
#include "widgets/box_layouts.h"
#include "widgets/confirmed_write.h"
#include "widgets/empty_state.h"
#include "widgets/error_handler.h"
#include "widgets/list_tile.h"
#include "widgets/listen_value.h"
#include "widgets/notice.h"
#include "widgets/page_scaffold.h"
#include "widgets/scrolling_column.h"
#include "widgets/searchable_list.h"
#include "widgets/snackbar.h"
#include "widgets/text_field.h"
#include "widgets/themed_label.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

AdminChildrenScreen::AdminChildrenScreen(const ScreenContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context) {
    PageScaffold scaffold(
        this, u"Gestione Bambini"_s, context,
        {.searchName = u"childSearchLineEdit"_s, .searchHint = u"Cerca bambino per nome o cognome..."_s});
    m_search = scaffold.searchField();
    // search normalises the typed text before storing it, so the term can be saved even before the
    // list exists.
    connect(m_search, &TextField::textChanged, this, &AdminChildrenScreen::search);

    // The side lists are taken as they come (the last one while a reload runs, none before the first).
    listenValue(context.container(), supabaseClassesProvider, this, &AdminChildrenScreen::setClasses);
    // Both listeners are registered before the body exists, which is why setClasses and setParents
    // must cope with m_list and m_view still being null.
    listenValue(context.container(), supabaseParentsProvider, this, &AdminChildrenScreen::setParents);

    // The builder gets the widget currently shown as its second argument, which build compares
    // with m_view to decide whether the view can be kept.
    m_body = new AsyncBody(
        context, supabaseChildrenProvider,
        [this](const QList<ChildProfile>& children, QWidget* shown) { return build(children, shown); },
        {.errorPrefix = QString(),
         .empty =
             [] {
                 // Widget given to the body's empty option.
                 return emptyState(
                     MaterialIcons::face, u"Nessun bambino iscritto"_s,
                     u"I bambini compariranno qui dopo che i genitori invieranno l'iscrizione."_s,
                     u"noChildrenState"_s);
             }},
        this);
    scaffold.setBody(m_body);
}

AdminChildrenScreen::~AdminChildrenScreen() = default;

// A list already loaded arrives while the page is being made, before its body.
void AdminChildrenScreen::setClasses(const QList<SchoolClass>& classes) {
    // An equal list changes nothing on screen, so the walk over every card is skipped.
    if (classes == m_classes) return;
    m_classes = classes;
    showSideLists();
}

void AdminChildrenScreen::setParents(const QList<AppUser>& parents) {
    if (parents == m_parents) return;
    m_parents = parents;
    showSideLists();
}

void AdminChildrenScreen::showSideLists() {
    // Only the cards made so far show them; the others take them when made.
    if (!m_list || !m_view) return;
    for (const ChildProfile& child : m_list->items())
        if (auto* card = qobject_cast<ListTile*>(m_list->rowFor(child.id)))
            showClassAndParent(card, child, m_classes, m_parents);
}

void AdminChildrenScreen::search(const QString& typed) {
    // The normalised term feeds both the list's filter and the notice count, so they agree on what
    // matches.
    m_term = childrenRegister::searchTerm(typed);
    if (m_list) m_list->setSearchText(m_term);
    updateNotice();
}

QWidget* AdminChildrenScreen::build(const QList<ChildProfile>& children, QWidget* shown) {
    // The register's order is applied here on every build, kept view or new, so the cards follow
    // it after each reload.
    const QList<ChildProfile> ordered = childrenRegister::registerOrder(children);
    // The list on screen is kept: a reload makes again only the cards whose child changed.
    if (shown && shown == m_view) {
        m_list->setItems(ordered);
        updateNotice();
        return m_view;
    }

    auto* content = new QWidget;
    auto* column = columnLayout(content, 12, {20, 12, 20, 24});

    // The body text is fixed; the title, left empty here, is filled with the count by
    // updateNotice.
    m_notice = new Notice(u"Tocca ⋮ → \"Assegna Classe\" per assegnarli"_s, Notice::warning(), content);
    m_notice->setObjectName(u"withoutClassNotice"_s);
    m_notice->setIcon(MaterialIcons::warning_amber, 28);
    m_notice->setTitle(QString());
    m_notice->titleLabel()->setObjectName(u"withoutClassCountLabel"_s);
    column->addWidget(m_notice);

    SearchableListOptions<ChildProfile> options;
    options.id = [](const ChildProfile& child) { return child.id; };
    // The first or the last name; the newline keeps a search from running across both.
    options.searchKey = [](const ChildProfile& child) {
        return child.childInfo.firstName + u'\n' + child.childInfo.lastName;
    };
    // Each action lambda copies the child, so the action works on the child as it was when the
    // card was made, and the card reads m_classes and m_parents as they are at that moment.
    options.makeRow = [this](const ChildProfile& child) -> QWidget* {
        return childRegisterCard(child, m_classes, m_parents,
                                 {.assign = [this, child] { runDetached(this, assignClass(child)); },
                                  .edit = [this, child] { runDetached(this, editChild(child)); },
                                  .remove = [this, child] { runDetached(this, removeEnrolment(child)); }});
    };
    options.look.batch = 15; // a card is about a tenth of a window: the first screen and the next
    // The label is kept in m_noResults so updateNotice can set its text from the search term.
    options.look.noResults = [this] {
        m_noResults = centredNote(QString(), u"noChildFoundLabel"_s, TextStyle::bodyLarge);
        return m_noResults;
    };
    m_list = new SearchableList<ChildProfile>(std::move(options), content);
    // The saved term is applied before the items, so a list made again after a search starts
    // filtered.
    m_list->setSearchText(m_term);
    m_list->setItems(ordered);
    column->addWidget(m_list, 1);
    // The scrolling column is what the body shows and later passes back as shown on the next
    // reload.
    m_view = scrollingColumn(content);
    updateNotice();
    return m_view;
}

void AdminChildrenScreen::updateNotice() {
    if (!m_list || !m_view) return;
    const int count = childrenRegister::withoutClassCount(m_list->items(), m_term);
    m_notice->setTitle(childrenRegister::withoutClassNotice(count));
    // The notice hides itself when the count is zero.
    m_notice->setVisible(count > 0);
    m_noResults->setText(childrenRegister::noResultsText(m_term));
}

QCoro::Task<> AdminChildrenScreen::assignClass(ChildProfile child) {
    // The screen can be closed while the dialog is open; self turns null then, and every later use
    // of this checks it.
    QPointer<AdminChildrenScreen> self(this);
    // The classes loaded when the item was chosen.
    const QList<SchoolClass> classes = m_classes;
    auto asking = AssignClassDialog::ask(this, child, classes);
    // A null result means the dialog was dismissed without a choice.
    const std::optional<QString> chosen = co_await std::move(asking);
    if (!self || !chosen) co_return;
    // An empty id means no class: for example "" gives classId nullopt, so the write clears the
    // class and className stays empty for the message.
    const std::optional<QString> classId = chosen->isEmpty() ? std::nullopt : std::optional<QString>(*chosen);
    std::optional<QString> className;
    // The name is looked up in the same snapshot the dialog showed, so it matches what was picked.
    for (const SchoolClass& schoolClass : classes)
        if (classId && schoolClass.id == *classId) className = schoolClass.name;

    state::ProviderContainer& container = m_context.container();
    const SupabaseDataService data = container.read(supabaseDataServiceProvider);
    try {
        // The class alone: a whole row read a minute ago would put back what others changed since.
        std::function<void()> reload = [&container] { container.invalidate(supabaseChildrenProvider); };
        // The stale-reload callback is handed to reloadOnStale alongside the class write.
        auto moving = reloadOnStale(data.updateChildClass(child.id, classId), reload);
        co_await std::move(moving);
    } catch (const std::exception& error) {
        // On failure the error is shown and the success reload and snackbar are skipped.
        if (self) ErrorHandler::showError(this, error);
        co_return;
    }
    // The reload runs whether or not the screen still exists; only the snackbar needs it.
    container.invalidate(supabaseChildrenProvider);
    if (self)
        Snackbar::show(this, childrenRegister::assignedMessage(child, className), SnackbarKind::Success);
}

QCoro::Task<> AdminChildrenScreen::editChild(ChildProfile child) {
    // Editing is handled by editChildSheet with the screen's context.
    return editChildSheet(this, m_context, std::move(child));
}

QCoro::Task<> AdminChildrenScreen::removeEnrolment(ChildProfile child) {
    // The removal asks first and uses the enrolment kind of removal.
    auto removing = removeChildAsked(this, m_context, std::move(child), enrolmentRemoval());
    co_await std::move(removing);
}
