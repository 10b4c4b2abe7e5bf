/*
 * Hosts the parent's family page. An AsyncBody waits for the current profile, the children and the
 * accounts, and build groups them into families shown in a SearchableList with one FamilyGroupView
 * each. familyView gives every view actions that copy that family's children, so the add, remove
 * and edit flows run as detached coroutines against that family. addDelegate and addSecondParent
 * open a FamilyMemberSheet and announce the added name, while removeDelegate asks for confirmation
 * before unlinking. The delegate sheet is handed one shared draft, created with the page, so typed
 * input survives between openings.
 */
#include "screens/parent/family_management_screen.h"

#include "screens/parent/family_group_view.h"
#include "screens/shared/child_as_stored.h"
#include "screens/shared/enrollment/enrollment_form_screen.h"
#include "services/data/family_members.h"
#include "services/data/guarded_write.h"
#include "services/platform/app_paths.h"
#include "services/providers/people_providers.h"
#include "services/providers/providers.h"
#include "services/rules/family_management.h"
#include "state/provider_container.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "utils/run_detached.h"
#include "widgets/async_body.h"
#include "widgets/box_layouts.h"
#include "widgets/confirmed_write.h"
#include "widgets/empty_state.h"
#include "widgets/floating_action_button.h"
#include "widgets/page_scaffold.h"
#include "widgets/school_ui_components.h"
#include "widgets/scrolling_list.h"
#include "widgets/searchable_list.h"
#include "widgets/snackbar.h"
#include "widgets/themed_label.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Wraps a palette colour as a snackbar look with that background.
SnackbarLook snackbarLook(QRgb colour) {
    return {.background = AppTheme::color(colour)};
}

} // namespace

