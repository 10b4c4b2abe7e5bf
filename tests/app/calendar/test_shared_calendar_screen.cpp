/*
 * Tests the shared calendar screen against the in-process server. It covers the weekly hours tab
 * built from the school's stored timetable, the exceptions tab built from the school's calendar
 * rows, their waiting, loading and error states, and the back arrow. Each test seeds server
 * tables, opens a session, builds the screen and waits with QTRY for the data it reads
 * asynchronously. Invalidating the calendar provider in the container triggers the reloads being
 * checked. Cleanup closes the session and reseeds a null timetable, so the next test starts from
 * the default hours.
 */
#include "calendar_fixture.h"
#include "router/router_view.h"
#include "screens/shared/calendar/calendar_exceptions_view.h"
#include "screens/shared/calendar/shared_calendar_screen.h"
#include "screens/shared/calendar/weekly_hours_view.h"
#include "services/providers/calendar_providers.h"
#include "settle.h"
#include "test_registry.h"
#include "widgets/count_tab_bar.h"
#include "widgets/premium_card.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace calendartest;

namespace {

// One day of a weekly_schedule object; a null start or end is shown as "?" on its card.
QJsonObject day(bool open, const QJsonValue& start, const QJsonValue& end) {
    return {{u"is_open"_s, open}, {u"start_time"_s, start}, {u"end_time"_s, end}};
}

// One school_calendar row of type closure with no end date; the school id lets a test add rows of
// another school that must stay out of the list.
QJsonObject calendarRow(const QString& id, const QString& school, const QString& date,
                        const QString& description) {
    return {{u"id"_s, id},
            {u"school_id"_s, school},
            {u"date"_s, date},
            {u"end_date"_s, QJsonValue::Null},
            {u"type"_s, u"closure"_s},
            {u"description"_s, description}};
}

} // namespace

class SharedCalendarScreenTest : public CalendarServerTest {
    Q_OBJECT

    void setTimetable(const QJsonValue& schedule) {
        // The school's school_tenants row with the given weekly_schedule; passing null, as cleanup
        // does, leaves the school with no stored timetable.
        m_server->seed(u"school_tenants"_s, QJsonArray{QJsonObject{{u"id"_s, m_school->schoolId},
                                                                   {u"weekly_schedule"_s, schedule}}});
    }

private Q_SLOTS:
    void initTestCase() { startServer(); }
    void cleanup() {
        closeSession();
        setTimetable(QJsonValue::Null);
    }

