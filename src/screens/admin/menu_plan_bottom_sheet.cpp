/*
 * Edits a menu plan: its validity period and five weekday cards, each a FormFields over
 * DailyMenuPlan plus a bread check box. Dates change only through pickDate; after a new start, it
 * moves the end with menuPlan::endAfterNewStart. save collects the typed days, lets
 * menuPlan::weeklySchedule drop the empty ones, and gives FormSave a write that creates or updates
 * the plan under the signed-in school. When an update finds the plan deleted, m_editing is reset
 * so the next press creates it under m_newId. A write that stored the plan closes the overlay with
 * true.
 */
#include "screens/admin/menu_plan_bottom_sheet.h"

#include "services/data/guarded_write.h"
#include "services/data/supabase_data_service.h"
#include "services/providers/canteen_providers.h"
#include "services/providers/providers.h"
#include "services/providers/signed_in_school.h"
#include "services/rules/menu_plans.h"
#include "state/provider_container.h"
#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "theme/material_icons.h"
#include "utils/clock.h"
#include "utils/italian_date.h"
#include "utils/run_detached.h"
#include "widgets/box_layouts.h"
#include "widgets/date_pickers.h"
#include "widgets/form_save.h"
#include "widgets/premium_card.h"
#include "widgets/progress_button.h"
#include "widgets/sheet_scaffold.h"
#include "widgets/snackbar.h"
#include "widgets/text_field.h"
#include "widgets/themed_label.h"
#include "widgets/universal_icon.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QUuid>
#include <QVBoxLayout>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QList<FormField<DailyMenuPlan>>& dishTable() {
    // The order matters: dayCard places entries 0 to 3 above the bread box and entry 4 (fruit or
    // dessert) below it.
    static const QList<FormField<DailyMenuPlan>> table{
        {u"breakfast"_s, u"Colazione"_s, MaterialIcons::free_breakfast, false, &DailyMenuPlan::breakfast},
        {u"firstCourse"_s, u"Primo Piatto"_s, MaterialIcons::ramen_dining, false,
         &DailyMenuPlan::firstCourse},
        {u"secondCourse"_s, u"Secondo Piatto"_s, MaterialIcons::set_meal, false,
         &DailyMenuPlan::secondCourse},
        {u"sideDish"_s, u"Contorno"_s, MaterialIcons::eco, false, &DailyMenuPlan::sideDish},
        {u"fruitOrDessert"_s, u"Frutta / Dessert"_s, MaterialIcons::cake, false,
         &DailyMenuPlan::fruitOrDessert}};
    return table;
}

QLabel* sheetHeading(const QString& text, QWidget* parent) {
    return themedLabel(text, AppTheme::font(TextStyle::bodyLarge, QFont::Bold), AppTheme::textDark, parent);
}

} // namespace

