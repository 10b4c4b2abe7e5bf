/*
 * Draws a month as a seven-column grid of custom-painted day buttons. setMonth throws away the
 * previous cells, adds leading blanks, then adds one MonthDayCell per day; each cell's click is
 * re-emitted as daySelected with its date. setSelectedDay sets each cell's selected flag, and
 * paintEvent draws a selected cell as a filled primary box with bold white text.
 */
#include "screens/shared/calendar/month_grid.h"

#include "services/rules/child_month_summary.h"
#include "theme/app_theme.h"
#include "utils/italian_date.h"

#include <QGridLayout>
#include <QPainter>

using namespace Qt::StringLiterals;

MonthDayCell::MonthDayCell(QDate date, bool presenceDot, bool eventDot, QWidget* parent)
    : QAbstractButton(parent)
    , m_date(date)
    , m_presenceDot(presenceDot)
    , m_eventDot(eventDot) {
    // The object name carries the day number, for example "dayCell_5". The accessible name is the
    // full Italian date, and the description lists the marks, or is empty when there are none.
    setObjectName(u"dayCell_%1"_s.arg(date.day()));
    setText(QString::number(date.day()));
    setAccessibleName(ItalianDate::format(date, u"EEEE d MMMM yyyy"_s));
    QStringList marks;
    if (presenceDot) marks << u"presenza"_s;
    if (eventDot) marks << u"eventi"_s;
    setAccessibleDescription(marks.join(u", "_s));
    setCursor(Qt::PointingHandCursor);
    // The cell takes focus only from the keyboard; the focus ring is drawn by paintEvent.
    setFocusPolicy(Qt::TabFocus);
    setMinimumSize(32, 44);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void MonthDayCell::setSelected(bool selected) {
    // The cell repaints only when the flag actually changes.
    if (m_selected == selected) return;
    m_selected = selected;
    update();
}

void MonthDayCell::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1-pixel border on pixel centres, so antialiasing keeps it
    // sharp.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_selected) {
        p.setPen(Qt::NoPen);
        p.setBrush(AppTheme::color(AppTheme::primary));
    } else {
        p.setPen(QPen(AppTheme::color(Palette::grey300), 1));
        p.setBrush(Qt::white);
    }
    p.drawRoundedRect(box, 10, 10);
    if (hasFocus()) {
        p.setPen(QPen(AppTheme::color(AppTheme::primary), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(1, 1, -1, -1), 9, 9);
    }

    p.setFont(AppTheme::font(TextStyle::body, m_selected ? QFont::Bold : QFont::Normal));
    p.setPen(m_selected ? QColor(Qt::white) : AppTheme::color(AppTheme::textDark));
    p.drawText(rect(), Qt::AlignCenter, text());

    QList<QColor> dots;
    if (m_presenceDot) dots << AppTheme::color(Palette::green500);
    if (m_eventDot) dots << AppTheme::color(Palette::orange500);
    // The dots are centred as a group: two dots need 2×6 + 1×2 = 14 pixels, one needs 6, and none
    // gives −2, but then the loop draws nothing. They sit 5 pixels above the bottom edge.
    const qreal width = dots.size() * dotDiameter + (dots.size() - 1) * dotGap;
    qreal x = (this->width() - width) / 2.0;
    const qreal y = height() - dotDiameter - 5;
    p.setPen(Qt::NoPen);
    for (const QColor& colour : dots) {
        p.setBrush(colour);
        p.drawEllipse(QRectF(x, y, dotDiameter, dotDiameter));
        x += dotDiameter + dotGap;
    }
}

MonthGrid::MonthGrid(QWidget* parent)
    : QWidget(parent) {
    setObjectName(u"monthGrid"_s);
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(cellGap);
    for (int column = 0; column < 7; ++column)
        m_grid->setColumnStretch(column, 1);
}

void MonthGrid::setMonth(QDate month, const QList<DailyEvent>& events) {
    // Never called from a cell's own click: the cells can go at once.
    qDeleteAll(m_items);
    m_items.clear();
    m_cells.clear();

    const QDate first(month.year(), month.month(), 1);
    // The cell at index i goes to row i/7 and column i%7. With 3 blanks, day 1 lands at index 3
    // (row 0, column 3) and day 5 at index 7 (row 1, column 0).
    m_emptyCells = calendarView::leadingEmptyCells(first);
    int index = 0;
    for (; index < m_emptyCells; ++index) {
        auto* empty = new QWidget(this);
        empty->setObjectName(u"emptyDayCell"_s);
        m_grid->addWidget(empty, index / 7, index % 7);
        m_items.append(empty);
    }
    for (int day = 1; day <= first.daysInMonth(); ++day, ++index) {
        const QDate date(first.year(), first.month(), day);
        const calendarView::DayMarks marks = calendarView::dayMarks(events, date);
        auto* cell = new MonthDayCell(date, marks.presence, marks.anyEvent, this);
        connect(cell, &QAbstractButton::clicked, this, [this, date] { Q_EMIT daySelected(date); });
        m_grid->addWidget(cell, index / 7, index % 7);
        m_items.append(cell);
        m_cells.append(cell);
    }
}

void MonthGrid::setSelectedDay(std::optional<QDate> day) {
    // With no day given, or for any other date, a cell is left unselected.
    for (MonthDayCell* cell : std::as_const(m_cells))
        cell->setSelected(day && cell->date() == *day);
}

// A linear search over the current month's cells; it returns null for a day outside that month.
MonthDayCell* MonthGrid::cellFor(QDate day) const {
    for (MonthDayCell* cell : m_cells) {
        if (cell->date() == day) return cell;
    }
    return nullptr;
}
