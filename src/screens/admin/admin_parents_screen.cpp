/*
 * Manages the school's families in three searchable tabs: families, accounts not associated and
 * duplicates. The body waits on both the parents and the children lists and hands them to a single
 * FamilyTabs, made on the first build and reused afterwards; the classes arrive on their own and
 * only decorate the children's rows. actions bundles the callbacks every card uses, each starting
 * one of the coroutines below detached. Those coroutines open a dialog or sheet, or write and then
 * invalidate the parents and children providers, whose reload rebuilds the body with the new
 * lists.
 */
#include "screens/admin/admin_parents_screen.h"

#include "screens/admin/add_parent_dialog.h"
#include "screens/admin/assign_to_family_dialog.h"
#include "screens/admin/child_removal.h"
#include "screens/admin/edit_child_dialog.h"
#include "screens/admin/edit_parent_dialog.h"
#include "screens/admin/family_card.h"
#include "screens/admin/family_tabs.h"
#include "screens/admin/reset_password_dialog.h"
#include "screens/shared/enrollment/enrollment_form_screen.h"
#include "services/data/guarded_write.h"
#include "services/data/supabase_auth_service.h"
#include "services/data/supabase_data_service.h"
#include "services/providers/people_providers.h"
#include "services/providers/providers.h"
#include "state/provider_container.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "theme/surface_style.h"
#include "utils/run_detached.h"
#include "widgets/app_ui.h"
#include "widgets/async_body.h"
#include "widgets/confirmed_write.h"
#include "widgets/error_handler.h"
#include "widgets/expansion_card.h"
#include "widgets/floating_action_button.h"
#include "widgets/list_tile.h"
#include "widgets/listen_value.h"
#include "widgets/page_scaffold.h"
#include "widgets/sheet_scaffold.h"
#include "widgets/snackbar.h"

using namespace Qt::StringLiterals;

AdminParentsScreen::AdminParentsScreen(const ScreenContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context) {
    PageScaffold scaffold(this, u"Gestione Genitori"_s, context,
                          {.searchName = u"familySearchLineEdit"_s,
                           .searchHint = u"Cerca per nome mamma, papà, delegato o bambino..."_s});
    // The three tab names are passed in the order the tabs appear.
    m_tabbed = TabbedSearch(scaffold, u"familyTabBar"_s, {u"Famiglie"_s, u"Non associati"_s, u"Duplicati"_s});

    // The classes only dress the children's rows: they never hold the page back.
    listenValue(context.container(), supabaseClassesProvider, this, &AdminParentsScreen::setClasses);

    // Passing the widget already shown lets build reuse the same FamilyTabs on every reload
    // instead of making a new one.
    auto* lists = new AsyncBody(
        context, watchAll(supabaseParentsProvider, supabaseChildrenProvider),
        [this](const QList<AppUser>& accounts, const QList<ChildProfile>& children, QWidget* shown) {
            return build(accounts, children, qobject_cast<FamilyTabs*>(shown));
        },
        {.errorPrefix = QString()}, this);
    m_tabbed.setBody(scaffold, lists);

    m_add = new FloatingActionButton(MaterialIcons::add, u"Nuovo"_s, this);
    m_add->setObjectName(u"newFamilyButton"_s);
    connect(m_add, &QPushButton::clicked, this, [this] { runDetached(this, chooseNew()); });
}

AdminParentsScreen::~AdminParentsScreen() = default;

void AdminParentsScreen::setClasses(const QList<SchoolClass>& classes) {
    m_classes = classes;
    // Before the first build there are no tabs yet, and only m_classes is updated.
    if (FamilyTabs* tabs = shownTabs()) tabs->setClasses(classes);
}

FamilyTabs* AdminParentsScreen::shownTabs() const {
    // qobject_cast gives null while the view is not a FamilyTabs, for example before the first
    // build.
    return qobject_cast<FamilyTabs*>(m_tabbed.view());
}

QWidget* AdminParentsScreen::build(const QList<AppUser>& accounts, const QList<ChildProfile>& children,
                                   FamilyTabs* shown) {
    // Made once and given the classes held so far; later builds only pass the new lists to it.
    if (!shown) {
        shown = m_tabbed.adopt(new FamilyTabs(actions()));
        shown->setClasses(m_classes);
    }
    shown->setLists(accounts, children);
    return shown;
}

// The sheet is set only by the family details sheet, so deleting a family from there asks on it
// and closes it; the page's own cards are built with no sheet.
FamilyCardActions AdminParentsScreen::actions(QPointer<QWidget> sheet) {
    FamilyCardActions actions;
    actions.account = {.approve = [this](AppUser a) { runDetached(this, approve(a)); },
                       .edit = [this](AppUser a) { runDetached(this, editAccount(a)); },
                       .resetPassword = [this](AppUser a) { runDetached(this, resetPassword(a)); },
                       .assign = [this](AppUser a) { runDetached(this, assignToFamily(a)); },
                       .remove = [this](AppUser a) { runDetached(this, deleteAccount(a)); }};
    actions.child = {.info = [this](ChildProfile c) { runDetached(this, showFamilyInfo(c)); },
                     .edit = [this](ChildProfile c) { runDetached(this, editChild(c)); },
                     .remove = [this](ChildProfile c) { runDetached(this, deleteChild(c)); }};
    actions.removeFamily = [this, sheet](familyRegister::Family f) {
        runDetached(this, deleteFamily(f, sheet));
    };
    return actions;
}