    // Schedule keys are day numbers with "1" as Monday, matching the Monday-first expected list.
    // In the second row, "3" is open=false and so shows Chiuso despite its times, and days 4, 5
    // and 7 are absent and so also show Chiuso.
    void weeklyCards_data() {
        QTest::addColumn<QJsonValue>("schedule");
        QTest::addColumn<QStringList>("hours"); // Monday first; empty: an error message instead

        const QString normal = u"08:00 - 16:00"_s;
        const QString closed = u"Chiuso"_s;
        // With nothing stored, the screen falls back to 08:00 - 16:00 from Monday to Friday and
        // closes the weekend.
        QTest::newRow("no stored timetable")
            << QJsonValue(QJsonValue::Null)
            << QStringList{normal, normal, normal, normal, normal, closed, closed};
        QTest::newRow("missing days closed, missing times as ?")
            << QJsonValue(QJsonObject{{u"1"_s, day(true, QJsonValue::Null, u"12:30"_s)},
                                      {u"2"_s, day(true, u"07:45"_s, u"17:15"_s)},
                                      {u"3"_s, day(false, u"08:00"_s, u"16:00"_s)},
                                      {u"6"_s, day(true, u"09:00"_s, QJsonValue::Null)}})
            << QStringList{u"? - 12:30"_s, u"07:45 - 17:15"_s, closed, closed,
                           closed,         u"09:00 - ?"_s,     closed};
        // A start time that is not in HH:mm form makes the whole timetable unreadable; the empty
        // list tells weeklyCards to expect the error view.
        QTest::newRow("unreadable timetable")
            << QJsonValue(QJsonObject{{u"1"_s, day(true, u"otto:00"_s, u"16:00"_s)}}) << QStringList{};
    }
    void weeklyCards() {
        QFETCH(QJsonValue, schedule);
        QFETCH(QStringList, hours);
        setTimetable(schedule);
        openSession();
        SharedCalendarScreen screen(context());
        // The standard hours tab is index 0 and is selected on opening.
        QCOMPARE(screen.tabBar()->currentIndex(), 0);
        QCOMPARE(screen.tabBar()->tabLabel(0), u"Orario Standard"_s);
        QCOMPARE(screen.tabBar()->tabLabel(1), u"Eccezioni"_s);

        // For an unreadable timetable, the error text starting "Errore: " is expected and no day
        // card is built.
        if (hours.isEmpty()) {
            QTRY_VERIFY(!labelTexts(&screen, u"asyncErrorView"_s).isEmpty());
            QVERIFY2(labelTexts(&screen, u"asyncErrorView"_s).first().startsWith(u"Errore: "_s),
                     qPrintable(labelTexts(&screen, u"asyncErrorView"_s).first()));
            QVERIFY(screen.findChildren<QWidget*>(u"dayCard_1"_s).isEmpty());
            return;
        }
        // QTRY because the hours arrive only after the asynchronous read.
        QTRY_COMPARE(labelTexts(&screen, u"dayHoursLabel"_s), hours);
        QCOMPARE(labelTexts(&screen, u"dayNameLabel"_s),
                 (QStringList{u"Lunedì"_s, u"Martedì"_s, u"Mercoledì"_s, u"Giovedì"_s, u"Venerdì"_s,
                              u"Sabato"_s, u"Domenica"_s}));
        QCOMPARE(
            labelTexts(screen.hoursView(), u"infoStripText"_s),
            QStringList{u"Orari normali di apertura della scuola. Validi sempre a meno che non ci sia una "
                        "eccezione."_s});
    }

    // Without a signed-in user the hours wait and the exceptions list is empty.
    void withoutProfileHoursWait() {
        // openSession(false) opens a session with no signed-in user, so the hours view keeps its
        // profile progress indicator instead of day cards.
        openSession(false);
        SharedCalendarScreen screen(context());
        QTRY_COMPARE(labelTexts(screen.exceptionsView(), u"noExceptionsLabel"_s),
                     QStringList{u"Nessuna eccezione in calendario."_s});
        QVERIFY(screen.hoursView()->findChild<QWidget*>(u"profileProgress"_s));
        QVERIFY(screen.findChildren<QWidget*>(u"dayCard_1"_s).isEmpty());
    }

