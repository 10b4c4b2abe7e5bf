/*
 * Lists the accounts waiting for approval and carries out the administrator's answer on each. An
 * AsyncBody reads the waiting accounts and hands them to buildList, which keeps one SearchableList
 * of cards, each made by userCard and keyed by the account's id. Each card's two buttons start
 * approve or confirmReject through writeOnPress. After a write succeeds, both the waiting accounts
 * and the parents are invalidated, so the list reads again and the card leaves. A failed write
 * shows its error and leaves the card in place.
 */
#include "screens/admin/admin_approvals_screen.h"

#include "services/data/guarded_write.h"
#include "services/providers/people_providers.h"
#include "services/providers/providers.h"
#include "state/provider_container.h"
#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "theme/material_icons.h"
#include "theme/surface_style.h"
#include "widgets/app_ui.h"
#include "widgets/async_body.h"
#include "widgets/box_layouts.h"
#include "widgets/empty_state.h"
#include "widgets/error_handler.h"
#include "widgets/list_tile.h"
#include "widgets/page_scaffold.h"
#include "widgets/premium_card.h"
#include "widgets/press_once.h"
#include "widgets/scrolling_list.h"
#include "widgets/searchable_list.h"
#include "widgets/snackbar.h"
#include "widgets/status_chip.h"
#include "widgets/themed_label.h"
#include "widgets/tinted_icon_circle.h"
#include "widgets/universal_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The icon is drawn at 18 px and the button is at least 42 px high; the caller gives it its
// colours afterwards with Style::button.
QPushButton* actionButton(const QString& text, char32_t icon, const QColor& iconColour, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setIcon(UniversalIcon::toIcon(icon, iconColour, 18));
    button->setIconSize(QSize(18, 18));
    button->setMinimumHeight(42);
    return button;
}

// A decision is followed by fresh readings of both the waiting accounts and the parents, so the
// next reading of either comes from the server.
void invalidateWaiting(state::ProviderContainer& container) {
    container.invalidate(supabasePendingUsersProvider);
    container.invalidate(supabaseParentsProvider);
}

} // namespace

// The AsyncBody shows the list once the provider has users, and the "check" empty state when the
// reading holds none.
AdminApprovalsScreen::AdminApprovalsScreen(const ScreenContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context) {
    PageScaffold scaffold(this, u"Approvazioni in Sospeso"_s, context);
    m_body = new AsyncBody(
        context, supabasePendingUsersProvider,
        [this](const QList<AppUser>& users, QWidget* shown) { return buildList(users, shown); },
        {.empty = [] {
            return emptyState(MaterialIcons::check_circle_outline, u"Nessuna richiesta in attesa"_s,
                              u"Tutti i profili sono stati gestiti con successo."_s, u"noPendingUsers"_s);
        }});
    m_body->setObjectName(u"approvalsBody"_s);
    scaffold.setBody(m_body);
}

// Administrator and unknown fall out of the switch to the shared default, so both show the generic
// person icon and "Utente".
AdminApprovalsScreen::RoleLook AdminApprovalsScreen::roleLook(UserRole role) {
    switch (role) {
    case UserRole::educator:
        return {MaterialIcons::school, u"Educatore"_s};
    case UserRole::parent:
        return {MaterialIcons::family_restroom, u"Genitore"_s};
    case UserRole::delegate:
        return {MaterialIcons::person_add_alt, u"Delegato"_s};
    case UserRole::admin:
    case UserRole::unknown:
        break;
    }
    return {MaterialIcons::person, u"Utente"_s};
}

// For example "madre" gives "(madre)"; a missing or empty relation gives an empty string.
QString AdminApprovalsScreen::relationText(const std::optional<QString>& relation) {
    if (!relation || relation->isEmpty()) return {};
    return u"("_s + *relation + u")"_s;
}

// This is null before the first list is built or when no row has that id; qobject_cast also gives
// null if the row is not a PremiumCard.
PremiumCard* AdminApprovalsScreen::cardOf(const QString& userId) const {
    return m_list ? qobject_cast<PremiumCard*>(m_list->rowFor(userId)) : nullptr;
}

// A shown widget that keepList accepts is returned unchanged. Otherwise a new list is made, with
// each row's identity being the user's id, and placed in a scrolling frame with 16 px margins and
// 24 px at the bottom.
QWidget* AdminApprovalsScreen::buildList(const QList<AppUser>& users, QWidget* shown) {
    if (keepList(m_list, shown, users)) return shown;
    m_list = new SearchableList<AppUser>(
        {.id = [](const AppUser& user) { return user.id; },
         .makeRow = [this](const AppUser& user) { return userCard(user, nullptr); },
         .look = {.spacing = 14}});
    m_list->setItems(users);
    return scrollingList(m_list, {16, 16, 16, 24}, u"pendingUsersList"_s);
}

