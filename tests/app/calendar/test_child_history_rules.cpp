/*
 * Checks the calendar's layout rules without a server: how MonthGrid lays out a month on a
 * Monday-first week, how calendarView::timelineItem turns one diary event into a title, detail,
 * icon, colour and time, and how calendarView::dayTimeline picks one day's events and orders them.
 * Each _data slot gives every case its own row, which the matching test reads back through QFETCH.
 */
#include "../../core/models/calendar_rows.h"
#include "screens/shared/calendar/day_timeline.h"
#include "screens/shared/calendar/month_grid.h"
#include "test_registry.h"
#include "theme/material_icons.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace calendarrows;

class ChildHistoryRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void monthLayout_data() {
        QTest::addColumn<QDate>("month");
        QTest::addColumn<int>("emptyCells");
        QTest::addColumn<int>("days");
        // emptyCells counts the days before the 1st in a week starting on Monday: a Sunday start
        // leaves 6 blank cells, and a Thursday start such as February 2024 leaves 3.
        QTest::newRow("starts on a Sunday") << QDate(2024, 9, 1) << 6 << 30;
        QTest::newRow("starts on a Monday") << QDate(2024, 4, 1) << 0 << 30;
        QTest::newRow("starts on a Saturday, 31 days") << QDate(2025, 3, 1) << 5 << 31;
        QTest::newRow("leap February") << QDate(2024, 2, 1) << 3 << 29;
        // 2100 is divisible by 100 but not by 400, so its February has 28 days; 2000 is divisible
        // by 400 and keeps 29.
        QTest::newRow("February of a year divisible by 100") << QDate(2100, 2, 1) << 0 << 28;
        QTest::newRow("February of a year divisible by 400") << QDate(2000, 2, 1) << 1 << 29;
        QTest::newRow("common February") << QDate(2023, 2, 1) << 2 << 28;
    }
    void monthLayout() {
        QFETCH(QDate, month);
        QFETCH(int, emptyCells);
        QFETCH(int, days);
        MonthGrid grid;
        grid.setMonth(month.addDays(10), {}); // any day of the month lays out the whole month
        QCOMPARE(grid.leadingEmptyCellCount(), emptyCells);
        // The count is checked both as the grid's number and as the real emptyDayCell widgets
        // built.
        QCOMPARE(grid.findChildren<QWidget*>(u"emptyDayCell"_s).size(), emptyCells);
        QCOMPARE(grid.dayCells().size(), days);
        // The last cell must be the month's final day, for example 29 February in a leap year.
        QCOMPARE(grid.dayCells().last()->date(), QDate(month.year(), month.month(), days));
        // Laid out again for another month, nothing of the first one stays.
        grid.setMonth(QDate(2024, 4, 1), {});
        // findChildren would still find hidden cells, so exactly 30 here means the previous
        // month's cells are no longer children of the grid once setMonth returns.
        QCOMPARE(grid.findChildren<MonthDayCell*>().size(), 30);
    }

    void timelineItem_data() {
        QTest::addColumn<DailyEvent>("event");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<uint>("icon");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<bool>("hideTime");

        const QDateTime t = at(2024, 2, 5, 10, 15);
        const auto colour = [](EventType type) { return EventTypeExtension::color(type); };
        const QColor green(0xFF4CAF50);
        const QColor orange(0xFFFF9800);

        // A meal is renamed Pappa and its own title is dropped; it is the only kind here whose
        // time is hidden.
        QTest::newRow("meal") << diaryEvent(EventType::meal, t, u"Pranzo"_s, u"Pasta"_s) << u"Pappa"_s
                              << u"Pasta"_s << uint(MaterialIcons::restaurant) << colour(EventType::meal)
                              << true;
        QTest::newRow("sleep") << diaryEvent(EventType::sleep, t, u"Riposo"_s, u"Un'ora"_s) << u"Nanna"_s
                               << u"Un'ora"_s << uint(MaterialIcons::bed) << colour(EventType::sleep)
                               << false;
        // Indices 1 to 3 are the known ratings; rating 0 leaves the field unset and 4 is out of
        // range, and both read as "?".
        const QStringList words{u"?"_s, u"Poca"_s, u"Regolare"_s, u"Diarrea"_s, u"?"_s};
        for (int rating = 0; rating <= 4; ++rating) {
            auto bath = diaryEvent(EventType::bathroom, t, u"Cambio"_s, u"Ok"_s);
            // Rating 0 is never assigned, so that row covers an event with no rating at all.
            if (rating > 0) bath.rating = rating;
            QTest::addRow("bathroom rating %d", rating)
                << bath << u"Cambio / Bagno"_s << u"Stato: "_s + words.at(rating) + u" - Ok"_s
                << uint(MaterialIcons::baby_changing_station) << colour(EventType::bathroom) << false;
        }
        // For presence, the title decides icon and colour: a title containing "uscita" in any case
        // gives the logout icon in orange, one with "ingresso" gives login in green, and with
        // neither word the presence type's own icon and colour stay.
        QTest::newRow("exit presence") << diaryEvent(EventType::presence, t, u"Uscita registrata (Manuale)"_s)
                                       << u"Uscita registrata (Manuale)"_s << QString()
                                       << uint(MaterialIcons::logout) << orange << false;
        QTest::newRow("exit presence, any case")
            << diaryEvent(EventType::presence, t, u"USCITA con la nonna"_s) << u"USCITA con la nonna"_s
            << QString() << uint(MaterialIcons::logout) << orange << false;
        QTest::newRow("entry presence")
            << diaryEvent(EventType::presence, t, u"Ingresso registrato (Manuale)"_s)
            << u"Ingresso registrato (Manuale)"_s << QString() << uint(MaterialIcons::login) << green
            << false;
        // When a title holds both words, exit wins.
        QTest::newRow("exit wins over entry")
            << diaryEvent(EventType::presence, t, u"Ingresso e uscita"_s) << u"Ingresso e uscita"_s
            << QString() << uint(MaterialIcons::logout) << orange << false;
        QTest::newRow("plain presence")
            << diaryEvent(EventType::presence, t, u"Presente"_s) << u"Presente"_s << QString()
            << uint(MaterialIcons::how_to_reg) << colour(EventType::presence) << false;
        // The exit word only matters for presence; an early exit keeps its own icon and colour.
        QTest::newRow("exit word on another kind changes nothing")
            << diaryEvent(EventType::earlyExit, t, u"Uscita anticipata"_s, u"Dal medico"_s)
            << u"Uscita anticipata"_s << u"Dal medico"_s << uint(MaterialIcons::directions_run)
            << colour(EventType::earlyExit) << false;
        QTest::newRow("activity keeps its title")
            << diaryEvent(EventType::activity, t, u"Pittura"_s, u"Acquerelli"_s) << u"Pittura"_s
            << u"Acquerelli"_s << uint(MaterialIcons::palette) << colour(EventType::activity) << false;
        // The same money sign as the family's diary card.
        QTest::newRow("payment") << diaryEvent(EventType::payment, t, u"Retta"_s, u"Gennaio"_s) << u"Retta"_s
                                 << u"Gennaio"_s << uint(MaterialIcons::attach_money)
                                 << colour(EventType::payment) << false;
    }
    void timelineItem() {
        QFETCH(DailyEvent, event);
        QFETCH(QString, title);
        QFETCH(QString, detail);
        QFETCH(uint, icon);
        QFETCH(QColor, color);
        QFETCH(bool, hideTime);
        const auto item = calendarView::timelineItem(event);
        QCOMPARE(item.title, title);
        QCOMPARE(item.detail, detail);
        QCOMPARE(uint(item.icon), icon);
        QCOMPARE(item.color, color);
        QCOMPARE(item.hideTime, hideTime);
        // The time is kept even when hideTime is set, which timelineOrder relies on to place a
        // meal.
        QCOMPARE(item.time, event.date.time());
    }

    // Earliest first: a meal, whose time is not shown, keeps its place by time; other days stay out.
    void timelineOrder() {
        const QList<DailyEvent> events{
            diaryEvent(EventType::presence, at(2024, 2, 5, 16, 10), u"Uscita"_s),
            diaryEvent(EventType::meal, at(2024, 2, 5, 12, 0), u"Pranzo"_s),
            diaryEvent(EventType::presence, at(2024, 2, 5, 8, 30), u"Ingresso"_s),
            diaryEvent(EventType::activity, at(2024, 2, 5, 11, 59), u"Canto"_s),
            diaryEvent(EventType::sleep, at(2024, 2, 6, 7, 0), u"Altro giorno"_s),
        };
        QStringList titles;
        for (const auto& item : calendarView::dayTimeline(events, QDate(2024, 2, 5)))
            titles << item.title;
        // The 07:00 sleep on 6 February is left out; the 12:00 meal lands after the 11:59 activity
        // and before the 16:10 exit.
        QCOMPARE(titles, (QStringList{u"Ingresso"_s, u"Canto"_s, u"Pappa"_s, u"Uscita"_s}));
    }
};

PIMBROOK_TEST_CLASS(ChildHistoryRulesTest)
#include "test_child_history_rules.moc"
