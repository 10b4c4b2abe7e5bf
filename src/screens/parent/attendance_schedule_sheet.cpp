/*
 * The parent's form for scheduling an absence or timed event. It has a child combo shown only for
 * two or more children, an event kind combo filled from attendanceSchedule::kinds(), and date and
 * time picker buttons. m_childId, m_kind, m_date and m_time hold the choices: the combos and
 * pickers update them and call showValues(), which rewrites the button texts and hides the time
 * box for kinds without a time of day. The confirm button builds the event with
 * attendanceSchedule::scheduledEvent and closes the sheet with it; the sheet itself stores
 * nothing.
 */
#include "screens/parent/attendance_schedule_sheet.h"

#include "services/rules/attendance_schedule.h"
#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "theme/material_icons.h"
#include "utils/clock.h"
#include "utils/italian_date.h"
#include "utils/run_detached.h"
#include "widgets/box_layouts.h"
#include "widgets/date_pickers.h"
#include "widgets/icon_combo_box.h"
#include "widgets/modal_overlay.h"
#include "widgets/sheet_scaffold.h"
#include "widgets/themed_label.h"
#include "widgets/universal_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QLabel* caption(const QString& text, QWidget* parent) {
    return themedLabel(text, AppTheme::font(TextStyle::body, QFont::Bold), AppTheme::textDark, parent);
}

QPushButton* pickerButton(char32_t icon, const QString& name, QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setIcon(UniversalIcon::toIcon(icon, AppTheme::color(AppTheme::primary), 20));
    Style::button(button, ButtonVariant::field);
    button->setMinimumHeight(48);
    return button;
}

} // namespace

AttendanceScheduleSheet::AttendanceScheduleSheet(const QList<ChildProfile>& children, const AppUser& profile,
                                                 QWidget* parent)
    : QWidget(parent)
    , m_profile(profile)
    // Tomorrow: a timed event takes its time from the time picker, an absence the whole day.
    , m_date(Clock::now().addDays(1)) {
    setObjectName(u"AttendanceScheduleSheet"_s);
    // With one child there is no combo, so the child is fixed here; with no children m_childId
    // stays empty.
    if (!children.isEmpty()) m_childId = children.constFirst().id;
    SheetScaffold scaffold(this, u"Programma Assenza"_s, QString(),
                           {.icon = IconData::material(MaterialIcons::event_note),
                            .iconColour = AppTheme::color(AppTheme::primary),
                            .spacing = 10,
                            .scrolls = true});
    QVBoxLayout* column = scaffold.column();
    QWidget* body = scaffold.body();

    if (children.size() >= 2) {
        auto* label = caption(u"Seleziona Bambino"_s, body);
        column->addWidget(label);
        m_childCombo = new IconComboBox(MaterialIcons::child_care, body);
        m_childCombo->setObjectName(u"scheduleChildComboBox"_s);
        m_childCombo->setAccessibleName(u"Seleziona Bambino"_s);
        for (const ChildProfile& child : children)
            m_childCombo->addItem(child.childInfo.firstName + u' ' + child.childInfo.lastName, child.id);
        // Index 0 matches the first child already put in m_childId.
        m_childCombo->setCurrentIndex(0);
        label->setBuddy(m_childCombo);
        // activated fires only on a user's choice, not on setCurrentIndex, and m_childId is taken
        // from the item's data.
        connect(m_childCombo, &QComboBox::activated, this,
                [this](int index) { m_childId = m_childCombo->itemData(index).toString(); });
        column->addWidget(m_childCombo);
    }

    auto* kindLabel = caption(u"Tipo Evento"_s, body);
    column->addWidget(kindLabel);
    m_kindCombo = new IconComboBox(MaterialIcons::category, body);
    m_kindCombo->setObjectName(u"scheduleKindComboBox"_s);
    m_kindCombo->setAccessibleName(u"Tipo Evento"_s);
    for (const attendanceSchedule::Kind& kind : attendanceSchedule::kinds())
        m_kindCombo->addItem(kind.label, QVariant::fromValue(kind.type));
    kindLabel->setBuddy(m_kindCombo);
    // A chosen kind changes the time box's visibility and label, so showValues() runs at once.
    connect(m_kindCombo, &QComboBox::activated, this, [this](int index) {
        m_kind = m_kindCombo->itemData(index).value<EventType>();
        showValues();
    });
    column->addWidget(m_kindCombo);

    auto* when = new QHBoxLayout;
    when->setSpacing(12);
    auto* dateColumn = new QVBoxLayout;
    dateColumn->setSpacing(6);
    auto* dateLabel = caption(u"Data"_s, body);
    dateColumn->addWidget(dateLabel);
    m_dateButton = pickerButton(MaterialIcons::calendar_today, u"scheduleDateButton"_s, body);
    dateLabel->setBuddy(m_dateButton);
    dateColumn->addWidget(m_dateButton);
    when->addLayout(dateColumn, 1);

    // The label and button share one box, so a single setVisible hides or shows both.
    m_timeBox = new QWidget(body);
    auto* timeColumn = columnLayout(m_timeBox, 6);
    // Left empty here; showValues() gives it the entry or exit wording.
    m_timeLabel = caption(QString(), m_timeBox);
    m_timeLabel->setObjectName(u"scheduleTimeLabel"_s);
    timeColumn->addWidget(m_timeLabel);
    m_timeButton = pickerButton(MaterialIcons::access_time, u"scheduleTimeButton"_s, m_timeBox);
    m_timeLabel->setBuddy(m_timeButton);
    timeColumn->addWidget(m_timeButton);
    when->addWidget(m_timeBox, 1);
    column->addLayout(when);
    connect(m_dateButton, &QPushButton::clicked, this, [this] { runDetached(this, pickDate()); });
    connect(m_timeButton, &QPushButton::clicked, this, [this] { runDetached(this, pickTime()); });

    // Below the scrolling part: whole at every window height, however little of the fields shows.
    m_confirm = new QPushButton(u"Conferma Programmazione"_s, this);
    m_confirm->setObjectName(u"confirmScheduleButton"_s);
    m_confirm->setMinimumHeight(50);
    Style::button(m_confirm, ButtonVariant::primary);
    connect(m_confirm, &QPushButton::clicked, this, [this] { save(); });
    scaffold.footer()->addWidget(m_confirm);
    // Fills the date and time buttons and sets the time box before the sheet is first shown.
    showValues();
}