// Layout from top to bottom: a flat ListTile head with the role icon, the name, "role (relation)"
// and an amber "In Attesa" chip; a divider; an email line with an optional phone; then "Rifiuta"
// and "Approva" sharing the width equally.
PremiumCard* AdminApprovalsScreen::userCard(const AppUser& user, QWidget* parent) {
    const RoleLook look = roleLook(user.role);
    const QString name = user.firstName + u' ' + user.lastName;

    auto* content = new QWidget;
    auto* column = columnLayout(content, 12, {16, 16, 16, 16});

    auto* head = new ListTile(name, {look.label + u' ' + relationText(user.relation)}, content);
    head->setFlat(true);
    head->setRowPadding({});
    head->setLeadingIcon(look.icon, AppTheme::color(Palette::teal500))->setObjectName(u"roleIcon"_s);
    head->titleLabel()->setObjectName(u"pendingNameLabel"_s);
    head->subtitleLabels().constFirst()->setObjectName(u"pendingRoleLabel"_s);
    auto* badge = new StatusChip(u"In Attesa"_s, AppTheme::color(Palette::amber800), 0, 0.12);
    badge->setObjectName(u"pendingBadge"_s);
    head->setTrailing(badge);
    column->addWidget(head);

    column->addWidget(Style::dividerLine(content));

    auto* contact = new QHBoxLayout;
    contact->setSpacing(6);
    const QColor grey = AppTheme::color(AppTheme::textGrey);
    contact->addWidget(new UniversalIcon(IconData::material(MaterialIcons::email), grey, 16, content));
    auto* email = themedLabel(user.email, AppTheme::font(TextStyle::footnote), AppTheme::textDark, content);
    email->setObjectName(u"pendingEmailLabel"_s);
    email->setMinimumWidth(40);
    email->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred); // cut, never widening the card
    contact->addWidget(email, 1);
    // The phone and its icon appear only when a non-empty number is present.
    if (user.phoneNumber && !user.phoneNumber->isEmpty()) {
        contact->addSpacing(8);
        contact->addWidget(new UniversalIcon(IconData::material(MaterialIcons::phone), grey, 16, content));
        auto* phone =
            themedLabel(*user.phoneNumber, AppTheme::font(TextStyle::footnote), AppTheme::textDark, content);
        phone->setObjectName(u"pendingPhoneLabel"_s);
        contact->addWidget(phone);
    }
    column->addLayout(contact);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    QPushButton* rejectButton =
        actionButton(u"Rifiuta"_s, MaterialIcons::close, AppTheme::color(AppTheme::dangerRed), content);
    rejectButton->setObjectName(u"rejectButton"_s);
    Style::button(rejectButton, ButtonVariant::outlined, {.colour = AppTheme::color(AppTheme::dangerRed)});
    QPushButton* approveButton = actionButton(u"Approva"_s, MaterialIcons::check, QColor(Qt::white), content);
    approveButton->setObjectName(u"approveButton"_s);
    Style::button(approveButton, ButtonVariant::primary, {.colour = AppTheme::color(Palette::teal500)});
    buttons->addWidget(rejectButton, 1);
    buttons->addWidget(approveButton, 1);
    column->addLayout(buttons);

    // A card, not a ListTile: under its ListTile head the contact line and the two answers run across it.
    auto* card = new PremiumCard(content, parent);
    card->setObjectName(u"pendingUserCard"_s);
    card->setProperty("userId", user.id);
    card->setCornerRadius(16);
    card->setAccessibleName(name);
    // Each lambda captures its own copy of the AppUser, so a press still has the account's data
    // after the list has been rebuilt from a newer reading.
    writeOnPress(approveButton, this, [this, user] { return approve(user); });
    writeOnPress(rejectButton, this, [this, user] { return confirmReject(user); });
    return card;
}

// The context is copied into the coroutine, and the screen is watched through a QPointer, because
// the screen can be destroyed while the write is awaited. The error and the snackbar appear only
// if the screen still exists; the reload does not need it.
QCoro::Task<> AdminApprovalsScreen::approve(AppUser user) {
    QPointer<AdminApprovalsScreen> self(this);
    const ScreenContext context = m_context;
    try {
        const SupabaseDataService service = context.container().read(supabaseDataServiceProvider);
        // The reload captures only the copied context, never this, so it stays callable after the
        // screen has gone.
        std::function<void()> reload = [context] { invalidateWaiting(context.container()); };
        auto approving = reloadOnStale(service.approveUser(user.id), reload);
        co_await std::move(approving);
        // This line is reached only when the write completed without throwing. That is the moment
        // the waiting list and the parents are read again.
        reload();
    } catch (...) {
        if (self)
            ErrorHandler::showError(self, std::current_exception(), u"Errore durante l'approvazione: "_s);
        // After a failure the function returns early, so the success snackbar is not shown.
        co_return;
    }
    if (self)
        Snackbar::show(self, u"Richiesta di "_s + user.firstName + u' ' + user.lastName + u" approvata!"_s);
}

// The confirmation dialog comes first. The account is written only after a confirmed answer, and
// only if the screen survived the dialog. The rest follows the same pattern as approve: reload on
// success, and on failure an error with the card left in place.
QCoro::Task<> AdminApprovalsScreen::confirmReject(AppUser user) {
    QPointer<AdminApprovalsScreen> self(this);
    const ScreenContext context = m_context;
    const QString name = user.firstName + u' ' + user.lastName;
    auto asked = AppUI::showConfirmDialog(
        this, {.title = u"Rifiuta Richiesta"_s,
               .text = u"Sei sicuro di voler rifiutare la richiesta di iscrizione di "_s + name +
                       u"? Il profilo verrà rimosso."_s,
               .confirmLabel = u"Rifiuta e Rimuovi"_s,
               .titleIcon = MaterialIcons::warning_amber});
    const bool confirmed = co_await std::move(asked);
    // If the dialog was dismissed, or the screen was closed while it was open, nothing is written
    // and no message is shown.
    if (!self || !confirmed) co_return;
    try {
        const SupabaseDataService service = context.container().read(supabaseDataServiceProvider);
        std::function<void()> reload = [context] { invalidateWaiting(context.container()); };
        auto rejecting = reloadOnStale(service.rejectUser(user.id), reload);
        co_await std::move(rejecting);
        reload();
    } catch (...) {
        if (self) ErrorHandler::showError(self, std::current_exception(), u"Errore durante il rifiuto: "_s);
        co_return;
    }
    if (self) Snackbar::show(self, u"Richiesta di "_s + name + u" rifiutata."_s);
}
