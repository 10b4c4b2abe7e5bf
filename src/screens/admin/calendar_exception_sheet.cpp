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
#include "widgets/progress_button.h"
#include "widgets/sheet_scaffold.h"
#include "widgets/snackbar.h"
#include "widgets/text_field.h"
#include "widgets/themed_label.h"
#include "widgets/toggle_switch.h"
#include "widgets/universal_icon.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

using namespace Qt::StringLiterals;

namespace {

QLabel* heading(const QString& text, QWidget* parent) {
    return themedLabel(text, AppTheme::font(TextStyle::bodyLarge, QFont::Bold), AppTheme::textDark, parent);
}

QPushButton* outlinedButton(char32_t icon, const QString& name, QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setIcon(UniversalIcon::toIcon(icon, AppTheme::color(AppTheme::primary), 18));
    Style::button(button, ButtonVariant::outlined);
    return button;
}

QString timeText(const std::optional<QTime>& time, const QString& missing) {
    return time ? ItalianDate::format(*time, u"HH:mm"_s) : missing;
}

} // namespace

std::pair<QDate, QDate> CalendarExceptionSheet::pickerBounds(QDate today) {
    return {today.addYears(-5), today.addYears(5)};
}

CalendarExceptionSheet::CalendarExceptionSheet(const ScreenContext& context, QWidget* page,
                                               std::optional<calendarview::CalendarRun> run,
                                               std::function<void()> written, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_page(page)
    , m_run(std::move(run))
    , m_written(std::move(written)) {
    setObjectName(u"CalendarExceptionSheet"_s);
    if (m_run) {
        const SchoolCalendarEvent& entry = m_run->entry;
        m_date = entry.date.date();
        if (entry.endDate) m_endDate = entry.endDate->date();
        m_kind = entry.type;
        m_startTime = entry.startTime;
        m_endTime = entry.endTime;
        m_isOffsite = entry.isOffsite;
    } else {
        m_date = Clock::today();
    }

    SheetScaffold scaffold(this, u"Nuova Eccezione"_s, QString(), {.spacing = 12, .scrolls = true});
    QVBoxLayout* column = scaffold.column();

    column->addWidget(heading(u"Seleziona Giorno o Periodo"_s, this));
    auto* dates = new QHBoxLayout;
    dates->setSpacing(12);
    m_day = outlinedButton(MaterialIcons::calendar_today, u"singleDayButton"_s, this);
    m_range = outlinedButton(MaterialIcons::date_range, u"rangeButton"_s, this);
    dates->addWidget(m_day, 1);
    dates->addWidget(m_range, 1);
    column->addLayout(dates);
    connect(m_day, &QPushButton::clicked, this, [this] { runDetached(this, pickDay()); });
    connect(m_range, &QPushButton::clicked, this, [this] { runDetached(this, pickRange()); });

    column->addWidget(Style::dividerLine(this));

    auto* typeLabel = heading(u"Tipo di Evento"_s, this);
    column->addWidget(typeLabel);
    m_type = new QComboBox(this);
    m_type->setObjectName(u"eventTypeComboBox"_s);
    m_type->setAccessibleName(u"Tipo di Evento"_s);
    m_type->setMinimumHeight(44);
    m_type->setFont(AppTheme::bodyLarge());
    for (CalendarEventType type : allCalendarEventTypes) {
        const calendarview::CalendarEventStyle style = calendarview::calendarEventStyle(type);
        m_type->addItem(UniversalIcon::toIcon(style.icon, style.color, 20), style.label,
                        QVariant::fromValue(type));
    }
    typeLabel->setBuddy(m_type);
    column->addWidget(m_type);
    connect(m_type, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index < 0) return;
        // Only the kind changes: times and the off-site flag chosen before stay, and are saved.
        m_kind = m_type->itemData(index).value<CalendarEventType>();
        showState();
    });

    m_offsiteRow = new QWidget(this);
    auto* offsite = new QHBoxLayout(m_offsiteRow);
    offsite->setContentsMargins(0, 4, 0, 4);
    auto* offsiteTexts = new QVBoxLayout;
    offsiteTexts->setSpacing(2);
    const QString offsiteTitle = u"Evento fuori sede (Gita)"_s;
    offsiteTexts->addWidget(themedLabel(offsiteTitle, AppTheme::font(TextStyle::body, QFont::DemiBold),
                                        AppTheme::textDark, m_offsiteRow));
    offsiteTexts->addWidget(wrappedLabel(u"Disattiva promemoria mensa e uscite per questo giorno"_s,
                                         AppTheme::font(TextStyle::footnote), AppTheme::textGrey,
                                         m_offsiteRow));
    offsite->addLayout(offsiteTexts, 1);
    m_offsite = new ToggleSwitch(m_offsiteRow);
    m_offsite->setObjectName(u"offsiteSwitch"_s);
    m_offsite->setAccessibleName(offsiteTitle);
    offsite->addWidget(m_offsite);
    column->addWidget(m_offsiteRow);
    connect(m_offsite, &ToggleSwitch::toggled, this, [this](bool on) { m_isOffsite = on; });

    m_description = new TextField(u"Motivazione"_s, u"descriptionLineEdit"_s, this);
    m_description->setHint(u"Es. Festa Nazionale, Lavori in corso..."_s);
    if (m_run) m_description->setText(m_run->entry.description);
    column->addWidget(m_description);

    m_hours = new QWidget(this);
    auto* hours = new QVBoxLayout(m_hours);
    hours->setContentsMargins(0, 0, 0, 0);
    hours->addWidget(heading(u"Orari"_s, m_hours));
    auto* times = new QHBoxLayout;
    times->setSpacing(12);
    m_start = outlinedButton(MaterialIcons::access_time, u"startTimeButton"_s, m_hours);
    m_end = outlinedButton(MaterialIcons::access_time, u"endTimeButton"_s, m_hours);
    times->addWidget(m_start, 1);
    times->addWidget(m_end, 1);
    hours->addLayout(times);
    column->addWidget(m_hours);
    connect(m_start, &QPushButton::clicked, this, [this] { runDetached(this, pickTime(true)); });
    connect(m_end, &QPushButton::clicked, this, [this] { runDetached(this, pickTime(false)); });

    m_save = new ProgressButton(u"SALVA ECCEZIONI"_s, this);
    m_save->setObjectName(u"saveExceptionButton"_s);
    m_save->setMinimumHeight(50);
    Style::button(m_save, ButtonVariant::primary);
    m_save->setAction([this] { return save(); });
    scaffold.footer()->addWidget(m_save);

    m_type->setCurrentIndex(int(m_kind));
    m_offsite->setChecked(m_isOffsite);
    showState();
}

