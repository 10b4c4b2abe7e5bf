// The attendance register against the in-process server: who is in the building now (scheduled
// movements later today not yet counted), the day's rows of children and staff, a day before today read
// for itself and again on refresh, the filter, and the 15-second reading.

#include "admin_fixture.h"
#include "models/iso_date_time.h"
#include "screens/admin/admin_attendance_screen.h"
#include "screens/admin/attendance_summary_card.h"
#include "test_registry.h"
#include "utils/clock.h"
#include "widgets/async_body.h"
#include "widgets/chip_group.h"
#include "widgets/count_tab_bar.h"
#include "widgets/empty_state.h"
#include "widgets/list_tile.h"

#include <QLabel>
#include <QLayout>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

using namespace admintest;

namespace {

const QDate today(2025, 3, 5);
const QString entryTitle = u"Ingresso registrato (Manuale)"_s;
const QString exitTitle = u"Uscita registrata (Manuale)"_s;

QDateTime at(const QString& time, QDate date = today) {
    return QDateTime(date, QTime::fromString(time, u"HH:mm"_s));
}

} // namespace

class AdminAttendanceTest : public AdminScreenTest {
    Q_OBJECT

    QJsonObject event(const QString& id, const QString& child, const QDateTime& when, const QString& type,
                      const QString& title) {
        QJsonObject row{{u"id"_s, id},
                        {u"school_id"_s, schoolId()},
                        {u"date"_s, models::toIsoLocalText(when)},
                        {u"type"_s, type},
                        {u"title"_s, title},
                        {u"description"_s, QString()},
                        {u"author_id"_s, m_school->admin.id}};
        if (!child.isEmpty()) row.insert(u"child_id"_s, child);
        return row;
    }
    QJsonObject clockRow(const QString& id, const QString& educator, const QDateTime& when,
                         const QString& type) {
        return {{u"id"_s, id},
                {u"school_id"_s, schoolId()},
                {u"educator_id"_s, educator},
                {u"timestamp"_s, models::toIsoLocalText(when)},
                {u"type"_s, type}};
    }
    void clearTable(const QString& table) {
        const QByteArray key = m_server->serviceKey().toUtf8();
        m_server->send("DELETE", u"/rest/v1/%1?school_id=eq.%2"_s.arg(table, schoolId()),
                       {{"apikey", key}, {"authorization", "Bearer " + key}});
    }

    // Today: Anna in at 08:10; Bruno in at 08:20 with an early exit booked for 15:00; an entry of a child
    // the school no longer lists; the educator in, the other educator in and out again.
    void seedToday() {
        m_server->seed(
            u"daily_events"_s,
            QJsonArray{event(u"anna_in"_s, m_school->anna, at(u"08:10"_s), u"presence"_s, entryTitle),
                       event(u"bruno_in"_s, m_school->bruno, at(u"08:20"_s), u"presence"_s,
                             u"INGRESSO anticipato"_s),
                       event(u"bruno_exit"_s, m_school->bruno, at(u"15:00"_s), u"earlyExit"_s,
                             u"Uscita anticipata"_s),
                       event(u"ghost_in"_s, u"child_gone"_s, at(u"08:30"_s), u"presence"_s, entryTitle),
                       event(u"anna_meal"_s, m_school->anna, at(u"09:00"_s), u"meal"_s, u"Pappa"_s)});
        m_server->seed(
            u"educator_attendance"_s,
            QJsonArray{clockRow(u"e_in"_s, m_school->educator.id, at(u"07:55"_s), u"entry"_s),
                       clockRow(u"i_in"_s, m_school->idleEducator.id, at(u"08:00"_s), u"entry"_s),
                       clockRow(u"i_out"_s, m_school->idleEducator.id, at(u"09:30"_s), u"exit"_s)});
    }

