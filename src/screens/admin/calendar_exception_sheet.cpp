/*
 * Builds and saves the sheet for a calendar exception: a day or date range, an event type with the
 * fields it uses, and opening or closing times. A new sheet starts on today. One opened on a run
 * (an existing exception whose days may be several rows) starts from the run's entry. It also
 * records the first row's columns as OpenedColumns, which the guarded update compares against. The
 * day, range and time buttons await pickers and then call showState, which relabels the buttons
 * and shows only the controls the chosen type uses. save assembles working(), inserts a new row or
 * applies a planned run edit, then reloads the list through written. Finally it closes the sheet
 * or reports why not.
 */
#include "screens/admin/calendar_exception_sheet.h"

#include "screens/shared/calendar/calendar_event_card.h"
#include "services/data/guarded_write.h"
#include "services/data/supabase_data_service.h"
#include "services/providers/providers.h"
#include "services/providers/signed_in_school.h"
#include "state/provider_container.h"
#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "theme/material_icons.h"
#include "theme/surface_style.h"
#include "utils/clock.h"
#include "utils/italian_date.h"
#include "utils/run_detached.h"
#include "widgets/date_pickers.h"
#include "widgets/error_handler.h"
#include "widgets/form_fields.h"
#include "widgets/gone_row.h"
#include "widgets/outlined_icon_button.h"
#include "widgets/progress_button.h"
#include "widgets/sheet_scaffold.h"
#include "widgets/snackbar.h"
#include "widgets/themed_label.h"
#include "widgets/toggle_switch.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>
#include <tuple>

using namespace Qt::StringLiterals;

namespace {

QLabel* heading(const QString& text, QWidget* parent) {
    return themedLabel(text, AppTheme::font(TextStyle::bodyLarge, QFont::Bold), AppTheme::textDark, parent);
}

// An unset time shows the caller's placeholder instead, such as "Orario Apertura".
QString timeText(const std::optional<QTime>& time, const QString& missing) {
    return time ? ItalianDate::format(*time, u"HH:mm"_s) : missing;
}

// One choice per type, in allCalendarEventTypes order, with the label, icon and colour the
// calendar view gives it. This keeps the choices matching the calendar's cards.
QList<FieldChoice> eventTypes() {
    QList<FieldChoice> types;
    for (CalendarEventType type : allCalendarEventTypes) {
        const calendarView::CalendarEventStyle style = calendarView::calendarEventStyle(type);
        types.append({style.label, QVariant::fromValue(type), style.icon, {}, style.color});
    }
    return types;
}

// Built once. Each row binds a key to a SchoolCalendarEvent member. typeBox, offsiteSwitch,
// offsiteRow, descriptionField and the constructor find their controls by these same keys.
const QList<FormField<SchoolCalendarEvent>>& exceptionFieldTable() {
    static const QList<FormField<SchoolCalendarEvent>> table{
        {.key = u"eventType"_s,
         .label = u"Tipo di Evento"_s,
         .member = &SchoolCalendarEvent::type,
         .look = {.kind = FieldKind::choice,
                  .choices = eventTypes(),
                  .caption = FieldLook::Caption::heading}},
        {.key = u"offsite"_s,
         .label = u"Evento fuori sede (Gita)"_s,
         .member = &SchoolCalendarEvent::isOffsite,
         .look = {.kind = FieldKind::toggle,
                  .note = u"Disattiva promemoria mensa e uscite per questo giorno"_s}},
        {.key = u"description"_s,
         .label = u"Motivazione"_s,
         .member = &SchoolCalendarEvent::description,
         .look = {.hint = u"Es. Festa Nazionale, Lavori in corso..."_s}},
    };
    return table;
}

} // namespace

CalendarExceptionSheet::~CalendarExceptionSheet() = default;

QComboBox* CalendarExceptionSheet::typeBox() const {
    return m_fields->control<QComboBox>(u"eventType"_s);
}

ToggleSwitch* CalendarExceptionSheet::offsiteSwitch() const {
    return m_fields->control<ToggleSwitch>(u"offsite"_s);
}

