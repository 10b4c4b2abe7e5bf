/*
 * Builds the card where staff schedule a therapy session. It holds a child chooser fed by the
 * children provider, date and time buttons that open pickers, a notes field and a save button. The
 * chosen child id, date and time live in members: the combo and pickers write them, and
 * scheduleTherapy reads them. scheduleTherapy builds the session with therapy::newSession and
 * sends it through FormSave, which guards the inputs and drives the button's busy look while it
 * runs. After a successful save the notes and the child choice are cleared, and the date and time
 * stay.
 */
#include "screens/admin/therapy_schedule_form.h"

#include "services/data/insert_once_kept.h"
#include "services/providers/people_providers.h"
#include "services/providers/providers.h"
#include "services/providers/signed_in_school.h"
#include "services/providers/therapy_providers.h"
#include "services/rules/therapy_sessions.h"
#include "state/provider_container.h"
#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "theme/material_icons.h"
#include "utils/clock.h"
#include "utils/run_detached.h"
#include "widgets/async_body.h"
#include "widgets/box_layouts.h"
#include "widgets/date_pickers.h"
#include "widgets/form_save.h"
#include "widgets/multi_line_field.h"
#include "widgets/progress_button.h"
#include "widgets/snackbar.h"
#include "widgets/themed_label.h"
#include "widgets/universal_icon.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// A field-styled button with a teal 20 px icon; its text is set later by showDateAndTime.
QPushButton* pickerButton(char32_t icon, const QString& name, const QString& accessible, QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setAccessibleName(accessible);
    button->setIcon(UniversalIcon::toIcon(icon, AppTheme::color(Palette::teal500), 20));
    Style::button(button, ButtonVariant::field);
    button->setMinimumHeight(48);
    return button;
}

} // namespace

TherapyScheduleForm::TherapyScheduleForm(const ScreenContext& context, QWidget* parent)
    : PremiumCard(nullptr, parent)
    , m_context(context) {
    setObjectName(u"therapyScheduleForm"_s);
    setPadding(20);
    // A session at the moment the page opened until another day or time is picked.
    const QDateTime now = Clock::now();
    m_date = now.date();
    // Seconds are dropped, so the time shown and sent is a whole minute.
    m_time = QTime(now.time().hour(), now.time().minute());

    auto* content = new QWidget;
    auto* column = columnLayout(content, 14);

    auto* head = new QHBoxLayout;
    head->setSpacing(10);
    const QColor teal = AppTheme::color(Palette::teal500);
    head->addWidget(
        new UniversalIcon(IconData::material(MaterialIcons::medical_services), teal, 26, content));
    head->addWidget(themedLabel(u"Programma Nuova Terapia"_s, AppTheme::font(TextStyle::title),
                                AppTheme::textDark, content),
                    1);
    column->addLayout(head);

    // AsyncBody calls buildChoice with the loaded children and the widget it currently shows,
    // which buildChoice reuses when that is the combo.
    m_choice = new AsyncBody(
        context, supabaseChildrenProvider,
        [this](const QList<ChildProfile>& children, QWidget* shown) { return buildChoice(children, shown); },
        {.errorPrefix = u"Errore alunni: "_s}, content);
    column->addWidget(m_choice);

    auto* when = new QHBoxLayout;
    when->setSpacing(12);
    m_dateButton =
        pickerButton(MaterialIcons::calendar_today, u"therapyDateButton"_s, u"Data della terapia"_s, content);
    m_timeButton =
        pickerButton(MaterialIcons::access_time, u"therapyTimeButton"_s, u"Ora della terapia"_s, content);
    when->addWidget(m_dateButton, 1);
    when->addWidget(m_timeButton, 1);
    column->addLayout(when);
    showDateAndTime();
    // runDetached ties each picker task to this form.
    connect(m_dateButton, &QPushButton::clicked, this, [this] { runDetached(this, pickDate()); });
    connect(m_timeButton, &QPushButton::clicked, this, [this] { runDetached(this, pickTime()); });

    m_notes =
        multiLineField(u"Note (Opzionale)"_s, u"therapyNotesTextEdit"_s,
                       {.font = AppTheme::bodyMedium(), .placeholder = u"Es. logopedia, psicomotricità..."_s},
                       column, content);

    m_schedule = new ProgressButton(u"PROGRAMMA TERAPIA"_s, content);
    m_schedule->setObjectName(u"scheduleTherapyButton"_s);
    m_schedule->setMinimumHeight(50);
    Style::button(m_schedule, ButtonVariant::primary, {.colour = teal});
    column->addWidget(m_schedule);
    connect(m_schedule, &QPushButton::clicked, this, [this] { runDetached(this, scheduleTherapy()); });
    setChild(content);

    m_save = new FormSave(this, context, {.success = u"Terapia programmata con successo!"_s});
    // These inputs are the ones the save guards while it runs.
    m_save->guard(QList<QWidget*>{m_choice, m_dateButton, m_timeButton, m_notes});
    m_save->setBusyLook([button = m_schedule](bool busy) { button->setBusy(busy); });
}

