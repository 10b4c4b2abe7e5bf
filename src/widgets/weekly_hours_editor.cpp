/*
 * Edits a week as a column of seven day cards, each with an open switch and start and end time
 * buttons. m_week is the single source of truth. A person's changes go through change, which
 * stores the day, redraws it with show and emits scheduleChanged. setValue replaces the whole week
 * and redraws it without going through change. A time comes from an awaited TimePicker and is
 * written into the day as it stands once the picker closes.
 */
#include "widgets/weekly_hours_editor.h"

#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "theme/material_icons.h"
#include "theme/surface_style.h"
#include "utils/italian_date.h"
#include "utils/run_detached.h"
#include "widgets/date_pickers.h"
#include "widgets/premium_card.h"
#include "widgets/themed_label.h"
#include "widgets/toggle_switch.h"
#include "widgets/universal_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

WeeklyHoursEditor::WeeklyHoursEditor(QWidget* parent)
    : WeeklyHoursEditor(Texts{}, parent) {}

WeeklyHoursEditor::WeeklyHoursEditor(Texts texts, QWidget* parent)
    : QWidget(parent)
    , m_texts(std::move(texts))
    , m_week(WeeklySchedule::defaultSchedule()) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Every card is built before any is shown, since show reads each card's widgets.
    for (int day = 1; day <= 7; ++day)
        column->addWidget(buildCard(day));
    for (int day = 1; day <= 7; ++day)
        show(day);
}

void WeeklyHoursEditor::setValue(const WeeklySchedule& week) {
    // Only days 1 to 7 are copied. A day missing from `week` gets a default DaySchedule from
    // value(), and any other keys are dropped.
    m_week = WeeklySchedule{};
    for (int day = 1; day <= 7; ++day)
        m_week.days.insert(day, week.days.value(day));
    for (int day = 1; day <= 7; ++day)
        show(day);
}

QWidget* WeeklyHoursEditor::buildCard(int day) {
    DayCard& card = m_cards.at(day);
    card.name = ItalianDate::capitalized(ItalianDate::dayName(day));

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 12, 12, 12);
    column->setSpacing(8);

    auto* top = new QHBoxLayout;
    card.title = themedLabel(card.name, AppTheme::font(TextStyle::bodyLarge, QFont::Bold), AppTheme::textDark,
                             content);
    top->addWidget(card.title, 1);
    card.open = new ToggleSwitch(content);
    card.open->setObjectName(u"daySwitch_%1"_s.arg(day));
    card.open->setAccessibleName(card.name);
    top->addWidget(card.open);
    column->addLayout(top);

    card.hours = new QWidget(content);
    auto* hours = new QHBoxLayout(card.hours);
    hours->setContentsMargins(0, 0, 8, 4);
    card.start = buildTimeButton(day, true, card.hours);
    hours->addWidget(card.start, 1);
    auto* dash =
        themedLabel(u"-"_s, AppTheme::font(TextStyle::bodyLarge, QFont::Bold), Palette::grey500, card.hours);
    hours->addWidget(dash);
    card.end = buildTimeButton(day, false, card.hours);
    hours->addWidget(card.end, 1);
    column->addWidget(card.hours);
    // The closed label exists only when a text is given, and show skips it otherwise.
    if (!m_texts.closed.isEmpty()) {
        card.closed = themedLabel(m_texts.closed, AppTheme::font(TextStyle::bodyLarge, QFont::Bold),
                                  Palette::red500, content);
        card.closed->setObjectName(u"closedLabel_%1"_s.arg(day));
        column->addWidget(card.closed);
    }

    // `toggled`, not `clicked`: a screen reader's toggle action, the keyboard and the mouse all move the
    // switch, and the day must follow whichever did. show() sets the switch to the day's state, which
    // emits nothing new to act on.
    connect(card.open, &ToggleSwitch::toggled, this, [this, day](bool on) {
        // Comparing with the stored day is what stops the setChecked in show from calling change a
        // second time.
        if (on != m_week.days.value(day).isOpen) change(day, DaySchedule::switched(on));
    });

    // The card frame wraps the content and is what goes into the column.
    auto* frame = new PremiumCard(content, this);
    frame->setObjectName(u"dayCard_%1"_s.arg(day));
    return frame;
}

QPushButton* WeeklyHoursEditor::buildTimeButton(int day, bool start, QWidget* parent) {
    auto* button = new QPushButton(parent);
    // Object names carry the day, for example "startTimeButton_3".
    button->setObjectName((start ? u"startTimeButton_%1"_s : u"endTimeButton_%1"_s).arg(day));
    button->setIcon(
        UniversalIcon::toIcon(MaterialIcons::access_time, AppTheme::color(AppTheme::primary), 18));
    Style::button(button, ButtonVariant::secondary, {.size = ButtonSize::compact});
    connect(button, &QPushButton::clicked, this,
            [this, day, start] { runDetached(this, pickTime(day, start)); });
    return button;
}

void WeeklyHoursEditor::show(int day) {
    // Redraws one day from m_week: the switch, the title colour, which of hours and the closed
    // label is visible, and both times.
    const DayCard& card = m_cards.at(day);
    const DaySchedule schedule = m_week.days.value(day);
    card.open->setChecked(schedule.isOpen);
    Style::textColour(card.title, AppTheme::color(schedule.isOpen ? AppTheme::primary : AppTheme::textGrey));
    card.hours->setVisible(schedule.isOpen);
    if (card.closed) card.closed->setVisible(!schedule.isOpen);
    const QString start =
        schedule.startTime ? DaySchedule::timeText(schedule.startTime) : m_texts.missingStart;
    const QString end = schedule.endTime ? DaySchedule::timeText(schedule.endTime) : m_texts.missingEnd;
    card.start->setText(start);
    card.start->setAccessibleName(card.name + u": apertura "_s + start);
    card.end->setText(end);
    card.end->setAccessibleName(card.name + u": chiusura "_s + end);
}

void WeeklyHoursEditor::change(int day, const DaySchedule& schedule) {
    m_week.days.insert(day, schedule);
    show(day);
    // Emits the whole week, not just the changed day.
    Q_EMIT scheduleChanged(m_week);
}

QCoro::Task<> WeeklyHoursEditor::pickTime(int day, bool start) {
    QPointer<WeeklyHoursEditor> self(this);
    const DaySchedule before = m_week.days.value(day);
    const std::optional<QTime> current = start ? before.startTime : before.endTime;
    // The picker opens at the stored time. With no stored time it opens at pickerStart for a start
    // and at the given endPickerStart for an end.
    const QTime from =
        current ? *current : (start ? DaySchedule::pickerStart(current) : m_texts.endPickerStart);
    const auto picked = co_await TimePicker::pick(this, from);
    // A closed picker with no value, or an editor that went meanwhile, changes nothing.
    if (!self || !picked) co_return;
    // The day as it is now: its switch may have moved while the picker was open.
    DaySchedule updated = m_week.days.value(day);
    (start ? updated.startTime : updated.endTime) = *picked;
    // Goes through change, so the card redraws and the week is emitted as with the switch.
    change(day, updated);
}