    // The exceptions come from the school's rows; a reload of the list builds the page again, which
    // also reads the timetable again.
    void exceptionsFromTheSchoolAndReload() {
        // The clock is fixed on 24 Dec 2024. The three school rows for 23, 24 and 25 Dec have
        // descriptions that differ only in case and surrounding spaces, so they merge into one run
        // titled like the first row, dated "Dal 23 dic 2024 al 25 dic 2024". cal_x belongs to
        // another school and must not appear.
        Clock::setNow(QDateTime(QDate(2024, 12, 24), QTime(10, 0)));
        const QString school = m_school->schoolId;
        m_server->seed(
            u"school_calendar"_s,
            QJsonArray{calendarRow(u"cal_1"_s, school, u"2024-12-23"_s, u"Vacanze di Natale"_s),
                       calendarRow(u"cal_2"_s, school, u"2024-12-24"_s, u" vacanze di natale"_s),
                       calendarRow(u"cal_3"_s, school, u"2024-12-25"_s, u"VACANZE DI NATALE "_s),
                       calendarRow(u"cal_x"_s, m_school->otherSchoolId, u"2024-12-27"_s, u"Altrove"_s)});
        openSession();
        SharedCalendarScreen screen(context());
        screen.tabBar()->setCurrentIndex(1);
        CalendarExceptionsView* view = screen.exceptionsView();
        QVERIFY(view->isVisibleTo(&screen));
        QTRY_COMPARE(labelTexts(view, u"eventTitleLabel"_s), QStringList{u"Vacanze di Natale"_s});
        QCOMPARE(labelTexts(view, u"eventDateLabel"_s), QStringList{u"Dal 23 dic 2024 al 25 dic 2024"_s});
        QCOMPARE(labelTexts(view, u"upcomingHeading"_s), QStringList{u"Prossime Eccezioni"_s});
        // Waiting for all seven hour labels here gives the later timetable check a loaded starting
        // point.
        QTRY_COMPARE(labelTexts(&screen, u"dayHoursLabel"_s).size(), 7);

        // Only Sunday, key "7", is open. After the reload, index 6 reads 10:00 - 12:00 and Monday
        // reads Chiuso, which proves the timetable was read again along with the list.
        setTimetable(QJsonObject{{u"7"_s, day(true, u"10:00"_s, u"12:00"_s)}});
        m_server->seed(u"school_calendar"_s,
                       QJsonArray{calendarRow(u"cal_4"_s, school, u"2024-11-01"_s, u"Ognissanti"_s)});
        m_container->invalidate(supabaseSchoolCalendarProvider);
        QTRY_COMPARE(labelTexts(view, u"eventTitleLabel"_s),
                     (QStringList{u"Vacanze di Natale"_s, u"Ognissanti"_s}));
        QTRY_COMPARE(labelTexts(&screen, u"dayHoursLabel"_s).value(6), u"10:00 - 12:00"_s);
        QCOMPARE(labelTexts(&screen, u"dayHoursLabel"_s).value(0), u"Chiuso"_s);

        // A reload that adds a run to a part already shown keeps the card of the run that did not change.
        const QPointer<PremiumCard> christmas = view->findChild<PremiumCard*>(u"calendarEventCard"_s);
        QVERIFY(christmas);
        m_server->seed(u"school_calendar"_s,
                       QJsonArray{calendarRow(u"cal_5"_s, school, u"2025-01-06"_s, u"Epifania"_s)});
        m_container->invalidate(supabaseSchoolCalendarProvider);
        QTRY_COMPARE(labelTexts(view, u"eventTitleLabel"_s),
                     (QStringList{u"Vacanze di Natale"_s, u"Epifania"_s, u"Ognissanti"_s}));
        QCOMPARE(view->findChild<PremiumCard*>(u"calendarEventCard"_s), christmas.data());
        // Deletes the Epifania row through the REST endpoint with the service key, so the row does
        // not stay in the seeded table.
        m_server->send("DELETE", u"/rest/v1/school_calendar?id=eq.cal_5"_s,
                       m_server->headersFor(m_server->serviceKey()));
    }