QWidget* CalendarExceptionSheet::offsiteRow() const {
    return m_fields->widget(u"offsite"_s);
}

TextField* CalendarExceptionSheet::descriptionField() const {
    return m_fields->field(u"description"_s);
}

// Ten years in all, centred on today: five back and five ahead. Both date pickers use these
// bounds.
std::pair<QDate, QDate> CalendarExceptionSheet::pickerBounds(QDate today) {
    return {today.addYears(-5), today.addYears(5)};
}

CalendarExceptionSheet::CalendarExceptionSheet(const ScreenContext& context, QWidget* page,
                                               std::optional<calendarView::CalendarRun> run,
                                               std::function<void()> written, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_page(page)
    , m_run(std::move(run))
    , m_written(std::move(written))
    , m_newId(SchoolCalendarEvent::newId(Clock::now().toMSecsSinceEpoch())) {
    setObjectName(u"CalendarExceptionSheet"_s);
    if (m_run) {
        // Compared with the run's first row, the one an edit writes.
        m_opened =
            OpenedColumns((m_run->members.isEmpty() ? m_run->entry : m_run->members.constFirst()).toJson());
        const SchoolCalendarEvent& entry = m_run->entry;
        m_date = entry.date.date();
        if (entry.endDate) m_endDate = entry.endDate->date();
        m_kind = entry.type;
        m_startTime = entry.startTime;
        m_endTime = entry.endTime;
    } else {
        // A new exception starts as the single day today, with no times set.
        m_date = Clock::today();
    }

    SheetScaffold scaffold(this, u"Nuova Eccezione"_s, QString(), {.spacing = 12, .scrolls = true});
    QVBoxLayout* column = scaffold.column();

    column->addWidget(heading(u"Seleziona Giorno o Periodo"_s, this));
    std::tie(m_day, m_range) =
        addOutlinedButtonPair(column, {MaterialIcons::calendar_today, {}, u"singleDayButton"_s},
                              {MaterialIcons::date_range, {}, u"rangeButton"_s}, this);
    connect(m_day, &QPushButton::clicked, this, [this] { runDetached(this, pickDay()); });
    connect(m_range, &QPushButton::clicked, this, [this] { runDetached(this, pickRange()); });

    column->addWidget(Style::dividerLine(this));

    // The form builds the type, off-site and description controls from the table. The loop places
    // them in that order under the divider.
    m_fields = std::make_unique<FormFields<SchoolCalendarEvent>>(exceptionFieldTable(), this);
    for (const QString& key : {u"eventType"_s, u"offsite"_s, u"description"_s})
        column->addWidget(m_fields->widget(key));
    m_fields->onChange(u"eventType"_s, this, [this] {
        // Only the kind changes: times and the off-site flag chosen before stay, and are saved.
        m_kind = m_fields->value().type;
        showState();
    });

    m_hours = new QWidget(this);
    auto* hours = new QVBoxLayout(m_hours);
    hours->setContentsMargins(0, 0, 0, 0);
    hours->addWidget(heading(u"Orari"_s, m_hours));
    std::tie(m_start, m_end) =
        addOutlinedButtonPair(hours, {MaterialIcons::access_time, {}, u"startTimeButton"_s},
                              {MaterialIcons::access_time, {}, u"endTimeButton"_s}, m_hours);
    // The hours block sits after the form fields. showState hides it whole for a closure and
    // chooses which of its two buttons show.
    column->addWidget(m_hours);
    connect(m_start, &QPushButton::clicked, this, [this] { runDetached(this, pickTime(true)); });
    connect(m_end, &QPushButton::clicked, this, [this] { runDetached(this, pickTime(false)); });

    m_save = new ProgressButton(u"SALVA ECCEZIONI"_s, this);
    m_save->setObjectName(u"saveExceptionButton"_s);
    m_save->setMinimumHeight(50);
    Style::button(m_save, ButtonVariant::primary);
    // The button's action is save; the coroutine it returns is what the button runs on a press.
    m_save->setAction([this] { return save(); });
    scaffold.footer()->addWidget(m_save);

    // Fills the form from the run's entry, or from a blank event for a new one. It must come
    // before showState, whose visibility rules read m_kind.
    m_fields->setValue(m_run ? m_run->entry : SchoolCalendarEvent{});
    showState();
}

// Relabels and shows per state. A range puts "Giorno Singolo" on the day button and "dd MMM - dd
// MMM" on the other; a single day shows its full date beside "Intervallo". The off-site row shows
// only for a special event. The hours block is hidden for a closure. Start shows for opening and
// special event, end for early dismissal and special event, so another type shows the "Orari"
// heading with neither button. For example, an early dismissal with no time shows only "Orario
// Chiusura".
void CalendarExceptionSheet::showState() {
    if (m_endDate) {
        m_day->setText(u"Giorno Singolo"_s);
        m_range->setText(ItalianDate::format(m_date, u"dd MMM"_s) + u" - "_s +
                         ItalianDate::format(*m_endDate, u"dd MMM"_s));
    } else {
        m_day->setText(ItalianDate::format(m_date, u"dd MMM yyyy"_s));
        m_range->setText(u"Intervallo"_s);
    }
    m_fields->widget(u"offsite"_s)->setVisible(m_kind == CalendarEventType::specialEvent);
    m_hours->setVisible(m_kind != CalendarEventType::closure);
    m_start->setVisible(m_kind == CalendarEventType::opening || m_kind == CalendarEventType::specialEvent);
    m_end->setVisible(m_kind == CalendarEventType::earlyDismissal ||
                      m_kind == CalendarEventType::specialEvent);
    m_start->setText(timeText(m_startTime, u"Orario Apertura"_s));
    m_end->setText(timeText(m_endTime, m_kind == CalendarEventType::earlyDismissal ? u"Orario Chiusura"_s
                                                                                   : u"Orario Fine"_s));
}

// Starts from the sheet's own dates and times, as midnight date-times. It keeps the run's id when
// editing, then hands the event to the form, which adds the fields it owns: type, off-site and
// description.
SchoolCalendarEvent CalendarExceptionSheet::working() const {
    SchoolCalendarEvent event;
    if (m_run) event.id = m_run->entry.id;
    event.date = QDateTime(m_date, QTime(0, 0));
    if (m_endDate) event.endDate = QDateTime(*m_endDate, QTime(0, 0));
    event.startTime = m_startTime;
    event.endTime = m_endTime;
    return m_fields->value(event);
}

// Picking a single day drops any end date, turning a range back into one day.
QCoro::Task<> CalendarExceptionSheet::pickDay() {
    QPointer<CalendarExceptionSheet> self(this);
    const auto [first, last] = pickerBounds(Clock::today());
    const std::optional<QDate> picked = co_await DatePicker::pick(this, m_date, first, last);
    if (!self || !picked) co_return;
    m_date = *picked;
    m_endDate.reset();
    showState();
}

QCoro::Task<> CalendarExceptionSheet::pickRange() {
    QPointer<CalendarExceptionSheet> self(this);
    const auto [first, last] = pickerBounds(Clock::today());
    // Without a range the picker opens on the chosen day and the day after it.
    const DateRange initial{m_date, m_endDate.value_or(m_date.addDays(1))};
    const std::optional<DateRange> picked = co_await DatePicker::pickRange(this, initial, first, last);
    if (!self || !picked) co_return;
    m_date = picked->start;
    m_endDate = picked->end;
    showState();
}

QCoro::Task<> CalendarExceptionSheet::pickTime(bool start) {
    QPointer<CalendarExceptionSheet> self(this);
    // The pickers open at fixed times, not at the time already chosen.
    const std::optional<QTime> picked = co_await TimePicker::pick(this, start ? QTime(8, 0) : QTime(16, 0));
    if (!self || !picked) co_return;
    (start ? m_startTime : m_endTime) = *picked;
    showState();
}

QCoro::Task<> CalendarExceptionSheet::save() {
    // Nothing is written without a description; the sheet stays open with a notice.
    if (descriptionField()->text().isEmpty()) {
        Snackbar::show(this, u"Inserisci una descrizione"_s);
        co_return;
    }
    // Everything the write needs is copied first: the sheet may be closed while it runs.
    QPointer<CalendarExceptionSheet> self(this);
    const ScreenContext context = m_context;
    state::ProviderContainer& container = context.container();
    const QPointer<QWidget> page = m_page;
    const std::optional<calendarView::CalendarRun> run = m_run;
    const std::function<void()> written = m_written;
    const OpenedColumns opened = m_opened;
    const QString newId = m_newId;
    // Handed to updateOrOffer and read after the writes. When it is set, m_run is cleared, so the
    // next press inserts with newId.
    auto gone = std::make_shared<bool>(false);
    SchoolCalendarEvent event = working();
    event.description = event.description.trimmed();
    // A run's first day gone cannot be saved again as new over its other days: said once, the sheet
    // closes with the reason typed on the clipboard, the other days as they are.
    const GoneRow runGone(
        u"Un giorno di questa eccezione è stato eliminato nel frattempo da qualcun altro: la "
        "scheda si chiude, gli altri giorni restano come sono"_s,
        u"la motivazione scritta è stata copiata negli appunti"_s, event.description);

    std::exception_ptr failure;
    bool wrote = false;
    bool noProfile = false;
    try {
        // With no signed-in school nothing is written, and the sheet reports "Utente non trovato".
        const std::optional<SignedInSchool> school = co_await signedInSchool(container);
        if (school) {
            event.schoolId = school->schoolId;
            const SupabaseDataService service = container.read(supabaseDataServiceProvider);
            if (run) {
                // Splits the edit into one row to update and the ids of rows to delete.
                const calendarView::RunEdit edit = calendarView::planRunEdit(*run, event);
                // A first day gone meanwhile throws here: the run's other days are not touched.
                auto updating = service.updateCalendarEvent(edit.update, opened);
                // A single day gone can be saved again as new; a run's other days stay, so a new row
                // would lie over them: the list is read again instead.
                if (run->members.size() > 1)
                    co_await runGone.guard(std::move(updating));
                else
                    co_await updateOrOffer(
                        std::move(updating), gone,
                        u"Questa eccezione è stata eliminata nel frattempo da qualcun altro: premi di nuovo "
                        "«SALVA ECCEZIONI» per salvarla come nuova, o chiudi."_s);
                // Set before the deletions, so the list is reloaded even if a deletion then
                // throws.
                wrote = true;
                // Each deletion is awaited before the next. A failure stops the rest and is shown
                // as the save's error.
                for (const QString& id : edit.removedIds)
                    co_await service.deleteCalendarEvent(id);
            } else {
                event.id = newId;
                co_await service.insertCalendarEvent(event);
                wrote = true;
            }
        } else {
            noProfile = true;
        }
    } catch (const StaleWriteError&) {
        // Kept so it can be shown after written() has run and the sheet's state has been checked.
        failure = std::current_exception();
        wrote = true; // nothing written, but the list is stale: it is read again
    } catch (...) {
        failure = std::current_exception();
    }
    // A run whose first row was written but whose other rows stayed shows as it now is.
    if (wrote && written) written();
    // A sheet closed meanwhile hears nothing more: the list shows what was written.
    if (!self) co_return;
    // What is typed stays: the next press saves it as a new exception.
    if (*gone) m_run.reset();
    // When runGone kept the typed text for a run whose first day vanished, the error is shown and
    // the sheet is dismissed instead of staying open.
    if (runGone.keepTyped()) {
        ErrorHandler::showError(self, failure);
        ModalOverlay::dismiss(self);
        co_return;
    }
    // Any other failure is shown and the sheet stays open with what was typed, ready for another
    // press.
    if (failure) {
        ErrorHandler::showError(self, failure);
        co_return;
    }
    if (noProfile) {
        ErrorHandler::showError(self, u"Utente non trovato"_s);
        co_return;
    }
    // On success the overlay closes with true. The confirmation goes to the page, and only while
    // it is still visible, since the sheet itself is closing.
    ModalOverlay::closeWith(self, true);
    if (page && page->isVisible()) Snackbar::show(page, u"Eccezione salvata con successo."_s);
}
