/*
 * Runs the administrator's staff page: an AsyncBody over supabaseEducatorsProvider, shown as a
 * SearchableList keyed by educator id and kept across reloads. Each row carries the educator's
 * class tags and a menu, and every menu action starts a detached coroutine. Those coroutines are
 * the account sheet, the password reset and the deletion. Each guards itself with a QPointer,
 * because the page may close while a dialog or network call is awaited. The TourHost gets
 * "lista_staff" (the list or its empty note) and "add_staff" (the floating button). When asked, it
 * starts the tour once the body has loaded and pops the page with the tour's outcome.
 */
#include "screens/admin/admin_educators_screen.h"

#include "router/router.h"
#include "screens/admin/add_educator_dialog.h"
#include "screens/admin/admin_educators_tour.h"
#include "screens/admin/class_tag.h"
#include "screens/admin/reset_password_dialog.h"
#include "services/providers/people_providers.h"
#include "services/providers/providers.h"
#include "state/provider_container.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "utils/run_detached.h"
#include "widgets/app_ui.h"
#include "widgets/async_body.h"
#include "widgets/error_handler.h"
#include "widgets/floating_action_button.h"
#include "widgets/flow_layout.h"
#include "widgets/list_tile.h"
#include "widgets/menu_button.h"
#include "widgets/page_scaffold.h"
#include "widgets/scrolling_list.h"
#include "widgets/searchable_list.h"
#include "widgets/snackbar.h"
#include "widgets/themed_label.h"
#include "widgets/tour_host.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