    AdminAttendanceScreen* open(testsupport::ScreenHarness& desk) {
        auto* page = desk.show<AdminAttendanceScreen>();
        if (page)
            (void)QTest::qWaitFor([page] { return page->childrenBody()->state() == AsyncBody::State::data; },
                                  5000);
        return page;
    }
    static QStringList shown(const QWidget* root, const QString& name) {
        QStringList out;
        for (const auto* label : root->findChildren<QLabel*>(name))
            out << label->text();
        return out;
    }
    // "Name|line|time|*" per row of a tab, "*" when it carries the "In Struttura" mark.
    static QStringList rows(const AsyncBody* tab) {
        QStringList out;
        if (!tab->view()) return out;
        // In the order shown: rows are kept across readings, so creation order is not the list's.
        QList<ListTile*> tiles = tab->view()->findChildren<ListTile*>();
        const auto place = [](const ListTile* tile) {
            const QLayout* layout = tile->parentWidget() ? tile->parentWidget()->layout() : nullptr;
            return layout ? layout->indexOf(tile) : -1;
        };
        std::stable_sort(tiles.begin(), tiles.end(),
                         [&](const ListTile* a, const ListTile* b) { return place(a) < place(b); });
        for (const auto* tile : tiles) {
            if (place(tile) < 0) continue; // made, not placed

            QString line = tile->title() + u'|' + tile->subtitles().join(u'/') + u'|' +
                           qobject_cast<QLabel*>(tile->trailing())->text();
            if (tile->findChild<QWidget*>(u"inBuildingMark"_s)) line += u"|*"_s;
            out << line;
        }
        return out;
    }
    static QString counts(const AdminAttendanceScreen* page) {
        const AttendanceSummaryCard* card = page->summaryCard();
        return card->childrenCount()->text() + card->childrenTotal()->text() + u" | "_s +
               card->educatorsCount()->text() + card->educatorsTotal()->text();
    }
    static QString emptyText(const AsyncBody* tab) {
        auto* empty = tab->view() ? tab->view()->findChild<EmptyState*>() : nullptr;
        if (!empty) empty = qobject_cast<EmptyState*>(tab->view());
        return empty ? empty->title() : QString();
    }

private Q_SLOTS:
    void initTestCase() { startServer(); }
    void init() {
        clearTable(u"daily_events"_s);
        clearTable(u"educator_attendance"_s);
        Clock::setNow(at(u"10:00"_s));
    }
    void cleanup() { Clock::reset(); }

    // At 10:00 Bruno is in, his early exit booked for 15:00. At 15:30 he still is: a booked exit never takes
    // out a child whose entry was recorded; Anna's exit recorded at 15:10 does.
    void inTheBuildingNow() {
        seedToday();
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = open(desk);
        QVERIFY(page);
        QCOMPARE(page->refreshTimer()->interval(), 15000);
        QVERIFY(page->refreshTimer()->isActive());
        QCOMPARE(shown(page, u"selectedDayLabel"_s), QStringList{u"05 marzo 2025"_s});
        QTRY_COMPARE(counts(page), u"3 / 2 iscritti | 1 / 2 totali"_s);
        QTRY_COMPARE(rows(page->childrenBody()),
                     (QStringList{u"Bruno Rossi|Uscita anticipata|15:00|*"_s,
                                  u"Bambino Sconosciuto|Ingresso registrato (Manuale)|08:30|*"_s,
                                  u"Bruno Rossi|INGRESSO anticipato|08:20|*"_s,
                                  u"Anna Rossi|Ingresso registrato (Manuale)|08:10|*"_s}));
        // The register reads the attendance kinds of the day, not the school's whole diary.
        for (const QString& line : std::as_const(m_log))
            if (line.contains(u"GET /rest/v1/daily_events"_s))
                QVERIFY2(line.contains(u"type=…"_s), qPrintable(line));
        QVERIFY(!page->staffBody()); // the hidden tab holds no rows
        page->tabBar()->setCurrentIndex(1);
        QTRY_COMPARE(rows(page->staffBody()).size(), 3);
        const QStringList staff = rows(page->staffBody());
        const auto after = [](const QString& row) { return row.section(u'|', 1); };
        QCOMPARE(after(staff.at(0)), u"Timbratura: Uscita|09:30"_s);
        QCOMPARE(after(staff.at(1)), u"Timbratura: Entrata|08:00"_s);
        QCOMPARE(after(staff.at(2)), u"Timbratura: Entrata|07:55|*"_s);
        QVERIFY(!staff.join(u'\n').contains(u"Educatore Sconosciuto"_s));

        // The timer's reading: Bruno's booked exit has come, and Anna's exit was recorded meanwhile.
        Clock::setNow(at(u"15:30"_s));
        m_server->seed(u"daily_events"_s, QJsonArray{event(u"anna_out"_s, m_school->anna, at(u"15:10"_s),
                                                           u"presence"_s, exitTitle)});
        page->tick();
        QTRY_COMPARE(counts(page), u"2 / 2 iscritti | 1 / 2 totali"_s);
        QTRY_COMPARE(rows(page->childrenBody()).first(), u"Anna Rossi|Uscita registrata (Manuale)|15:10"_s);
        QCOMPARE(page->presentChildren(), (QSet<QString>{m_school->bruno, u"child_gone"_s}));
    }