FamilyManagementScreen::FamilyManagementScreen(const ScreenContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_delegateDraft(std::make_shared<FamilyMemberTexts>(FamilyMemberSheet::emptyDelegateDraft())) {
    PageScaffold scaffold(this, u"La mia Famiglia"_s, context);
    // The accounts are the families' parents and delegates: a family is never shown without them.
    m_body = new AsyncBody(
        context, watchAll(currentUserProfileProvider, supabaseChildrenProvider, supabaseParentsProvider),
        [this](const std::optional<AppUser>& profile, const QList<ChildProfile>& children,
               const QList<AppUser>& accounts,
               QWidget* shown) { return build(profile, children, accounts, shown); },
        {.loading = [] { return asyncLoadingView(); },
         .error = AsyncBody::errorCard(u"Impossibile caricare la tua famiglia."_s)});
    scaffold.setBody(m_body);

    m_addChild = new FloatingActionButton(MaterialIcons::child_care, u"Aggiungi Bambino"_s, this);
    m_addChild->setObjectName(u"addChildButton"_s);
    // The floating button pushes the parent enrollment route through the context.
    connect(m_addChild, &QPushButton::clicked, this, [this] { m_context.push(AppPaths::parentEnrollment); });
}

QWidget* FamilyManagementScreen::build(const std::optional<AppUser>& profile,
                                       const QList<ChildProfile>& children, const QList<AppUser>& accounts,
                                       QWidget* shown) {
    // A missing profile is checked before anything else, so families are never grouped without the
    // user's id.
    if (!profile) return centredNote(u"Profilo non trovato"_s, u"noProfileLabel"_s, TextStyle::bodyLarge);
    // familiesOf groups the children and accounts into families as seen from this profile's id.
    const QList<familyManagement::FamilyGroup> families =
        familyManagement::familiesOf(children, accounts, profile->id);
    // When no family comes out, the empty state replaces the list entirely.
    if (families.isEmpty())
        return new EmptyState(IconData::material(MaterialIcons::family_restroom),
                              u"Nessun bambino collegato al tuo profilo"_s);
    if (keepList(m_list, shown, families)) return shown;

    m_list = new SearchableList<familyManagement::FamilyGroup>(
        {.id = [](const familyManagement::FamilyGroup& family) { return family.parentId; },
         .makeRow = [this](const familyManagement::FamilyGroup& family) { return familyView(family); },
         .look = {.spacing = 16}});
    m_list->setItems(families);
    // Room at the bottom for the floating button.
    return scrollingList(m_list, {16, 16, 16, 96});
}

QWidget* FamilyManagementScreen::familyView(const familyManagement::FamilyGroup& family) {
    // The children are copied once and captured by value in each action, so a press acts on the
    // family as it was when this view was built, even after the list reloads.
    const QList<ChildProfile> members = family.children;
    FamilyGroupActions actions{
        .editChild = [this](const ChildProfile& child) { editChild(child); },
        .addSecondParent = [this, members] { runDetached(this, addSecondParent(members)); },
        .addDelegate = [this, members] { runDetached(this, addDelegate(members)); },
        .removeDelegate =
            [this, members](const AppUser& delegate) {
                runDetached(this, removeDelegate(members, delegate));
            },
    };
    return new FamilyGroupView(family, std::move(actions));
}

// The pencil of a child card: the child's enrollment form in edit mode, with the child as stored now.
void FamilyManagementScreen::editChild(const ChildProfile& child) {
    // Only the id travels into the detached coroutine, which reads the child again rather than
    // using the card's copy.
    runDetached(this, editChildAsStored(child.id));
}

QCoro::Task<> FamilyManagementScreen::editChildAsStored(QString childId) {
    // childAsStored reads the child again; when it yields nothing the form is simply not opened.
    const std::optional<ChildProfile> stored = co_await childAsStored(this, m_context, childId);
    if (!stored) co_return;
    auto pushing = EnrollmentFormScreen::pushForEdit(m_context, *stored);
    co_await std::move(pushing);
}

QCoro::Task<> FamilyManagementScreen::addDelegate(QList<ChildProfile> family) {
    QPointer<FamilyManagementScreen> self(this);
    // The shared draft goes to the sheet, which fills its fields from the draft and writes each
    // change back into it.
    auto opening = openSheet<FamilyMemberSheet>(this, m_context, FamilyMemberSheet::Kind::delegate, family,
                                                m_delegateDraft);
    const std::optional<QString> added = co_await std::move(opening);
    // After the await the screen may be gone, or the sheet may have closed without a name; in
    // either case no snackbar is shown.
    if (!self || !added) co_return;
    Snackbar::show(this, u"Delegato "_s + *added + u" aggiunto! Attende l'approvazione dell'admin."_s,
                   snackbarLook(Palette::green600));
}

QCoro::Task<> FamilyManagementScreen::addSecondParent(QList<ChildProfile> family) {
    QPointer<FamilyManagementScreen> self(this);
    // A second parent gets an empty pointer in place of a draft; the sheet keeps no draft for that
    // kind anyway.
    auto opening = openSheet<FamilyMemberSheet>(this, m_context, FamilyMemberSheet::Kind::secondParent,
                                                family, std::shared_ptr<FamilyMemberTexts>());
    const std::optional<QString> added = co_await std::move(opening);
    if (!self || !added) co_return;
    // The name is whatever the sheet closed with, i.e. the new adult's first name.
    Snackbar::show(this, *added + u" aggiunto/a! Attende l'approvazione dell'admin."_s,
                   snackbarLook(Palette::green600));
}

QCoro::Task<> FamilyManagementScreen::removeDelegate(QList<ChildProfile> family, AppUser delegate) {
    state::ProviderContainer& container = m_context.container();
    const QString id = delegate.id;
    // The write captures the container by reference and the children and id by value, so it uses
    // none of the screen's members once started.
    std::function<QCoro::Task<>()> write = [&container, family, id]() -> QCoro::Task<> {
        const SupabaseDataService data = container.read(supabaseDataServiceProvider);
        // Only the children provider is invalidated. This happens on a stale write, through
        // reloadOnStale, and again after a successful unlink.
        std::function<void()> reload = [&container] { container.invalidate(supabaseChildrenProvider); };
        auto unlinking = reloadOnStale(familyMembers::unlink(data, family, id), reload);
        co_await std::move(unlinking);
        reload();
    };
    // The question names the delegate by first and last name, with the confirm button labelled
    // Rimuovi.
    ConfirmDialogOptions question{.title = u"Rimuovi Delegato"_s,
                                  .text = u"Vuoi rimuovere "_s + delegate.firstName + u' ' +
                                          delegate.lastName + u" come delegato?"_s,
                                  .confirmLabel = u"Rimuovi"_s};
    QPointer<FamilyManagementScreen> self(this);
    // confirmedWrite receives the question and the write; the flag it yields, with the self check,
    // gates the warning snackbar.
    auto removing = confirmedWrite(this, std::move(question), std::move(write));
    const bool removed = co_await std::move(removing);
    if (!self || !removed) co_return;
    Snackbar::show(this, u"Delegato rimosso"_s, SnackbarKind::Warning);
}