MenuPlanBottomSheet::MenuPlanBottomSheet(const ScreenContext& context, std::optional<MenuPlan> editing,
                                         QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_editing(std::move(editing))
    , m_newId(QUuid::createUuid().toString(QUuid::WithoutBraces)) {
    setObjectName(u"MenuPlanBottomSheet"_s);
    if (m_editing) {
        m_start = m_editing->validFrom;
        m_end = m_editing->validUntil;
    } else {
        m_start = menuPlan::defaultStart(Clock::today());
        m_end = menuPlan::defaultEnd(m_start);
    }

    SheetScaffold scaffold(this, u"Piano Menu Settimanale"_s, QString(), {.spacing = 12, .scrolls = true});
    scaffold.titleLabel()->setAlignment(Qt::AlignCenter);
    QVBoxLayout* column = scaffold.column();
    QWidget* body = scaffold.body();

    column->addWidget(sheetHeading(u"Periodo di validità"_s, body));
    auto* dates = new QHBoxLayout;
    dates->setSpacing(12);
    m_startField = new TextField(u"Valido Dal"_s, u"validFromLineEdit"_s, body);
    m_startField->setPrefixIcon(MaterialIcons::calendar_today);
    // Read-only: a date changes only through the picker that a click opens.
    m_startField->setReadOnly(true);
    m_endField = new TextField(u"Valido Al"_s, u"validUntilLineEdit"_s, body);
    m_endField->setPrefixIcon(MaterialIcons::event);
    m_endField->setReadOnly(true);
    dates->addWidget(m_startField, 1);
    dates->addWidget(m_endField, 1);
    column->addLayout(dates);
    connect(m_startField, &TextField::clicked, this, [this] { runDetached(this, pickDate(true)); });
    connect(m_endField, &TextField::clicked, this, [this] { runDetached(this, pickDate(false)); });

    column->addWidget(sheetHeading(u"Pietanze Giornaliere"_s, body));
    for (int weekday = 0; weekday < 5; ++weekday)
        column->addWidget(dayCard(weekday));

    m_saving = new FormSave(this, context, {});
    m_save = m_saving->saveButton(u"SALVA PIANO MENU"_s, u"saveMenuPlanButton"_s,
                                  [this] { runDetached(this, save()); });
    Style::button(m_save, ButtonVariant::primary, {.colour = AppTheme::color(Palette::orange500)});
    scaffold.footer()->addWidget(m_save);
    // The guards need the cards, the bread boxes and the date fields to exist, so they come after
    // the day loop and the date row.
    for (const auto& day : m_days)
        m_saving->guard(day->widgets());
    for (QCheckBox* box : m_bread)
        m_saving->guard(box);
    m_saving->guard({m_startField, m_endField});
    showDates();
}

MenuPlanBottomSheet::~MenuPlanBottomSheet() = default;

QWidget* MenuPlanBottomSheet::dayCard(int weekday) {
    auto* content = new QWidget;
    auto* column = columnLayout(content, 8, {16, 14, 16, 14});
    column->addWidget(
        themedLabel(weekdayNames.at(weekday), AppTheme::font(TextStyle::title), Palette::orange500, content));

    auto fields = std::make_unique<FormFields<DailyMenuPlan>>(dishTable(), content);
    // The schedule is keyed "1" to "5": weekday 0 (Monday) reads key "1". A day missing from the
    // plan loads as an empty DailyMenuPlan.
    const QString key = QString::number(weekday + 1);
    const DailyMenuPlan loaded =
        m_editing ? m_editing->weeklySchedule.value(key, DailyMenuPlan{}) : DailyMenuPlan{};
    fields->setValue(loaded);
    for (int i = 0; i < 4; ++i)
        column->addWidget(fields->fields().at(i));

    auto* bread = new QCheckBox(u"Pane"_s, content);
    bread->setObjectName(u"breadCheckBox"_s);
    bread->setIcon(
        UniversalIcon::toIcon(MaterialIcons::bakery_dining, AppTheme::color(Palette::amber700), 20));
    bread->setChecked(loaded.hasBread);
    m_bread.at(weekday) = bread;
    column->addWidget(bread);
    column->addWidget(fields->fields().at(4));
    m_days.at(weekday) = std::move(fields);

    // A card, not a ListTile: it holds the day's dish fields under its name.
    auto* card = new PremiumCard(content);
    card->setObjectName(u"weekdayCard"_s);
    card->setAccessibleName(weekdayNames.at(weekday));
    card->setOutline(AppTheme::color(Palette::grey300));
    return card;
}

TextField* MenuPlanBottomSheet::dishField(int weekday, const QString& key) const {
    // std::array::at throws std::out_of_range for a weekday outside 0 to 4.
    return m_days.at(weekday)->field(key);
}

void MenuPlanBottomSheet::showDates() {
    m_startField->setText(ItalianDate::format(m_start, u"dd/MM/yyyy"_s));
    m_endField->setText(ItalianDate::format(m_end, u"dd/MM/yyyy"_s));
}

QCoro::Task<> MenuPlanBottomSheet::pickDate(bool start) {
    QPointer<MenuPlanBottomSheet> self(this);
    const auto [first, last] = menuPlan::pickerBounds(Clock::today());
    // The picker opens on the date the field holds now, within the bounds menuPlan::pickerBounds
    // derives from today.
    const std::optional<QDate> picked = co_await DatePicker::pick(this, start ? m_start : m_end, first, last);
    if (!self || !picked) co_return;
    if (start) {
        m_start = *picked;
        m_end = menuPlan::endAfterNewStart(m_start, m_end);
    } else {
        // Not checked against the start here: the save refuses an end before it.
        m_end = *picked;
    }
    showDates();
}

QCoro::Task<> MenuPlanBottomSheet::save() {
    // A press while a save is running is ignored, not queued.
    if (m_saving->isSaving()) co_return;
    // For example, a start on a Monday with an end on the Friday before is refused before anything
    // is read.
    if (m_end < m_start) {
        Snackbar::show(this, u"La data di fine non può essere precedente alla data di inizio."_s,
                       SnackbarKind::Error);
        co_return;
    }
    std::array<DailyMenuPlan, 5> typed;
    for (int weekday = 0; weekday < 5; ++weekday) {
        typed.at(weekday) = m_days.at(weekday)->value();
        // The bread flag is not in the dish table, so it is taken from the day's check box.
        typed.at(weekday).hasBread = m_bread.at(weekday)->isChecked();
    }
    MenuPlan plan;
    plan.weeklySchedule = menuPlan::weeklySchedule(typed);
    // Empty when all five days were left out, that is, when none has a dish or bread.
    if (plan.weeklySchedule.isEmpty()) {
        Snackbar::show(this, u"Inserisci almeno una pietanza per un giorno."_s, SnackbarKind::Error);
        co_return;
    }
    // An edited plan keeps its id; a new one uses the id made at construction.
    plan.id = m_editing ? m_editing->id : m_newId;
    plan.validFrom = m_start;
    plan.validUntil = m_end;

    QPointer<MenuPlanBottomSheet> self(this);
    state::ProviderContainer& container = m_context.container();
    const bool isNew = !m_editing;
    // The columns as opened, the plan and the flags are copied into the write, so it does not read
    // the sheet's members after it starts.
    const OpenedColumns opened = m_opened;
    // Nobody signed in: nothing is written and the sheet stays open, silently.
    auto wrote = std::make_shared<bool>(false);
    auto gone = std::make_shared<bool>(false);
    std::function<QCoro::Task<>()> write = [&container, plan, isNew, wrote, gone, opened]() -> QCoro::Task<> {
        MenuPlan stored = plan;
        const std::optional<SignedInSchool> school = co_await signedInSchool(container);
        if (!school) co_return;
        stored.schoolId = school->schoolId;
        const SupabaseDataService data = container.read(supabaseDataServiceProvider);
        if (isNew) {
            co_await data.createMenuPlan(stored);
        } else {
            // When the update is stale, reloadOnStale runs this reload, which invalidates the menu
            // plans provider.
            std::function<void()> reload = [&container] { container.invalidate(supabaseMenuPlansProvider); };
            auto updating = reloadOnStale(data.updateMenuPlan(stored, opened), reload);
            co_await updateOrOffer(
                std::move(updating), gone,
                u"Questo piano menu è stato eliminato nel frattempo da qualcun altro: premi "
                "di nuovo «SALVA PIANO MENU» per salvarlo come nuovo piano, o chiudi."_s);
        }
        *wrote = true;
        // Reached after a create or an update, so the plans are read again either way.
        container.invalidate(supabaseMenuPlansProvider);
    };
    auto running = m_saving->run(std::move(write));
    const bool saved = co_await std::move(running);
    if (!self) co_return;
    // What is typed stays: the next press saves it as a new plan.
    if (*gone) m_editing.reset();
    // saved can be true while wrote is false, when nobody was signed in; only both together close
    // the sheet.
    if (!saved || !*wrote) co_return;
    const QPointer<QWidget> window = this->window();
    // The sheet's result is true (Result is bool). The window was taken first because closing may
    // take the sheet away.
    ModalOverlay::closeWith(this, true);
    if (window) Snackbar::show(window, u"Piano menu salvato con successo!"_s, SnackbarKind::Success);
}
