#include "screens/shared/calendar/daily_summary_panel.h"

#include "screens/shared/calendar/day_timeline.h"
#include "theme/app_theme.h"
#include "theme/surface_style.h"
#include "utils/italian_date.h"
#include "widgets/themed_label.h"
#include "widgets/tinted_icon_circle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace calendarview {

namespace {

QWidget* timelineRow(const TimelineItem& item, QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setObjectName(u"timelineRow"_s);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 6, 0, 6);
    line->setSpacing(12);

    auto* time = themedLabel(item.hideTime ? QString() : ItalianDate::format(item.time, u"HH:mm"_s),
                             AppTheme::font(TextStyle::footnote, QFont::DemiBold), AppTheme::textGrey, row);
    time->setObjectName(u"timelineTimeLabel"_s);
    time->setFixedWidth(44);
    line->addWidget(time, 0, Qt::AlignTop);

    auto* icon = new TintedIconCircle(item.icon, item.color, 36, row);
    icon->setObjectName(u"timelineIcon"_s);
    line->addWidget(icon, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title =
        wrappedLabel(item.title, AppTheme::font(TextStyle::callout, QFont::Bold), AppTheme::textDark, row);
    title->setObjectName(u"timelineTitleLabel"_s);
    texts->addWidget(title);
    if (!item.detail.isEmpty()) {
        auto* detail = wrappedLabel(item.detail, AppTheme::bodyMedium(), AppTheme::textGrey, row);
        detail->setObjectName(u"timelineDetailLabel"_s);
        texts->addWidget(detail);
    }
    line->addLayout(texts, 1);
    return row;
}

} // namespace

QWidget* buildDailySummary(const QList<DailyEvent>& events, QDate day, QWidget* parent) {
    const QList<TimelineItem> items = dayTimeline(events, day);
    if (items.isEmpty()) {
        auto* none = new QLabel(u"Nessuna attività registrata per questo giorno."_s, parent);
        none->setObjectName(u"noActivityLabel"_s);
        none->setAlignment(Qt::AlignCenter);
        none->setWordWrap(true);
        none->setMargin(24);
        Style::textColour(none, AppTheme::color(AppTheme::textGrey));
        return none;
    }

    auto* panel = new QWidget(parent);
    panel->setObjectName(u"dailySummaryPanel"_s);
    Style::surface(panel, {.background = Qt::white, .radius = 24, .roundTopOnly = true});
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(4);
    auto* heading = themedLabel(u"Resoconto "_s + ItalianDate::format(day, u"EEEE d MMMM"_s),
                                AppTheme::font(TextStyle::title), AppTheme::textDark, panel);
    heading->setObjectName(u"summaryHeadingLabel"_s);
    column->addWidget(heading);
    column->addSpacing(8);
    for (const TimelineItem& item : items)
        column->addWidget(timelineRow(item, panel));
    return panel;
}

} // namespace calendarview