    // Yesterday is read for itself: its rows without marks, today's counters unchanged; a row added to
    // yesterday shows after a refresh; the filter keeps the rows of those in the building today, and
    // follows an exit recorded for later today once its time has come.
    void dayBeforeTodayReadForItself() {
        seedToday();
        const QDate yesterday = today.addDays(-1);
        m_server->seed(
            u"daily_events"_s,
            QJsonArray{
                event(u"y_anna"_s, m_school->anna, at(u"08:00"_s, yesterday), u"presence"_s, entryTitle),
                event(u"y_bruno"_s, m_school->bruno, at(u"09:00"_s, yesterday), u"absence"_s, u"Assenza"_s)});
        m_server->seed(u"educator_attendance"_s, QJsonArray{clockRow(u"y_e"_s, m_school->educator.id,
                                                                     at(u"07:50"_s, yesterday), u"entry"_s)});
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = open(desk);
        QTRY_COMPARE(counts(page), u"3 / 2 iscritti | 1 / 2 totali"_s);

        QTest::mouseClick(page->previousDayButton(), Qt::LeftButton);
        QCOMPARE(page->selectedDay(), yesterday);
        QCOMPARE(shown(page, u"selectedDayLabel"_s), QStringList{u"04 marzo 2025"_s});
        QTRY_COMPARE(rows(page->childrenBody()),
                     (QStringList{u"Bruno Rossi|Assenza|09:00"_s,
                                  u"Anna Rossi|Ingresso registrato (Manuale)|08:00"_s}));
        page->tabBar()->setCurrentIndex(1);
        QTRY_COMPARE(rows(page->staffBody()).size(), 1);
        QCOMPARE(counts(page), u"3 / 2 iscritti | 1 / 2 totali"_s);

        m_server->seed(u"daily_events"_s,
                       QJsonArray{event(u"y_late"_s, m_school->anna, at(u"17:00"_s, yesterday), u"presence"_s,
                                        exitTitle)});
        QTest::mouseClick(page->refreshButton(), Qt::LeftButton);
        QTRY_COMPARE(rows(page->childrenBody()).size(), 3);

        // Only those in the building now: Anna is, Bruno is too (his exit recorded at 15:00 is later); the
        // educator is.
        m_server->seed(u"daily_events"_s, QJsonArray{event(u"bruno_out"_s, m_school->bruno, at(u"15:00"_s),
                                                           u"presence"_s, exitTitle)});
        QTest::mouseClick(page->filterChip(), Qt::LeftButton);
        QVERIFY(page->showsOnlyPresent());
        QCOMPARE(page->filterChip()->text(), u"Solo Presenti Ora in Struttura"_s);
        QTRY_COMPARE(rows(page->childrenBody()).size(), 3);
        Clock::setNow(at(u"15:30"_s));
        page->tick();
        QTRY_COMPARE(rows(page->childrenBody()),
                     (QStringList{u"Anna Rossi|Uscita registrata (Manuale)|17:00"_s,
                                  u"Anna Rossi|Ingresso registrato (Manuale)|08:00"_s}));

        // Back to today, forward to an empty day.
        QTest::mouseClick(page->nextDayButton(), Qt::LeftButton);
        QTest::mouseClick(page->nextDayButton(), Qt::LeftButton);
        QCOMPARE(page->selectedDay(), today.addDays(1));
        QTRY_COMPARE(emptyText(page->childrenBody()), u"Nessun bambino presente in struttura al momento."_s);
        QTRY_COMPARE(emptyText(page->staffBody()), u"Nessun educatore presente in struttura al momento."_s);
        QTest::mouseClick(page->filterChip(), Qt::LeftButton);
        QCOMPARE(page->filterChip()->text(), u"Tutti i Movimenti del Giorno"_s);
        QTRY_COMPARE(emptyText(page->childrenBody()), u"Nessuna presenza bambini in questa data."_s);
        QTRY_COMPARE(emptyText(page->staffBody()), u"Nessuna presenza staff in questa data."_s);
    }

    // A school with nobody: nought out of nought, and the tabs' empty texts.
    void emptySchoolDay() {
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = open(desk);
        QTRY_COMPARE(emptyText(page->childrenBody()), u"Nessuna presenza bambini in questa data."_s);
        QCOMPARE(page->tabBar()->tabLabel(0), u"Bambini"_s);
        QCOMPARE(page->tabBar()->tabLabel(1), u"Staff"_s);
        QTRY_COMPARE(counts(page), u"0 / 2 iscritti | 0 / 2 totali"_s);
        QCOMPARE(page->refreshButton()->accessibleName(), u"Aggiorna"_s);
    }
};

PIMBROOK_TEST_CLASS(AdminAttendanceTest)
#include "test_admin_attendance.moc"