AdminEducatorsScreen::AdminEducatorsScreen(const ScreenContext& context, bool autoStartTutorial,
                                           QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_autoStartTutorial(autoStartTutorial) {
    m_tour = new TourHost(this);
    PageScaffold scaffold(this, u"Gestione Educatori"_s, context);

    m_body = new AsyncBody(context, supabaseEducatorsProvider,
                           [this](const QList<EducatorProfile>& educators, QWidget* shown) {
                               return buildList(educators, shown);
                           },
                           {.empty = [this] {
                               QLabel* text = centredNote(
                                   u"Nessun educatore creato.\nPremi il tasto + per aggiungerne uno."_s,
                                   u"noEducatorsLabel"_s, TextStyle::bodyLarge);
                               // The empty note takes the same tour key as the list, so the first
                               // step has a target either way.
                               m_tour->attach(u"lista_staff"_s, text);
                               return text;
                           }});
    m_body->setObjectName(u"educatorsBody"_s);
    scaffold.setBody(m_body);

    m_add = new FloatingActionButton(MaterialIcons::add, u"Nuovo Educatore"_s, this);
    m_add->setObjectName(u"addEducatorButton"_s);
    m_tour->attach(u"add_staff"_s, m_add);
    connect(m_add, &QPushButton::clicked, this,
            [this] { runDetached(this, openAccountSheet(std::nullopt)); });

    if (autoStartTutorial) {
        TutorialOptions options;
        // The tour's completion sound is turned off.
        options.playCompletionSound = false;
        // The page closes with the tour's outcome, for the page that opened it.
        const auto close = [this](bool finished) {
            Router* router = m_context.router();
            // Pops only while the page is still visible, passing the outcome (true for finished,
            // false for cancelled) to the page underneath.
            if (router && isVisible()) router->pop(finished);
        };
        options.onFinish = [close] { close(true); };
        options.onCancel = [close] { close(false); };
        // The tour waits for the body to load, since its targets only exist after the first build.
        m_tour->startWhenLoaded(m_body, adminEducatorsTourSteps(), std::move(options));
    }
}

ListTile* AdminEducatorsScreen::rowOf(const QString& educatorId) const {
    // m_list is a QPointer, so before the first list, or after it is destroyed, this gives null.
    return m_list ? qobject_cast<ListTile*>(m_list->rowFor(educatorId)) : nullptr;
}

QWidget* AdminEducatorsScreen::buildList(const QList<EducatorProfile>& educators, QWidget* shown) {
    // When keepList accepts the shown widget, it is returned as it is and nothing is rebuilt.
    if (keepList(m_list, shown, educators)) return shown;
    m_list = new SearchableList<EducatorProfile>(
        {.id = [](const EducatorProfile& educator) { return educator.id; },
         .makeRow = [this](const EducatorProfile& educator) { return educatorRow(educator, nullptr); },
         .look = {.spacing = 12}});
    m_list->setItems(educators);
    // Room at the bottom so that the floating button never covers the last row.
    QWidget* list = scrollingList(m_list, {16, 16, 16, 96}, u"educatorsList"_s);
    // Each new list replaces the tour's "lista_staff" target, which may have been the empty note.
    m_tour->attach(u"lista_staff"_s, list);
    return list;
}

ListTile* AdminEducatorsScreen::educatorRow(const EducatorProfile& educator, QWidget* parent) {
    auto* row = new ListTile(educator.name, {educator.email}, parent);
    row->setObjectName(u"educatorRow"_s);
    row->setProperty("educatorId", educator.id);
    row->setLeadingIcon(MaterialIcons::person, AppTheme::color(AppTheme::primary));

    // An educator with no classes gets no tag row at all.
    if (!educator.assignedClasses.isEmpty()) {
        auto* chips = new QWidget;
        chips->setObjectName(u"educatorClassTags"_s);
        auto* flow = new FlowLayout(chips, 8, 8);
        flow->setContentsMargins(0, 6, 0, 0);
        for (const SchoolClass& schoolClass : educator.assignedClasses)
            flow->addWidget(new ClassTag(schoolClass, chips));
        row->setBelowSubtitles(chips);
    }

    auto* more = new MenuButton(u"Azioni per "_s + educator.name, AppTheme::color(AppTheme::textGrey));
    more->setObjectName(u"educatorMenuButton"_s);
    more->entries()->setObjectName(u"educatorMenu"_s);
    const QColor dark = AppTheme::color(AppTheme::textDark);
    more->addEntry(u"Modifica Dati"_s, MaterialIcons::edit, dark,
                   [this, educator] { runDetached(this, openAccountSheet(educator)); })
        ->setObjectName(u"edit"_s);
    more->addEntry(
            u"Resetta Password"_s, MaterialIcons::lock_reset, dark,
            [this, id = educator.id, name = educator.name] { runDetached(this, resetPassword(id, name)); })
        ->setObjectName(u"reset_password"_s);
    more->addEntry(u"Elimina"_s, MaterialIcons::delete_, AppTheme::color(AppTheme::dangerRed),
                   [this, id = educator.id] { runDetached(this, deleteEducator(id)); })
        ->setObjectName(u"delete"_s);
    row->setTrailing(more);
    return row;
}

QCoro::Task<> AdminEducatorsScreen::openAccountSheet(std::optional<EducatorProfile> educator) {
    // The sheet reloads the staff itself when it saves.
    auto sheet = openSheet<AddEducatorDialog>(this, m_context, std::move(educator));
    co_await std::move(sheet);
}

QCoro::Task<> AdminEducatorsScreen::resetPassword(QString educatorId, QString name) {
    QPointer<AdminEducatorsScreen> self(this);
    // The context is copied before any await, so the calls after the dialog need only this copy.
    const ScreenContext context = m_context;
    auto asked =
        ResetPasswordDialog::ask(this, {.text = u"Stai per resettare la password di "_s + name +
                                                u". L'educatore dovrà cambiarla al suo prossimo accesso."_s});
    const std::optional<QString> password = co_await std::move(asked);
    // A cancelled dialog gives no password; a closed page stops here too.
    if (!self || !password) co_return;
    try {
        const SupabaseAuthService auth = context.container().read(supabaseAuthServiceProvider);
        co_await auth.adminResetUserPassword(educatorId, *password);
    } catch (...) {
        // Errors are shown only while the page still exists, with a prefix naming the reset.
        if (self)
            ErrorHandler::showError(self, std::current_exception(),
                                    u"Errore durante il reset della password: "_s);
        co_return;
    }
    if (self) Snackbar::show(self, u"Password resettata con successo! Comunicala all'educatore."_s);
}

QCoro::Task<> AdminEducatorsScreen::deleteEducator(QString educatorId) {
    QPointer<AdminEducatorsScreen> self(this);
    const ScreenContext context = m_context;
    auto asked = AppUI::showConfirmDialog(
        this,
        {.title = u"Elimina Educatore"_s,
         .text = u"Sei sicuro di voler eliminare questo educatore? L'azione non è reversibile e verranno "
                 "perse tutte le sue assegnazioni alle classi."_s,
         .confirmLabel = u"Elimina"_s});
    // A refusal, or a page closed meanwhile, ends the coroutine before any call is made.
    const bool confirmed = co_await std::move(asked);
    if (!self || !confirmed) co_return;
    try {
        const SupabaseDataService service = context.container().read(supabaseDataServiceProvider);
        co_await service.deleteParent(educatorId);
        // The staff provider is invalidated only after the call succeeds, so a failure leaves the
        // list as it was.
        context.container().invalidate(supabaseEducatorsProvider);
    } catch (...) {
        if (self) ErrorHandler::showError(self, std::current_exception());
        co_return;
    }
    if (self) Snackbar::show(self, u"Educatore eliminato"_s);
}