void CalendarExceptionSheet::showState() {
    if (m_endDate) {
        m_day->setText(u"Giorno Singolo"_s);
        m_range->setText(ItalianDate::format(m_date, u"dd MMM"_s) + u" - "_s +
                         ItalianDate::format(*m_endDate, u"dd MMM"_s));
    } else {
        m_day->setText(ItalianDate::format(m_date, u"dd MMM yyyy"_s));
        m_range->setText(u"Intervallo"_s);
    }
    m_offsiteRow->setVisible(m_kind == CalendarEventType::specialEvent);
    m_hours->setVisible(m_kind != CalendarEventType::closure);
    m_start->setVisible(m_kind == CalendarEventType::opening || m_kind == CalendarEventType::specialEvent);
    m_end->setVisible(m_kind == CalendarEventType::earlyDismissal ||
                      m_kind == CalendarEventType::specialEvent);
    m_start->setText(timeText(m_startTime, u"Orario Apertura"_s));
    m_end->setText(timeText(m_endTime, m_kind == CalendarEventType::earlyDismissal ? u"Orario Chiusura"_s
                                                                                   : u"Orario Fine"_s));
}

SchoolCalendarEvent CalendarExceptionSheet::working() const {
    SchoolCalendarEvent event;
    if (m_run) event.id = m_run->entry.id;
    event.date = QDateTime(m_date, QTime(0, 0));
    if (m_endDate) event.endDate = QDateTime(*m_endDate, QTime(0, 0));
    event.type = m_kind;
    event.description = m_description->text();
    event.startTime = m_startTime;
    event.endTime = m_endTime;
    event.isOffsite = m_isOffsite;
    return event;
}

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
    if (m_description->text().isEmpty()) {
        Snackbar::show(this, u"Inserisci una descrizione"_s);
        co_return;
    }
    // Everything the write needs is copied first: the sheet may be closed while it runs.
    QPointer<CalendarExceptionSheet> self(this);
    const ScreenContext context = m_context;
    state::ProviderContainer& container = context.container();
    const QPointer<QWidget> page = m_page;
    const std::optional<calendarview::CalendarRun> run = m_run;
    const std::function<void()> written = m_written;
    SchoolCalendarEvent event = working();
    event.description = event.description.trimmed();

    std::exception_ptr failure;
    bool wrote = false;
    bool noProfile = false;
    try {
        const std::optional<SignedInSchool> school = co_await signedInSchool(container);
        if (school) {
            event.schoolId = school->schoolId;
            const SupabaseDataService service = container.read(supabaseDataServiceProvider);
            if (run) {
                const calendarview::RunEdit edit = calendarview::planRunEdit(*run, event);
                // A first day gone meanwhile throws here: the run's other days are not touched.
                co_await service.updateCalendarEvent(edit.update);
                wrote = true;
                for (const QString& id : edit.removedIds)
                    co_await service.deleteCalendarEvent(id);
            } else {
                event.id = SchoolCalendarEvent::newId(Clock::now().toMSecsSinceEpoch());
                co_await service.insertCalendarEvent(event);
                wrote = true;
            }
        } else {
            noProfile = true;
        }
    } catch (const StaleWriteError&) {
        failure = std::current_exception();
        wrote = true; // nothing written, but the list is stale: it is read again
    } catch (...) {
        failure = std::current_exception();
    }
    // A run whose first row was written but whose other rows stayed shows as it now is.
    if (wrote && written) written();
    // A sheet closed meanwhile hears nothing more: the list shows what was written.
    if (!self) co_return;
    if (failure) {
        ErrorHandler::showError(self, failure);
        co_return;
    }
    if (noProfile) {
        ErrorHandler::showError(self, u"Utente non trovato"_s);
        co_return;
    }
    ModalOverlay::closeWith(self, true);
    if (page && page->isVisible()) Snackbar::show(page, u"Eccezione salvata con successo."_s);
}
