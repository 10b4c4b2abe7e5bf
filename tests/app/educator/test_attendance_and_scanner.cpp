// The educator's own clock records (newest first, entry and exit told apart, the states before them) and
// the scanner page's desktop notice.

#include "educator_fixture.h"
#include "screens/educator/my_attendance_log_screen.h"
#include "screens/shared/scanner/scanner_screen.h"
#include "server_test.h"
#include "services/providers/attendance_providers.h"
#include "settle.h"
#include "test_registry.h"
#include "utils/clock.h"
#include "utils/italian_date.h"
#include "widgets/async_body.h"
#include "widgets/desktop_input.h"

#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace educatortest;

namespace {

// One educator_attendance row. Its type is "entry" or "exit", and its timestamp is local ISO text.
QJsonObject clockRow(const QString& id, const QString& school, const QString& educator, const QDateTime& at,
                     const QString& type) {
    return {{u"id"_s, id},
            {u"school_id"_s, school},
            {u"educator_id"_s, educator},
            {u"timestamp"_s, models::toIsoLocalText(at)},
            {u"type"_s, type}};
}

} // namespace

// Every slot uses the server seeded once in initTestCase and the clock fixed in init.
class AttendanceAndScannerTest : public testsupport::ServerTest {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        startServer();
        const QString school = m_school->schoolId;
        const QString educator = m_school->educator.id;
        // Rows are seeded out of time order (a2, a3, a1), so the newest-first order on the page
        // comes from the screen. "other" belongs to the educator without records and must never be
        // listed.
        m_server->seed(
            u"educator_attendance"_s,
            QJsonArray{
                clockRow(u"a2"_s, school, educator, QDateTime(QDate(2025, 3, 4), QTime(16, 5)), u"exit"_s),
                clockRow(u"a3"_s, school, educator, QDateTime(QDate(2025, 3, 5), QTime(7, 58)), u"entry"_s),
                clockRow(u"a1"_s, school, educator, QDateTime(QDate(2025, 3, 4), QTime(8, 1)), u"entry"_s),
                clockRow(u"other"_s, school, m_school->idleEducator.id,
                         QDateTime(QDate(2025, 3, 5), QTime(9, 0)), u"entry"_s),
                // Months before the log's window, one of them (January) without records.
                clockRow(u"d1"_s, school, educator, QDateTime(QDate(2024, 12, 10), QTime(8, 0)), u"entry"_s),
                clockRow(u"n1"_s, school, educator, QDateTime(QDate(2024, 11, 20), QTime(17, 0)),
                         u"exit"_s)});
    }
    // The fixed moment of 10 March 2025 makes the first window March and February, so shownFrom is
    // 1 February.
    void init() { Clock::setNow(QDateTime(QDate(2025, 3, 10), QTime(12, 0))); }
    // Restores the real clock for the tests that follow.
    void cleanup() { Clock::reset(); }

    // Expected order: 5 March 07:58 entry, then 4 March 16:05 exit, then 4 March 08:01 entry. The
    // title label tells entry and exit apart.
    void ownRecordsNewestFirst() {
        testsupport::ScreenHarness desk(*m_server, m_school->educator);
        auto* page = desk.show<MyAttendanceLogScreen>();
        QTRY_COMPARE(
            texts(page, u"attendanceTitleLabel"_s),
            (QStringList{u"Timbratura in Entrata"_s, u"Timbratura in Uscita"_s, u"Timbratura in Entrata"_s}));
        QCOMPARE(texts(page, u"pageTitleLabel"_s), QStringList{u"Il mio registro presenze"_s});
        QCOMPARE(texts(page, u"attendanceTimeLabel"_s), (QStringList{u"07:58"_s, u"16:05"_s, u"08:01"_s}));
        QCOMPARE(texts(page, u"attendanceDateLabel"_s),
                 (QStringList{u"05 marzo 2025"_s, u"04 marzo 2025"_s, u"04 marzo 2025"_s}));
    }

    // The log opens on this month and the last; older months come one at a time, each the month of the
    // newest record before those shown (an empty month is passed over), until there are none.
    void olderMonthsOnRequest() {
        testsupport::ScreenHarness desk(*m_server, m_school->educator);
        auto* page = desk.show<MyAttendanceLogScreen>();
        // Three records fall in February and March. The December and November ones are not shown
        // yet.
        QTRY_COMPARE(texts(page, u"attendanceTimeLabel"_s).size(), 3);
        // shownFrom is the first day of the oldest month shown.
        QCOMPARE(page->shownFrom(), QDate(2025, 2, 1));
        QVERIFY(page->olderButton());
        QCOMPARE(page->olderButton()->accessibleName(), MyAttendanceLogScreen::olderText);

        // The newest record before 1 February is the one of 10 December, so January is passed over
        // and shownFrom moves to 1 December.
        QTest::mouseClick(page->olderButton(), Qt::LeftButton);
        QTRY_COMPARE(page->shownFrom(), QDate(2024, 12, 1));
        QCOMPARE(texts(page, u"attendanceDateLabel"_s).constLast(), u"10 dicembre 2024"_s);
        // The newest record before 1 December is of 20 November, so shownFrom becomes 1 November
        // and both older times are appended.
        QTest::mouseClick(page->olderButton(), Qt::LeftButton);
        QTRY_COMPARE(page->shownFrom(), QDate(2024, 11, 1));
        QCOMPARE(texts(page, u"attendanceTimeLabel"_s),
                 (QStringList{u"07:58"_s, u"16:05"_s, u"08:01"_s, u"08:00"_s, u"17:00"_s}));

        // No record comes before November, so the button shows noOlderText, is disabled, and the
        // list keeps its five rows.
        QTest::mouseClick(page->olderButton(), Qt::LeftButton);
        QTRY_COMPARE(page->olderButton()->text(), MyAttendanceLogScreen::noOlderText);
        QVERIFY(!page->olderButton()->isEnabled());
        QCOMPARE(texts(page, u"attendanceTimeLabel"_s).size(), 5);

        // A reload of the recent months keeps the older ones shown, and their rows.
        const QPointer<QWidget> oldest = page->findChildren<QWidget*>(u"attendanceCard"_s).constLast();
        // Reloads only the recent months. shownFrom, the older rows and their card widgets are
        // expected to stay.
        desk.container().invalidate(myEducatorAttendanceProvider);
        QTRY_VERIFY(!desk.container().read(myEducatorAttendanceProvider).isLoading());
        testsupport::letNothingHappen();
        QCOMPARE(texts(page, u"attendanceTimeLabel"_s),
                 (QStringList{u"07:58"_s, u"16:05"_s, u"08:01"_s, u"08:00"_s, u"17:00"_s}));
        // The QPointer turns null if the card is destroyed, so a rebuilt list fails this
        // comparison instead of reading freed memory.
        QCOMPARE(page->findChildren<QWidget*>(u"attendanceCard"_s).constLast(), oldest.data());
        QCOMPARE(page->shownFrom(), QDate(2024, 11, 1));
    }

    void statesBeforeTheList_data() {
        // An empty "who" means nobody signs in. "label" and "text" name the only message shown,
        // and "title" is the page heading in that state.
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::newRow("no records") << u"educator"_s << u"noRecordsLabel"_s
                                    << u"Nessuna timbratura registrata."_s << u"Il mio registro presenze"_s;
        QTest::newRow("nobody signed in") << QString() << u"notSignedInLabel"_s
                                          << u"Errore: educatore non loggato."_s << u"Il mio registro"_s;
    }
    void statesBeforeTheList() {
        QFETCH(QString, who);
        QFETCH(QString, label);
        QFETCH(QString, text);
        QFETCH(QString, title);
        // An educator of the school without records of their own (the other educator's are not theirs).
        static int made = 0;
        // The counter gives each data row a fresh e-mail, because a user is created on every run,
        // even in the signed-out row where it goes unused.
        const auto other =
            m_server->createUser(m_school->schoolId, u"EDUCATOR"_s, u"nuova%1@girasoli.it"_s.arg(++made));
        // nullopt opens the harness with no one signed in.
        testsupport::ScreenHarness desk(*m_server, who.isEmpty() ? std::nullopt : std::optional(other));
        auto* page = desk.show<MyAttendanceLogScreen>();
        QTRY_COMPARE(texts(page, label), QStringList{text});
        QCOMPARE(texts(page, u"pageTitleLabel"_s), QStringList{title});
    }

    // The page closes by its cross and by every way back of a desktop, focus starting on the cross.
    void scannerIsANoticeThatCloses_data() {
        QTest::addColumn<QString>("way");
        // One data row per way of going back, each named after its way.
        for (const char* way : {"click", "escape", "alt+left", "back button"})
            QTest::newRow(way) << QString::fromLatin1(way);
    }
    void scannerIsANoticeThatCloses() {
        QFETCH(QString, way);
        desktop_input::install();
        testsupport::ScreenHarness desk(*m_server, m_school->educator);
        auto* page = desk.show<ScannerScreen>();
        QVERIFY(page);
        QCOMPARE(texts(page, u"scannerNoticeLabel"_s),
                 QStringList{u"Scanner QR non disponibile su desktop."_s});
        QCOMPARE(texts(page, u"scannerHintLabel"_s),
                 QStringList{u"Usa l'app mobile per scansionare i codici QR."_s});
        auto* close = named<QToolButton>(page, u"Chiudi"_s);
        QVERIFY(close);
        // The keyboard ways send their keys to the close button, so focus must reach it first.
        QTRY_VERIFY(close->hasFocus());
        // The back-button way is a mouse back-button press at the page's centre.
        if (way == u"click"_s)
            QTest::mouseClick(close, Qt::LeftButton);
        else if (way == u"escape"_s)
            QTest::keyClick(close, Qt::Key_Escape);
        else if (way == u"alt+left"_s)
            QTest::keyClick(close, Qt::Key_Left, Qt::AltModifier);
        else
            QTest::mouseClick(page, Qt::BackButton, {}, QRect(QPoint(), page->size()).center());
        // Every way returns the harness to /home.
        QTRY_COMPARE(desk.location(), u"/home"_s);
    }
};

PIMBROOK_TEST_CLASS(AttendanceAndScannerTest)
#include "test_attendance_and_scanner.moc"
