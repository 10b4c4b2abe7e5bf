#pragma once

// A month as a grid of day cells, weeks starting on Monday. Each cell shows the day number and up to
// two dots: green for a presence, orange for any diary entry. Tapping a cell selects its day.

#include "models/daily_event.h"

#include <QAbstractButton>
#include <QDate>
#include <QList>
#include <QWidget>
#include <optional>

class QGridLayout;

class MonthDayCell : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int dotDiameter = 6;
    static constexpr int dotGap = 2;

    MonthDayCell(QDate date, bool presenceDot, bool eventDot, QWidget* parent = nullptr);

    QDate date() const { return m_date; }
    bool hasPresenceDot() const { return m_presenceDot; }
    bool hasEventDot() const { return m_eventDot; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

    QSize sizeHint() const override { return {44, 48}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QDate m_date;
    bool m_presenceDot;
    bool m_eventDot;
    bool m_selected = false;
};

class MonthGrid : public QWidget {
    Q_OBJECT

public:
    static constexpr int cellGap = 8;

    explicit MonthGrid(QWidget* parent = nullptr);

    // Lays out the month of `month` with the marks the events give each day.
    void setMonth(QDate month, const QList<DailyEvent>& events);
    void setSelectedDay(std::optional<QDate> day);

    int leadingEmptyCellCount() const { return m_emptyCells; }
    QList<MonthDayCell*> dayCells() const { return m_cells; }
    MonthDayCell* cellFor(QDate day) const;

Q_SIGNALS:
    void daySelected(QDate day);

private:
    QGridLayout* m_grid = nullptr;
    QList<QWidget*> m_items;
    QList<MonthDayCell*> m_cells;
    int m_emptyCells = 0;
};