    // The school's list holds the current school year on; the past of earlier years stays reachable, a
    // school year at a time, and stays shown across a reload of the list.
    void earlierSchoolYearsAreReadForThemselves() {
        // The clock is fixed in March 2030, inside school year 2029/2030. Nov 2029 falls in the
        // current year, Apr 2029 in 2028/2029 and Jun 2028 in 2027/2028. Each click loads one
        // earlier year, and the button then names the year before it.
        Clock::setNow(QDateTime(QDate(2030, 3, 5), QTime(10, 0)));
        const QString school = m_school->schoolId;
        m_server->seed(
            u"school_calendar"_s,
            QJsonArray{
                calendarRow(u"old_this_year"_s, school, u"2029-11-01"_s, u"Ponte di novembre"_s),
                calendarRow(u"old_last_year"_s, school, u"2029-04-25"_s, u"Liberazione"_s),
                calendarRow(u"old_two_years"_s, school, u"2028-06-02"_s, u"Festa della Repubblica"_s)});
        openSession();
        SharedCalendarScreen screen(context());
        screen.tabBar()->setCurrentIndex(1);
        CalendarExceptionsView* view = screen.exceptionsView();
        const auto titles = [view] { return labelTexts(view, u"eventTitleLabel"_s); };
        const auto older = [view] { return view->findChild<QPushButton*>(u"olderItemsButton"_s); };
        QTRY_COMPARE(titles(), QStringList{u"Ponte di novembre"_s});
        QCOMPARE(older()->text(), u"Mostra l'anno scolastico 2028/2029"_s);

        QTest::mouseClick(older(), Qt::LeftButton);
        QTRY_COMPARE(titles(), (QStringList{u"Ponte di novembre"_s, u"Liberazione"_s}));
        QTRY_COMPARE(older()->text(), u"Mostra l'anno scolastico 2027/2028"_s);
        QTest::mouseClick(older(), Qt::LeftButton);
        QTRY_COMPARE(titles(),
                     (QStringList{u"Ponte di novembre"_s, u"Liberazione"_s, u"Festa della Repubblica"_s}));

        // The test waits for the provider to finish and for pending events to pass before
        // comparing, so that any late drop of the earlier years would have happened.
        m_container->invalidate(supabaseSchoolCalendarProvider);
        QTRY_VERIFY(!m_container->read(supabaseSchoolCalendarProvider).isLoading());
        testsupport::letNothingHappen();
        QCOMPARE(titles(),
                 (QStringList{u"Ponte di novembre"_s, u"Liberazione"_s, u"Festa della Repubblica"_s}));
    }

    // While the list loads, a progress circle; a failed read, the error text, without the information strip.
    void exceptionsLoadingAndErrorStates() {
        openSession();
        QVERIFY(value(currentUserProfileProvider).has_value()); // so the list reads the backend
        CalendarExceptionsView view(context());
        // Checked straight after construction, before the first read completes.
        QVERIFY(view.findChild<QWidget*>(u"asyncLoadingView"_s));
        QTRY_COMPARE(view.state(), AsyncBody::State::data);
        // Saves the port so the backend can listen again on the same URL. The listen at the end
        // restores it for the tests that follow.
        const quint16 port = quint16(m_server->url().port());
        m_server->backend().stop();
        m_container->invalidate(supabaseSchoolCalendarProvider);
        QTRY_VERIFY(view.findChild<QWidget*>(u"asyncErrorView"_s));
        QVERIFY(!view.findChild<QWidget*>(u"asyncLoadingView"_s));
        QVERIFY(!view.findChild<QWidget*>(u"infoStrip"_s));
        QCOMPARE(m_server->backend().listen(QHostAddress::LocalHost, port), port);
    }

    void backArrowClosesThePage() {
        openSession();
        Router* router = nullptr;
        // The route table needs this builder before the router exists, so the builder captures the
        // router pointer by reference. The pointer is set before push builds the screen.
        const auto build = [this, &router](const RouteState&) -> QWidget* {
            return new SharedCalendarScreen({*m_container, *router});
        };
        Router shown(RouteTable{GoRoute{u"/"_s,
                                        [](const RouteState&) -> QWidget* { return new QWidget; },
                                        {GoRoute{u"calendar"_s, build}}}},
                     u"/"_s);
        router = &shown;
        RouterView view(shown);
        view.show();
        shown.push(u"/calendar"_s);
        auto* screen = qobject_cast<SharedCalendarScreen*>(shown.currentPage());
        QVERIFY(screen);
        auto* back = screen->findChild<QToolButton*>(u"backButton"_s);
        QVERIFY(back);
        QCOMPARE(back->accessibleName(), u"Indietro"_s);
        QTest::mouseClick(back, Qt::LeftButton);
        // The back button pops the calendar route and returns to the root location.
        QTRY_COMPARE(shown.location(), u"/"_s);
    }
};

// Registers the test class with the shared test runner.
PIMBROOK_TEST_CLASS(SharedCalendarScreenTest)
#include "test_shared_calendar_screen.moc"
