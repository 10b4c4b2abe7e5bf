/*
 * Adapts StepSwitchRow to days. Each step signal moves the stored day by that many calendar days,
 * relabels it in the row's date format and emits dayChanged, while setDay only relabels.
 */
#include "widgets/day_switch_row.h"

#include "utils/italian_date.h"

using namespace Qt::StringLiterals;

DaySwitchRow::DaySwitchRow(QDate day, QWidget* parent, const SwitchLook& look, const QString& format)
    : StepSwitchRow({.previous = u"previousDayButton"_s,
                     .previousTip = u"Giorno precedente"_s,
                     .next = u"nextDayButton"_s,
                     .nextTip = u"Giorno successivo"_s,
                     .label = u"selectedDayLabel"_s},
                    look, parent)
    , m_format(format) {
    setObjectName(u"daySwitchRow"_s);
    // Calendar days, never 24-hour steps: a clock-change night neither skips nor repeats a day.
    connect(this, &StepSwitchRow::stepped, this, [this](int step) {
        setDay(m_day.addDays(step));
        Q_EMIT dayChanged(m_day);
    });
    // setDay emits nothing, so construction sends no dayChanged.
    setDay(day);
}

void DaySwitchRow::setDay(QDate day) {
    m_day = day;
    setText(ItalianDate::format(day, m_format));
}
