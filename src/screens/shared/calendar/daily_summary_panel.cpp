/*
 * Builds the report for one selected day and refills it on each setDay. The constructor lays out
 * both a "no activity" note and a white panel holding a heading and a SearchableList keyed by
 * event id. setDay turns the events into timeline items through dayTimeline, shows only one of the
 * two widgets, and passes the items to the list, whose rows come from timelineRow.
 */
#include "screens/shared/calendar/daily_summary_panel.h"

#include "screens/shared/calendar/day_timeline.h"
#include "theme/app_theme.h"
#include "theme/surface_style.h"
#include "utils/italian_date.h"
#include "widgets/box_layouts.h"
#include "widgets/list_tile.h"
#include "widgets/searchable_list.h"
#include "widgets/themed_label.h"
#include "widgets/tinted_icon_circle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace calendarView {

namespace {

// A flat list row led by the entry's time and its mark.
QWidget* timelineRow(const TimelineItem& item) {
    // A detail line is added only when the text is non-empty, so entries without a description get
    // no blank second line.
    auto* row = new ListTile(item.title, item.detail.isEmpty() ? QStringList() : QStringList{item.detail});
    row->setObjectName(u"timelineRow"_s);
    row->setFlat(true);
    row->setRowPadding({0, 6, 0, 6});

    auto* lead = new QWidget;
    auto* marks = rowLayout(lead, 12);
    // Meals pass an empty time but keep the fixed 44-pixel label, so their icons stay in line with
    // the others down the list.
    auto* time = themedLabel(item.hideTime ? QString() : ItalianDate::format(item.time, u"HH:mm"_s),
                             AppTheme::font(TextStyle::footnote, QFont::DemiBold), AppTheme::textGrey, lead);
    time->setObjectName(u"timelineTimeLabel"_s);
    time->setFixedWidth(44);
    marks->addWidget(time, 0, Qt::AlignTop);
    auto* icon = new TintedIconCircle(item.icon, item.color, 36, lead);
    icon->setObjectName(u"timelineIcon"_s);
    marks->addWidget(icon, 0, Qt::AlignTop);
    row->setLeading(lead);

    // ListTile creates its own title and detail labels, so they are renamed and given new fonts
    // afterwards.
    QLabel* title = row->titleLabel();
    title->setObjectName(u"timelineTitleLabel"_s);
    title->setFont(AppTheme::font(TextStyle::callout, QFont::Bold));
    for (QLabel* detail : row->subtitleLabels()) {
        detail->setObjectName(u"timelineDetailLabel"_s);
        detail->setFont(AppTheme::bodyMedium());
    }
    return row;
}

} // namespace

DailySummaryPanel::DailySummaryPanel(QWidget* parent)
    : QWidget(parent) {
    auto* column = columnLayout(this, 0);

    m_none = centredNote(u"Nessuna attività registrata per questo giorno."_s, u"noActivityLabel"_s);
    m_none->setMargin(24);
    column->addWidget(m_none);

    m_panel = new QWidget(this);
    m_panel->setObjectName(u"dailySummaryPanel"_s);
    Style::surface(m_panel, {.background = Qt::white, .radius = 24, .roundTopOnly = true});
    auto* rows = columnLayout(m_panel, 4, {20, 20, 20, 20});
    m_heading = themedLabel(QString(), AppTheme::font(TextStyle::title), AppTheme::textDark, m_panel);
    m_heading->setObjectName(u"summaryHeadingLabel"_s);
    rows->addWidget(m_heading);
    rows->addSpacing(8);
    // Rows are matched by eventId across calls to setItems; the spacing copies the column's 4
    // pixels so list rows are spaced like the heading's column.
    m_rows = new SearchableList<TimelineItem>({.id = [](const TimelineItem& item) { return item.eventId; },
                                               .makeRow = timelineRow,
                                               .look = {.spacing = rows->spacing()}},
                                              m_panel);
    rows->addWidget(m_rows);
    column->addWidget(m_panel);
}

void DailySummaryPanel::setDay(const QList<DailyEvent>& events, QDate day) {
    const QList<TimelineItem> items = dayTimeline(events, day);
    // With no items only the note shows; the heading is still set while hidden, so it is correct
    // when items appear.
    m_none->setVisible(items.isEmpty());
    m_panel->setVisible(!items.isEmpty());
    m_heading->setText(u"Resoconto "_s + ItalianDate::format(day, u"EEEE d MMMM"_s));
    m_rows->setItems(items);
}

} // namespace calendarView
