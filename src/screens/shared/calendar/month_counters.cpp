/*
 * Builds the row of four counters under a month from a MonthCounters value. buildStatCounter
 * stacks a tinted icon, the count and a caption. buildCountersRow gives presences, absences, meals
 * and media each an icon and a colour.
 */
#include "screens/shared/calendar/month_counters.h"

#include "models/event_type.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "widgets/box_layouts.h"
#include "widgets/themed_label.h"
#include "widgets/tinted_icon_circle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace calendarView {

QWidget* buildStatCounter(char32_t icon, const QString& label, int count, const QColor& color,
                          QWidget* parent) {
    auto* counter = new QWidget(parent);
    // The label is part of the object name, for example "statCounter_Presenze", so each counter
    // can be found by name.
    counter->setObjectName(u"statCounter_"_s + label);
    auto* column = columnLayout(counter, 4);
    column->addWidget(new TintedIconCircle(icon, color, 40, counter), 0, Qt::AlignHCenter);
    // The number uses the same colour as the icon circle above it.
    auto* number = themedLabel(QString::number(count), AppTheme::font(TextStyle::title), color, counter);
    number->setObjectName(u"statCountLabel"_s);
    number->setAlignment(Qt::AlignCenter);
    column->addWidget(number);
    auto* caption = themedLabel(label, AppTheme::font(TextStyle::caption), AppTheme::textGrey, counter);
    caption->setObjectName(u"statLabel"_s);
    caption->setAlignment(Qt::AlignCenter);
    column->addWidget(caption);
    return counter;
}

QWidget* buildCountersRow(const MonthCounters& counters, QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setObjectName(u"monthCounters"_s);
    auto* line = new QHBoxLayout(row);
    // Zero margins leave the row inside the column's own margins only.
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(buildStatCounter(MaterialIcons::how_to_reg, u"Presenze"_s, counters.presenceDays,
                                     EventTypeExtension::color(EventType::presence), row));
    line->addWidget(buildStatCounter(MaterialIcons::event_busy, u"Assenze"_s, counters.absences,
                                     EventTypeExtension::color(EventType::absence), row));
    line->addWidget(buildStatCounter(MaterialIcons::restaurant, u"Pranzi"_s, counters.meals,
                                     EventTypeExtension::color(EventType::meal), row));
    // Media has no event type of its own here, so its colour comes straight from the palette
    // rather than from EventTypeExtension.
    line->addWidget(buildStatCounter(MaterialIcons::camera_alt, u"Media"_s, counters.media,
                                     AppTheme::color(Palette::blue500), row));
    return row;
}

} // namespace calendarView
