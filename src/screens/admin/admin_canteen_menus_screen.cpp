/*
 * Shows the school's menu plans in an async body fed by the menu plans provider, with an empty
 * state when there are none and a floating button for a new plan. The list is a searchable list
 * kept across reloads. Each plan is drawn as a card with a status chip and two buttons. Edit opens
 * the plan editor sheet. Delete goes through a confirmed write that removes the plan and
 * invalidates the plans provider the body watches.
 */
#include "screens/admin/admin_canteen_menus_screen.h"

#include "screens/admin/menu_plan_bottom_sheet.h"
#include "services/data/supabase_data_service.h"
#include "services/providers/canteen_providers.h"
#include "services/providers/providers.h"
#include "services/rules/menu_plans.h"
#include "state/provider_container.h"
#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "theme/material_icons.h"
#include "utils/clock.h"
#include "utils/italian_date.h"
#include "utils/run_detached.h"
#include "widgets/app_ui.h"
#include "widgets/async_body.h"
#include "widgets/confirmed_write.h"
#include "widgets/empty_state.h"
#include "widgets/floating_action_button.h"
#include "widgets/list_tile.h"
#include "widgets/page_scaffold.h"
#include "widgets/press_once.h"
#include "widgets/scrolling_list.h"
#include "widgets/searchable_list.h"
#include "widgets/status_chip.h"
#include "widgets/universal_icon.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Maps each status to its label and colour; future falls through to the return after the switch,
// so any value outside the three cases also shows as "FUTURO".
StatusChip* statusChip(menuPlan::Status status, QWidget* parent) {
    switch (status) {
    case menuPlan::Status::active:
        return new StatusChip(u"ATTIVO"_s, AppTheme::color(Palette::green600), 0, 0.15, parent);
    case menuPlan::Status::expired:
        return new StatusChip(u"SCADUTO"_s, AppTheme::color(Palette::red600), 0, 0.15, parent);
    case menuPlan::Status::future:
        break;
    }
    return new StatusChip(u"FUTURO"_s, AppTheme::color(Palette::blue600), 0, 0.15, parent);
}

// A compact text button whose 18 px icon and text share one colour.
QPushButton* cardButton(const QString& text, char32_t icon, const QColor& colour, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setIcon(UniversalIcon::toIcon(icon, colour, 18));
    Style::button(button, ButtonVariant::text, {.colour = colour, .size = ButtonSize::compact});
    return button;
}

} // namespace

AdminCanteenMenusScreen::AdminCanteenMenusScreen(const ScreenContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context) {
    PageScaffold scaffold(this, u"Piani Menu Mensa"_s, context);
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    // The builder receives the plans and the widget currently shown, so a reload can reuse the
    // list already on screen.
    m_body = new AsyncBody(
        context, supabaseMenuPlansProvider,
        [this](const QList<MenuPlan>& plans, QWidget* shown) { return buildList(plans, shown); },
        {.empty =
             [] {
                 return emptyState(
                     MaterialIcons::menu_book, u"Nessun Piano Menu"_s,
                     u"Non ci sono piani attivi. Clicca su \"Nuovo Piano\" per configurare il menu "
                     "settimanale per un periodo specifico."_s,
                     u"noPlansState"_s);
             }},
        page);
    m_body->setObjectName(u"menuPlansBody"_s);
    column->addWidget(m_body);
    scaffold.setBody(page);

    m_new = new FloatingActionButton(MaterialIcons::add, u"Nuovo Piano"_s, page);
    m_new->setObjectName(u"newPlanButton"_s);
    m_new->setColors(AppTheme::color(Palette::orange500), QColor(Qt::white));
    connect(m_new, &QPushButton::clicked, this, [this] { runDetached(this, openEditor(std::nullopt)); });
}

