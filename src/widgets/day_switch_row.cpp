#include "widgets/day_switch_row.h"

#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "utils/italian_date.h"
#include "widgets/icon_button.h"
#include "widgets/themed_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

using namespace Qt::StringLiterals;

DaySwitchRow::DaySwitchRow(QDate day, QWidget* parent)
    : QWidget(parent)
    , m_day(day) {
    setObjectName(u"daySwitchRow"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    const QColor colour = AppTheme::color(AppTheme::textDark);
    m_previous = iconButton(MaterialIcons::chevron_left, u"Giorno precedente"_s, colour, 28, this);
    m_previous->setObjectName(u"previousDayButton"_s);
    m_label =
        themedLabel(QString(), AppTheme::font(TextStyle::bodyLarge, QFont::Bold), AppTheme::textDark, this);
    m_label->setObjectName(u"selectedDayLabel"_s);
    m_label->setAlignment(Qt::AlignCenter);
    m_next = iconButton(MaterialIcons::chevron_right, u"Giorno successivo"_s, colour, 28, this);
    m_next->setObjectName(u"nextDayButton"_s);
    row->addWidget(m_previous);
    row->addWidget(m_label, 1);
    row->addWidget(m_next);
    connect(m_previous, &QToolButton::clicked, this, [this] { step(-1); });
    connect(m_next, &QToolButton::clicked, this, [this] { step(1); });
    setDay(day);
}

void DaySwitchRow::setDay(QDate day) {
    m_day = day;
    m_label->setText(ItalianDate::format(day, u"dd MMMM yyyy"_s));
}

QString DaySwitchRow::dayText() const {
    return m_label->text();
}

void DaySwitchRow::step(int days) {
    // Calendar days, never 24-hour steps: a clock-change night neither skips nor repeats a day.
    setDay(m_day.addDays(days));
    Q_EMIT dayChanged(m_day);
}