QCoro::Task<> AdminParentsScreen::chooseNew() {
    QPointer<AdminParentsScreen> self(this);
    // Each tile closes the overlay with its value string, which chooseNew compares below.
    AppUI::Builder build = [](ModalOverlay& overlay) -> QWidget* {
        auto* sheet = new QWidget;
        sheet->setObjectName(u"newChoiceSheet"_s);
        SheetScaffold scaffold(sheet, u"Cosa vuoi aggiungere?"_s);
        const auto entry = [&](const QString& title, const QString& line, char32_t icon, QRgb colour,
                               const QString& value) {
            auto* tile = new ListTile(title, {line}, sheet);
            tile->setObjectName(u"newChoiceTile"_s);
            tile->setLeadingIcon(icon, AppTheme::color(colour));
            tile->setChevron(true);
            QObject::connect(tile, &PremiumCard::clicked, &overlay,
                             [&overlay, value] { overlay.closeWith(value); });
            scaffold.column()->addWidget(tile);
        };
        entry(u"Nuovo Genitore"_s, u"Registra un nuovo genitore principale"_s, MaterialIcons::person_add,
              Palette::blue500, u"parent"_s);
        entry(u"Nuovo Bambino"_s, u"Registra e assegna un bambino a un genitore"_s, MaterialIcons::child_care,
              Palette::pink500, u"child"_s);
        return sheet;
    };
    auto asking = AppUI::showModalBottomSheet(this, std::move(build));
    const std::optional<QVariant> choice = co_await std::move(asking);
    // No choice means the sheet was dismissed; a destroyed page stops here as well.
    if (!self || !choice) co_return;
    if (choice->toString() == u"parent"_s) {
        co_await addParent();
        co_return;
    }
    // Any value other than the two tiles' ends here.
    if (choice->toString() != u"child"_s) co_return;
    // The enrolment form in the administrator's mode; its writes reload the lists shown here.
    auto pushing = EnrollmentFormScreen::pushForAdmin(m_context);
    co_await std::move(pushing);
}

QCoro::Task<> AdminParentsScreen::addParent() {
    auto sheet = openSheet<AddParentDialog>(this, m_context);
    co_await std::move(sheet);
}

QCoro::Task<> AdminParentsScreen::approve(AppUser account) {
    QPointer<AdminParentsScreen> self(this);
    state::ProviderContainer& container = m_context.container();
    const SupabaseDataService data = container.read(supabaseDataServiceProvider);
    try {
        co_await data.approveUser(account.id);
    } catch (const std::exception& error) {
        // A stale write means the list is out of date, so it is reloaded even though the approval
        // failed.
        if (dynamic_cast<const StaleWriteError*>(&error)) container.invalidate(supabaseParentsProvider);
        // The error is shown only while the page still exists.
        if (self) ErrorHandler::showError(this, error);
        co_return;
    }
    container.invalidate(supabaseParentsProvider);
    if (self) Snackbar::show(this, u"Genitore approvato!"_s);
}

QCoro::Task<> AdminParentsScreen::editAccount(AppUser account) {
    auto sheet = openSheet<EditParentDialog>(this, m_context, account);
    co_await std::move(sheet);
}

QCoro::Task<> AdminParentsScreen::resetPassword(AppUser account) {
    QPointer<AdminParentsScreen> self(this);
    // The dialog returns the new password, or nothing when cancelled.
    auto asking =
        ResetPasswordDialog::ask(this, {.text = u"Stai per resettare la password di "_s + account.fullName() +
                                                u". L'utente dovrà cambiarla al prossimo accesso."_s});
    const std::optional<QString> password = co_await std::move(asking);
    if (!self || !password) co_return;
    const SupabaseAuthService auth = m_context.container().read(supabaseAuthServiceProvider);
    try {
        co_await auth.adminResetUserPassword(account.id, *password);
    } catch (const std::exception& error) {
        if (self)
            Snackbar::show(this,
                           u"Errore durante il reset della password: "_s + ErrorHandler::getMessage(error));
        co_return;
    }
    if (self) Snackbar::show(this, u"Password resettata con successo! Comunicala all'utente."_s);
}

QCoro::Task<> AdminParentsScreen::assignToFamily(AppUser account) {
    auto dialog = AssignToFamilyDialog::open(this, m_context, account);
    co_await std::move(dialog);
}