QComboBox* TherapyScheduleForm::childCombo() const {
    // There is no view before loading or after an error, and the cast gives null while the hint
    // label is shown.
    return m_choice->view() ? qobject_cast<QComboBox*>(m_choice->view()) : nullptr;
}

QWidget* TherapyScheduleForm::buildChoice(const QList<ChildProfile>& children, QWidget* shown) {
    // Only children that therapy::therapyChildren keeps can be chosen; an empty result replaces
    // the combo with a hint.
    m_children = therapy::therapyChildren(children);
    if (m_children.isEmpty()) {
        auto* hint = wrappedLabel(
            u"Nessun alunno configurato per le terapie. (Attivalo modificando il profilo alunno)"_s,
            AppTheme::font(TextStyle::body), AppTheme::textGrey);
        hint->setObjectName(u"noTherapyChildrenLabel"_s);
        return hint;
    }
    // Reusing the existing combo keeps its single activated connection and avoids stacking
    // duplicates.
    auto* combo = qobject_cast<QComboBox*>(shown);
    if (!combo) {
        combo = new QComboBox;
        combo->setObjectName(u"therapyChildComboBox"_s);
        combo->setAccessibleName(u"Seleziona Alunno"_s);
        combo->setPlaceholderText(u"Seleziona Alunno"_s);
        // activated fires only on the user's choice, so the refills below never overwrite
        // m_childId.
        connect(combo, &QComboBox::activated, this,
                [this, combo](int index) { m_childId = combo->itemData(index).toString(); });
    }
    // Signals are blocked while the combo is cleared and refilled.
    const QSignalBlocker quiet(combo);
    combo->clear();
    for (const ChildProfile& child : m_children)
        combo->addItem(child.childInfo.firstName + u' ' + child.childInfo.lastName, child.id);
    // A child that no longer asks for therapy is no longer chosen.
    combo->setCurrentIndex(combo->findData(m_childId));
    if (combo->currentIndex() < 0) m_childId.clear();
    return combo;
}

void TherapyScheduleForm::showDateAndTime() {
    m_dateButton->setText(m_date.toString(u"dd/MM/yyyy"_s));
    m_timeButton->setText(m_time.toString(u"HH:mm"_s));
}

QCoro::Task<> TherapyScheduleForm::pickDate() {
    QPointer<TherapyScheduleForm> self(this);
    const QDate today = Clock::today();
    // Days from today to a year ahead can be picked.
    auto picking = DatePicker::pick(this, m_date, today, today.addDays(365));
    const std::optional<QDate> day = co_await std::move(picking);
    // The form may be destroyed while the picker is open, and nullopt means the pick was
    // cancelled; either way nothing changes.
    if (!self || !day) co_return;
    m_date = *day;
    showDateAndTime();
}

QCoro::Task<> TherapyScheduleForm::pickTime() {
    QPointer<TherapyScheduleForm> self(this);
    auto picking = TimePicker::pick(this, m_time);
    const std::optional<QTime> time = co_await std::move(picking);
    if (!self || !time) co_return;
    m_time = *time;
    showDateAndTime();
}

QCoro::Task<> TherapyScheduleForm::scheduleTherapy() {
    std::optional<ChildProfile> child;
    // The child is looked up by id in the current list, so an id missing from it gets the warning.
    for (const ChildProfile& candidate : m_children)
        if (candidate.id == m_childId) child = candidate;
    if (!child) {
        Snackbar::show(this, u"Seleziona un bambino."_s, SnackbarKind::Warning);
        co_return;
    }
    state::ProviderContainer& container = m_context.container();
    // The values are copied before the await, so edits made during the save do not change what is
    // sent.
    const QDate day = m_date;
    const QTime time = m_time;
    const QString notes = m_notes->toPlainText();
    QPointer<TherapyScheduleForm> self(this);
    auto saving =
        m_save->run([&container, child = *child, day, time, notes, id = m_sessionId]() -> QCoro::Task<> {
            const std::optional<SignedInSchool> school = co_await signedInSchool(container);
            if (!school) throw std::runtime_error("Profilo non trovato");
            TherapyAppointment session =
                therapy::newSession(school->schoolId, child, day, time, notes, Clock::now());
            // The id passes through m_sessionId's take, and the send below goes through the same
            // object.
            session.id = id.take(session.id);
            const SupabaseDataService service = container.read(supabaseDataServiceProvider);
            // Invalidating the appointments provider makes its readers load the list again.
            const std::function<void()> reload = [&container] {
                container.invalidate(supabaseTherapyAppointmentsProvider);
            };
            auto sending = id.send(service.addTherapyAppointment(session), reload);
            co_await std::move(sending);
        });
    const bool scheduled = co_await std::move(saving);
    // A destroyed form or a failed save leaves the inputs as they were.
    if (!self || !scheduled) co_return;
    m_notes->clear();
    m_childId.clear();
    // The combo is deselected so it matches the cleared m_childId.
    if (QComboBox* combo = childCombo()) combo->setCurrentIndex(-1);
}