QWidget* AdminCanteenMenusScreen::buildList(const QList<MenuPlan>& plans, QWidget* shown) {
    // When keepList reports that the shown list can stay, it is returned as is and no new list is
    // built.
    if (keepList(m_list, shown, plans)) return shown;
    // Rows are keyed by plan id; each card is made without a parent.
    m_list = new SearchableList<MenuPlan>(
        {.id = [](const MenuPlan& plan) { return plan.id; },
         .makeRow = [this](const MenuPlan& plan) { return planCard(plan, nullptr); }});
    m_list->setItems(plans);
    // The 88 px bottom margin leaves room under the last card for the floating button.
    return scrollingList(m_list, {16, 16, 16, 88});
}

QWidget* AdminCanteenMenusScreen::planCard(const MenuPlan& plan, QWidget* parent) {
    // The period reads "Piano: dd/MM/yyyy - dd/MM/yyyy", from validFrom to validUntil.
    const QString title = u"Piano: "_s + ItalianDate::format(plan.validFrom, u"dd/MM/yyyy"_s) + u" - "_s +
                          ItalianDate::format(plan.validUntil, u"dd/MM/yyyy"_s);
    auto* card = new ListTile(
        title, {u"Questo piano copre i giorni da Lunedì a Venerdì per il periodo specificato."_s}, parent);
    card->setObjectName(u"menuPlanCard"_s);
    // Exposes the plan's id on the card widget itself.
    card->setProperty("planId", plan.id);
    card->setLeadingIcon(MaterialIcons::restaurant_menu, AppTheme::color(Palette::orange500));
    // Status is worked out once against Clock::now() when the card is built, not updated while it
    // stays on screen.
    StatusChip* chip = statusChip(menuPlan::status(plan, Clock::now()), card);
    chip->setObjectName(u"planStatusChip"_s);
    card->setTrailing(chip);

    auto* actions = new QWidget(card);
    auto* row = new QHBoxLayout(actions);
    row->setContentsMargins(0, 4, 0, 0);
    row->addStretch(1);
    QPushButton* remove =
        cardButton(u"Elimina"_s, MaterialIcons::delete_outline, AppTheme::color(Palette::red600), actions);
    remove->setObjectName(u"deletePlanButton"_s);
    QPushButton* edit =
        cardButton(u"Modifica"_s, MaterialIcons::edit, AppTheme::color(AppTheme::primary), actions);
    edit->setObjectName(u"editPlanButton"_s);
    row->addWidget(remove);
    row->addWidget(edit);
    card->setBelowSubtitles(actions);
    // Both buttons capture the plan by value; delete goes through writeOnPress, while edit starts
    // a detached editor.
    writeOnPress(remove, this, [this, plan] { return deletePlan(plan); });
    connect(edit, &QPushButton::clicked, this, [this, plan] { runDetached(this, openEditor(plan)); });
    return card;
}

QCoro::Task<> AdminCanteenMenusScreen::openEditor(std::optional<MenuPlan> plan) {
    // An empty optional opens the editor for a new plan.
    auto sheet = ::openSheet<MenuPlanBottomSheet>(this, m_context, std::move(plan));
    co_await std::move(sheet);
}

QCoro::Task<> AdminCanteenMenusScreen::deletePlan(MenuPlan plan) {
    // The write captures the container by reference and only the id by value, so it does not read
    // this screen or the plan copy.
    state::ProviderContainer& container = m_context.container();
    ConfirmDialogOptions question{
        .title = u"Elimina Piano Menu"_s,
        .text = u"Sei sicuro di voler eliminare questo piano? I menu associati non saranno più visibili."_s,
        .confirmLabel = u"Elimina"_s,
        .titleIcon = MaterialIcons::delete_};
    const QString planId = plan.id;
    // Invalidation follows the delete: if deleteMenuPlan throws, the exception leaves the task
    // first and the provider is left as it was.
    std::function<QCoro::Task<>()> write = [&container, planId]() -> QCoro::Task<> {
        const SupabaseDataService data = container.read(supabaseDataServiceProvider);
        co_await data.deleteMenuPlan(planId);
        container.invalidate(supabaseMenuPlansProvider);
    };
    // The dialog's options, the write and the "Piano eliminato" text go to confirmedWrite
    // together.
    auto deleting = confirmedWrite(this, std::move(question), std::move(write), u"Piano eliminato"_s);
    co_await std::move(deleting);
}