void AttendanceScheduleSheet::showValues() {
    const QString date = ItalianDate::format(m_date, u"dd MMMM yyyy"_s);
    m_dateButton->setText(date);
    m_dateButton->setAccessibleName(u"Data: "_s + date);
    const bool timed = attendanceSchedule::hasTimeOfDay(m_kind);
    m_timeBox->setVisible(timed);
    // earlyExit reads "Orario Uscita"; every other timed kind reads "Orario Ingresso".
    m_timeLabel->setText(m_kind == EventType::earlyExit ? u"Orario Uscita"_s : u"Orario Ingresso"_s);
    const QString time = ItalianDate::format(m_time, u"HH:mm"_s);
    m_timeButton->setText(time);
    m_timeButton->setAccessibleName(m_timeLabel->text() + u": "_s + time);
}

QCoro::Task<> AttendanceScheduleSheet::pickDate() {
    QPointer<AttendanceScheduleSheet> self(this);
    const QDate today = Clock::today();
    // Days from today up to 365 days ahead can be picked, starting from the date held now.
    auto picking = DatePicker::pick(this, m_date.date(), today, today.addDays(365));
    const std::optional<QDate> day = co_await std::move(picking);
    // The sheet may close while the picker is open; a cancelled pick keeps the previous date.
    if (!self || !day) co_return;
    // A picked day is held at its midnight.
    m_date = QDateTime(*day, QTime(0, 0));
    showValues();
}

QCoro::Task<> AttendanceScheduleSheet::pickTime() {
    QPointer<AttendanceScheduleSheet> self(this);
    auto picking = TimePicker::pick(this, m_time);
    const std::optional<QTime> time = co_await std::move(picking);
    if (!self || !time) co_return;
    m_time = *time;
    showValues();
}

void AttendanceScheduleSheet::save() {
    // m_time is passed even for kinds without a time of day, because hiding the time box does not
    // clear it.
    const DailyEvent event =
        attendanceSchedule::scheduledEvent(m_kind, m_childId, m_profile.id, m_date, m_time, Clock::now());
    // The opener receives the built DailyEvent in a QVariant and does the write.
    ModalOverlay::closeWith(this, QVariant::fromValue(event));
}