QCoro::Task<> AdminParentsScreen::deleteAccount(AppUser account) {
    // confirmedWrite is given the question, the write and the success message; the write below
    // runs only through it.
    ConfirmDialogOptions question{.title = u"Elimina Utente"_s,
                                  .text = u"Sei sicuro di voler eliminare definitivamente "_s +
                                          account.firstName + u"?"_s,
                                  .confirmLabel = u"Elimina"_s};
    state::ProviderContainer& container = m_context.container();
    auto write = [&container, id = account.id]() -> QCoro::Task<> {
        const SupabaseDataService data = container.read(supabaseDataServiceProvider);
        co_await data.deleteParent(id);
        container.invalidate(supabaseParentsProvider);
        // The server took the person out of every child (a child they headed passed to another guardian):
        // the cards follow the children as they are now.
        container.invalidate(supabaseChildrenProvider);
    };
    auto deleting = confirmedWrite(this, std::move(question), std::move(write), u"Utente eliminato"_s);
    co_await std::move(deleting);
}

QCoro::Task<> AdminParentsScreen::showFamilyInfo(ChildProfile child) {
    state::ProviderContainer& container = m_context.container();
    // As read now: the sheet does not follow later changes.
    const QList<AppUser> accounts = container.read(supabaseParentsProvider).valueOr({});
    // The family is built around this one child from the accounts as read now.
    const familyRegister::Family family = familyRegister::familyOf({child}, accounts);
    const QList<SchoolClass> classes = m_classes;
    QPointer<AdminParentsScreen> self(this);
    // self is a QPointer, so the card is added only while the page still exists; actions(sheet)
    // lets a family deletion ask on this sheet and close it.
    AppUI::Builder build = [self, family, classes](ModalOverlay&) -> QWidget* {
        auto* sheet = new QWidget;
        sheet->setObjectName(u"familyInfoSheet"_s);
        SheetScaffold scaffold(sheet, u"Dettagli Nucleo Familiare"_s);
        if (self) scaffold.column()->addWidget(familyCard(family, classes, self->actions(sheet), true));
        return sheet;
    };
    auto showing = AppUI::showModalBottomSheet(this, std::move(build), {.isScrollControlled = true});
    co_await std::move(showing);
}

QCoro::Task<> AdminParentsScreen::editChild(ChildProfile child) {
    // Returns the sheet's task itself rather than awaiting it here.
    return editChildSheet(this, m_context, std::move(child));
}

QCoro::Task<> AdminParentsScreen::deleteChild(ChildProfile child) {
    auto removing = removeChildAsked(this, m_context, std::move(child), childDeletion());
    co_await std::move(removing);
}

QCoro::Task<> AdminParentsScreen::deleteFamily(familyRegister::Family family, QPointer<QWidget> sheet) {
    QPointer<AdminParentsScreen> self(this);
    ConfirmDialogOptions question{
        .title = u"Elimina Nucleo Familiare"_s,
        .text =
            u"Sei sicuro di voler eliminare l'intero nucleo familiare? Questo eliminerà definitivamente dal "
            u"database tutti i bambini, i genitori e i delegati associati. L'operazione non è reversibile."_s,
        .confirmLabel = u"Elimina Nucleo"_s};
    // Asks on the sheet while it is open, otherwise on the page.
    QWidget* asker = sheet ? sheet.data() : static_cast<QWidget*>(this);
    auto asking = AppUI::showConfirmDialog(asker, std::move(question));
    const bool confirmed = co_await std::move(asking);
    if (!self || !confirmed) co_return;
    state::ProviderContainer& container = m_context.container();
    const SupabaseDataService data = container.read(supabaseDataServiceProvider);
    try {
        // Each child only while it is still headed as the card showed it: one associated to another family
        // since then is that family's and stays.
        for (const ChildProfile& child : family.children)
            co_await data.deleteChildOfFamily(child.id, child.parentId);
        // Judged by the server as it deletes: an account a child elsewhere names, even one linked since
        // this card was drawn, stays.
        const QList<AppUser> accounts = family.parents + family.delegates;
        for (const AppUser& account : accounts)
            co_await data.deleteAccountIfUnlinked(account.id);
    } catch (const std::exception& error) {
        // When the data changed meanwhile, both lists reload so the cards show what is left; the
        // error is shown on the sheet while it is open, otherwise on the page.
        if (isChangedMeanwhile(error)) {
            container.invalidate(supabaseParentsProvider);
            container.invalidate(supabaseChildrenProvider);
        }
        if (self) ErrorHandler::showError(sheet ? sheet.data() : static_cast<QWidget*>(self.data()), error);
        co_return;
    }
    // Both lists reload after success; the message goes to the page and the sheet closes if it is
    // still open.
    container.invalidate(supabaseParentsProvider);
    container.invalidate(supabaseChildrenProvider);
    if (!self) co_return;
    Snackbar::show(this, u"Nucleo familiare eliminato con successo."_s);
    if (sheet) ModalOverlay::dismiss(sheet.data());
}
