#include "screens/calendar/calendar_exception_texts.h"
#include "screens/calendar/calendar_exceptions_view.h"
#include "screens/calendar/group_consecutive_events.h"
#include "test_registry.h"
#include "utils/clock.h"
#include "widgets/premium_card.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLayout>
#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace {

const QTimeZone rome("Europe/Rome");

QDateTime day(const QString& isoDate) {
    return QDateTime(QDate::fromString(isoDate, Qt::ISODate), QTime(0, 0));
}

// An exception as the reader makes it; `end` empty for a single day.
SchoolCalendarEvent exception(const QString& id, const QString& date, CalendarEventType type,
                              const QString& description, const QString& end = {}) {
    SchoolCalendarEvent e;
    e.id = id;
    e.schoolId = u"school_girasoli"_s;
    e.date = day(date);
    if (!end.isEmpty()) e.endDate = day(end);
    e.type = type;
    e.description = description;
    return e;
}

SchoolCalendarEvent closure(const QString& id, const QString& date, const QString& description,
                            const QString& end = {}) {
    return exception(id, date, CalendarEventType::closure, description, end);
}

// "id|first day|last day|description" per entry, the last day only for a run.
QStringList describe(const QList<SchoolCalendarEvent>& entries) {
    QStringList out;
    for (const auto& e : entries) {
        QString line = e.id + u'|' + e.date.date().toString(Qt::ISODate);
        if (e.endDate) line += u'|' + e.endDate->date().toString(Qt::ISODate);
        out << line + u'|' + e.description;
    }
    return out;
}

QStringList idsOf(const QList<SchoolCalendarEvent>& entries) {
    QStringList ids;
    for (const auto& e : entries)
        ids << e.id;
    return ids;
}

QStringList labelTexts(QWidget* root, const QString& name) {
    QStringList texts;
    for (auto* label : root->findChildren<QLabel*>(name))
        texts << label->text();
    return texts;
}

} // namespace

class CalendarExceptionsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { Clock::reset(); }

    void isNextDay_data() {
        QTest::addColumn<QDateTime>("a");
        QTest::addColumn<QDateTime>("b");
        QTest::addColumn<bool>("next");
        const auto at = [](int y, int m, int d, int h, int min, const QTimeZone& zone) {
            return QDateTime(QDate(y, m, d), QTime(h, min), zone);
        };
        QTest::newRow("next day") << day(u"2024-04-03"_s) << day(u"2024-04-04"_s) << true;
        QTest::newRow("same day") << day(u"2024-04-03"_s) << day(u"2024-04-03"_s) << false;
        QTest::newRow("two days on") << day(u"2024-04-03"_s) << day(u"2024-04-05"_s) << false;
        QTest::newRow("the day before") << day(u"2024-04-03"_s) << day(u"2024-04-02"_s) << false;
        QTest::newRow("over the year's end") << day(u"2024-12-31"_s) << day(u"2025-01-01"_s) << true;
        QTest::newRow("eve of the spring change")
            << at(2024, 3, 30, 0, 0, rome) << at(2024, 3, 31, 0, 0, rome) << true;
        // Midnight to midnight is 23 hours here: counting hours would see no whole day.
        QTest::newRow("night of the spring change")
            << at(2024, 3, 31, 0, 0, rome) << at(2024, 4, 1, 0, 0, rome) << true;
        // 25 hours from midnight to midnight.
        QTest::newRow("autumn clock change")
            << at(2024, 10, 27, 0, 0, rome) << at(2024, 10, 28, 0, 0, rome) << true;
        QTest::newRow("late evening to early morning")
            << at(2024, 5, 6, 23, 30, rome) << at(2024, 5, 7, 0, 10, rome) << true;
    }
    void isNextDay() {
        QFETCH(QDateTime, a);
        QFETCH(QDateTime, b);
        QFETCH(bool, next);
        QCOMPARE(calendarview::isNextDay(a, b), next);
    }

    void grouping_data() {
        QTest::addColumn<QList<SchoolCalendarEvent>>("input");
        QTest::addColumn<QStringList>("entries");
        using T = CalendarEventType;

        QTest::newRow("nothing") << QList<SchoolCalendarEvent>{} << QStringList{};
        QTest::newRow("one day") << QList{closure(u"a"_s, u"2024-11-01"_s, u"Ognissanti"_s)}
                                 << QStringList{u"a|2024-11-01|Ognissanti"_s};
        QTest::newRow("three days, case and blanks differ")
            << QList{closure(u"a"_s, u"2024-12-23"_s, u"Vacanze di Natale"_s),
                     closure(u"b"_s, u"2024-12-24"_s, u"  vacanze di natale "_s),
                     closure(u"c"_s, u"2024-12-25"_s, u"VACANZE DI NATALE"_s)}
            << QStringList{u"a|2024-12-23|2024-12-25|Vacanze di Natale"_s};
        QTest::newRow("given out of order") << QList{closure(u"c"_s, u"2024-12-25"_s, u"Natale"_s),
                                                     closure(u"a"_s, u"2024-12-23"_s, u"Natale"_s),
                                                     closure(u"b"_s, u"2024-12-24"_s, u"Natale"_s)}
                                            << QStringList{u"a|2024-12-23|2024-12-25|Natale"_s};
        QTest::newRow("a run then its next day, then a gap")
            << QList{closure(u"a"_s, u"2025-04-01"_s, u"Ponte"_s, u"2025-04-03"_s),
                     closure(u"b"_s, u"2025-04-04"_s, u"Ponte"_s),
                     closure(u"c"_s, u"2025-04-06"_s, u"Ponte"_s)}
            << QStringList{u"a|2025-04-01|2025-04-04|Ponte"_s, u"c|2025-04-06|Ponte"_s};
        QTest::newRow("two runs back to back")
            << QList{closure(u"a"_s, u"2025-04-01"_s, u"Ponte"_s, u"2025-04-03"_s),
                     closure(u"b"_s, u"2025-04-04"_s, u"Ponte"_s, u"2025-04-06"_s)}
            << QStringList{u"a|2025-04-01|2025-04-06|Ponte"_s};
        QTest::newRow("overlapping run stays apart")
            << QList{closure(u"a"_s, u"2025-04-01"_s, u"Ponte"_s, u"2025-04-03"_s),
                     closure(u"b"_s, u"2025-04-02"_s, u"Ponte"_s)}
            << QStringList{u"a|2025-04-01|2025-04-03|Ponte"_s, u"b|2025-04-02|Ponte"_s};
        QTest::newRow("same day twice stays two")
            << QList{closure(u"a"_s, u"2025-05-02"_s, u"Ponte"_s),
                     closure(u"b"_s, u"2025-05-02"_s, u"Ponte"_s)}
            << QStringList{u"a|2025-05-02|Ponte"_s, u"b|2025-05-02|Ponte"_s};
        QTest::newRow("types differ")
            << QList{closure(u"a"_s, u"2025-06-05"_s, u"Festa"_s),
                     exception(u"b"_s, u"2025-06-06"_s, T::earlyDismissal, u"Festa"_s)}
            << QStringList{u"a|2025-06-05|Festa"_s, u"b|2025-06-06|Festa"_s};
        QTest::newRow("descriptions differ") << QList{closure(u"a"_s, u"2025-06-05"_s, u"Festa"_s),
                                                      closure(u"b"_s, u"2025-06-06"_s, u"Gita"_s)}
                                             << QStringList{u"a|2025-06-05|Festa"_s, u"b|2025-06-06|Gita"_s};
        QTest::newRow("another kind in between breaks the run")
            << QList{closure(u"a"_s, u"2025-06-09"_s, u"Festa"_s),
                     exception(u"b"_s, u"2025-06-10"_s, T::opening, u"Festa"_s),
                     closure(u"c"_s, u"2025-06-11"_s, u"Festa"_s)}
            << QStringList{u"a|2025-06-09|Festa"_s, u"b|2025-06-10|Festa"_s, u"c|2025-06-11|Festa"_s};
        QTest::newRow("interleaved runs of two kinds")
            << QList{exception(u"s1"_s, u"2025-02-03"_s, T::specialEvent, u"Carnevale"_s),
                     exception(u"s2"_s, u"2025-02-04"_s, T::specialEvent, u"Carnevale"_s),
                     exception(u"o1"_s, u"2025-02-10"_s, T::opening, u"Open day"_s),
                     exception(u"o2"_s, u"2025-02-11"_s, T::opening, u"open day"_s)}
            << QStringList{u"s1|2025-02-03|2025-02-04|Carnevale"_s, u"o1|2025-02-10|2025-02-11|Open day"_s};

        // The weekends on which the clocks change: each night is 23 or 25 hours long.
        QList<SchoolCalendarEvent> spring;
        QList<SchoolCalendarEvent> autumn;
        for (int d = 29; d <= 31; ++d) {
            auto e = closure(u"m%1"_s.arg(d), u"2024-03-01"_s, u"Pasqua"_s);
            e.date = QDateTime(QDate(2024, 3, d), QTime(0, 0), rome);
            spring << e;
        }
        auto monday = closure(u"m1"_s, u"2024-04-01"_s, u"Pasqua"_s);
        monday.date = QDateTime(QDate(2024, 4, 1), QTime(0, 0), rome);
        spring << monday;
        for (int d = 26; d <= 28; ++d) {
            auto e = closure(u"o%1"_s.arg(d), u"2024-10-01"_s, u"Ponte"_s);
            e.date = QDateTime(QDate(2024, 10, d), QTime(0, 0), rome);
            autumn << e;
        }
        QTest::newRow("spring clock change weekend")
            << spring << QStringList{u"m29|2024-03-29|2024-04-01|Pasqua"_s};
        QTest::newRow("autumn clock change weekend")
            << autumn << QStringList{u"o26|2024-10-26|2024-10-28|Ponte"_s};
    }
    void grouping() {
        QFETCH(QList<SchoolCalendarEvent>, input);
        QFETCH(QStringList, entries);
        QCOMPARE(describe(calendarview::groupConsecutiveEvents(input)), entries);
    }

    // The merged entry is the first exception with a later end, not a mix of both.
    void mergedEntryKeepsItsOwnFields() {
        auto first =
            exception(u"a"_s, u"2025-03-03"_s, CalendarEventType::earlyDismissal, u"Uscita alle 12"_s);
        first.startTime = QTime(12, 0);
        first.isOffsite = true;
        auto second =
            exception(u"b"_s, u"2025-03-04"_s, CalendarEventType::earlyDismissal, u"uscita alle 12"_s);
        second.startTime = QTime(13, 0);
        second.endTime = QTime(14, 0);
        const auto entries = calendarview::groupConsecutiveEvents({second, first});
        QCOMPARE(entries.size(), 1);
        auto expected = first;
        expected.endDate = second.date;
        QCOMPARE(entries.first(), expected);
    }

    void splitByToday_data() {
        QTest::addColumn<QList<SchoolCalendarEvent>>("entries");
        QTest::addColumn<QStringList>("upcoming");
        QTest::addColumn<QStringList>("past");
        // Today is 2025-03-10.
        QTest::newRow("ends today is still to come")
            << QList{closure(u"run"_s, u"2025-03-07"_s, u"x"_s, u"2025-03-10"_s),
                     closure(u"today"_s, u"2025-03-10"_s, u"x"_s)}
            << QStringList{u"run"_s, u"today"_s} << QStringList{};
        QTest::newRow("ended yesterday is past")
            << QList{closure(u"run"_s, u"2025-03-05"_s, u"x"_s, u"2025-03-09"_s),
                     closure(u"yesterday"_s, u"2025-03-09"_s, u"x"_s)}
            << QStringList{} << QStringList{u"yesterday"_s, u"run"_s};
        QTest::newRow("soonest first, most recent past first")
            << QList{closure(u"p1"_s, u"2025-01-06"_s, u"x"_s), closure(u"u2"_s, u"2025-04-25"_s, u"x"_s),
                     closure(u"p2"_s, u"2025-02-14"_s, u"x"_s), closure(u"u1"_s, u"2025-03-19"_s, u"x"_s)}
            << QStringList{u"u1"_s, u"u2"_s} << QStringList{u"p2"_s, u"p1"_s};
    }
    void splitByToday() {
        QFETCH(QList<SchoolCalendarEvent>, entries);
        QFETCH(QStringList, upcoming);
        QFETCH(QStringList, past);
        const auto timeline = calendarview::splitByToday(entries, QDate(2025, 3, 10));
        QCOMPARE(idsOf(timeline.upcoming), upcoming);
        QCOMPARE(idsOf(timeline.past), past);
    }

    void texts_data() {
        QTest::addColumn<SchoolCalendarEvent>("entry");
        QTest::addColumn<QString>("dateLine");
        QTest::addColumn<QString>("hoursLine"); // empty: no hours line

        QTest::newRow("single day in words")
            << closure(u"a"_s, u"2024-12-24"_s, u"Vigilia"_s) << u"martedì 24 dicembre 2024"_s << QString();
        QTest::newRow("single day, day padded")
            << closure(u"a"_s, u"2025-01-06"_s, u"Epifania"_s) << u"lunedì 06 gennaio 2025"_s << QString();
        QTest::newRow("run in the short form")
            << closure(u"a"_s, u"2024-12-23"_s, u"Natale"_s, u"2025-01-06"_s)
            << u"Dal 23 dic 2024 al 06 gen 2025"_s << QString();
        auto startOnly = exception(u"a"_s, u"2025-03-14"_s, CalendarEventType::earlyDismissal, u"Uscita"_s);
        startOnly.startTime = QTime(9, 5);
        QTest::newRow("start without end")
            << startOnly << u"venerdì 14 marzo 2025"_s << u"Orario: 09:05 - ?"_s;
        auto endOnly = startOnly;
        endOnly.startTime.reset();
        endOnly.endTime = QTime(12, 30);
        QTest::newRow("end without start") << endOnly << u"venerdì 14 marzo 2025"_s << u"Orario: ? - 12:30"_s;
        auto both = startOnly;
        both.endTime = QTime(16, 0);
        QTest::newRow("both times") << both << u"venerdì 14 marzo 2025"_s << u"Orario: 09:05 - 16:00"_s;
    }
    void texts() {
        QFETCH(SchoolCalendarEvent, entry);
        QFETCH(QString, dateLine);
        QFETCH(QString, hoursLine);
        QCOMPARE(calendarview::exceptionDateLine(entry), dateLine);
        QCOMPARE(calendarview::exceptionHoursLine(entry).value_or(QString()), hoursLine);
    }

    void emptyListShowsStripAndMessage() {
        const std::unique_ptr<QWidget> view(CalendarExceptionsView::buildExceptions({}));
        QCOMPARE(labelTexts(view.get(), u"infoStripText"_s),
                 QStringList{u"Elenco di chiusure per festività, uscite anticipate o orari ridotti che "
                             "sovrascrivono l'orario standard."_s});
        QCOMPARE(labelTexts(view.get(), u"noExceptionsLabel"_s),
                 QStringList{u"Nessuna eccezione in calendario."_s});
        QVERIFY(view->findChildren<PremiumCard*>().isEmpty());
    }

    // Upcoming cards first under their heading, then the past ones, faded, under theirs with a gap.
    void upcomingThenFadedPast() {
        Clock::setNow(QDateTime(QDate(2025, 1, 7), QTime(18, 0)));
        const std::unique_ptr<QWidget> view(CalendarExceptionsView::buildExceptions({closure(u"old"_s, u"2024-11-01"_s, u"Ognissanti"_s),
                             closure(u"n1"_s, u"2024-12-23"_s, u"Vacanze di Natale"_s),
                             closure(u"n2"_s, u"2024-12-24"_s, u" vacanze DI natale"_s),
                             closure(u"n3"_s, u"2024-12-25"_s, u"VACANZE DI NATALE"_s),
                             closure(u"later"_s, u"2025-03-03"_s, u"Carnevale"_s),
                             closure(u"yday"_s, u"2025-01-06"_s, u"Epifania"_s),
                             exception(u"today"_s, u"2025-01-07"_s, CalendarEventType::earlyDismissal,
                                       u"Uscita anticipata"_s)}));

        QCOMPARE(labelTexts(view.get(), u"upcomingHeading"_s), QStringList{u"Prossime Eccezioni"_s});
        QCOMPARE(labelTexts(view.get(), u"eventTitleLabel"_s),
                 (QStringList{u"Uscita anticipata"_s, u"Carnevale"_s, u"Epifania"_s, u"Vacanze di Natale"_s,
                              u"Ognissanti"_s}));
        QCOMPARE(labelTexts(view.get(), u"eventDateLabel"_s).at(3), u"Dal 23 dic 2024 al 25 dic 2024"_s);

        const auto cards = view->findChildren<PremiumCard*>(u"calendarEventCard"_s);
        QCOMPARE(cards.size(), 5);
        for (int i = 0; i < cards.size(); ++i) {
            auto* fade = qobject_cast<QGraphicsOpacityEffect*>(cards.at(i)->graphicsEffect());
            QCOMPARE(fade != nullptr, i >= 2);
            if (fade) QCOMPARE(fade->opacity(), 0.7);
        }
        auto* past = view->findChild<QLabel*>(u"pastHeading"_s);
        QVERIFY(past);
        QCOMPARE(past->text(), u"Cronologia eventi passati"_s);
        QCOMPARE(past->contentsMargins().top(), 24);
    }

    void onlyPastStartsWithItsHeading() {
        Clock::setNow(QDateTime(QDate(2025, 3, 10), QTime(8, 0)));
        const std::unique_ptr<QWidget> view(CalendarExceptionsView::buildExceptions({closure(u"a"_s, u"2025-03-09"_s, u"Chiusura"_s)}));
        QVERIFY(!view->findChild<QLabel*>(u"upcomingHeading"_s));
        auto* past = view->findChild<QLabel*>(u"pastHeading"_s);
        QVERIFY(past);
        QCOMPARE(past->contentsMargins().top(), 0);
        auto* list = view->findChild<QWidget*>(u"exceptionsList"_s);
        QCOMPARE(list->layout()->itemAt(0)->widget(), past);
    }
};

PIMBROOK_TEST_CLASS(CalendarExceptionsTest)
#include "test_calendar_exceptions.moc"
