// The parents' diary and locker sheets against the in-process server: the day's entries without attendance,
// the descriptions and attachments as shown, the emoji bursts, a day read for itself; the locker's requests
// of one child and "PORTATO"; the family sheets' refused reads.

#include "parent_fixture.h"
#include "refusing_front.h"
#include "screens/parent/family_diary_sheet.h"
#include "screens/parent/family_fees_sheet.h"
#include "screens/parent/family_locker_sheet.h"
#include "screens/shared/diary/diary_entry_card.h"
#include "screens/shared/gallery/attachment_gallery_screen.h"
#include "server_test.h"
#include "services/providers/attendance_providers.h"
#include "test_registry.h"
#include "widgets/async_body.h"
#include "widgets/day_switch_row.h"
#include "widgets/emoji_explosion.h"
#include "widgets/list_tile.h"
#include "widgets/school_ui_components.h"

#include <QPushButton>
#include <QToolButton>

using namespace parenttest;

namespace {

// Builds one media attachment for a diary row. The creation moment is fixed, so assets differ only
// by their address and their kind, "photo" or "video".
QJsonObject asset(const QString& url, const QString& type) {
    return {{u"url"_s, url}, {u"media_type"_s, type}, {u"created_at"_s, u"2025-03-10T10:00:00"_s}};
}

// Builds one locker request row, with the moment written by models::toIsoLocalText. Brought and
// resolved default to false, so a call without them gives an open request the parent has not yet
// marked.
QJsonObject noteRow(const QString& id, const QString& school, const QString& child, const QString& text,
                    const QDateTime& added, bool brought = false, bool resolved = false) {
    return {{u"id"_s, id},
            {u"school_id"_s, school},
            {u"child_id"_s, child},
            {u"educator_id"_s, u"edu"_s},
            {u"note"_s, text},
            {u"date_added"_s, models::toIsoLocalText(added)},
            {u"is_brought_by_parent"_s, brought},
            {u"is_resolved"_s, resolved}};
}

// Collects the card titles in the order the sheet holds them, so one comparison checks both which
// entries show and their order.
QStringList cardTitles(const FamilyDiarySheet* sheet) {
    QStringList titles;
    for (const DiaryEntryCard* card : sheet->cards())
        titles.append(card->entry().title);
    return titles;
}

} // namespace

// The diary rows seeded in initTestCase are shared by every diary test. The locker and fee tests
// seed their own rows when they start.
class DiaryLockerSheetsTest : public testsupport::ServerTest {
    Q_OBJECT

    FamilyDiarySheet* openDiary(testsupport::ScreenHarness& desk) {
        // Opens the diary sheet for Anna, with the class's parent as her parent. Because init sets
        // the clock, every diary sheet opens on Monday.
        return openOver<FamilyDiarySheet>(desk, child(m_school->anna, m_school->parent.id, u"Anna"_s));
    }

private Q_SLOTS:
    void initTestCase() {
        startServer();
        // `s` and `anna` are short names for the ids used in every row below.
        const QString s = m_school->schoolId, anna = m_school->anna;
        const auto at = [](QDate day, int h, int m) { return QDateTime(day, QTime(h, m)); };
        // Seeds nine rows. Five are Anna's on Monday and are given out of time order, so any order
        // seen later comes from the sheet. Then there is one on Tuesday, an absence on Wednesday,
        // one in December 2024, and one of Bruno's that must not appear on Anna's sheet.
        m_server->seed(
            u"daily_events"_s,
            QJsonArray{
                diaryRow(u"e_in"_s, s, anna, at(monday, 8, 5), u"presence"_s, u"Ingresso registrato"_s),
                diaryRow(u"e_meal"_s, s, anna, at(monday, 12, 10), u"meal"_s, u"Pappa"_s,
                         {.description = u"Ha fatto/mangiato/dormito: Primo: Tutto"_s}),
                diaryRow(u"e_art"_s, s, anna, at(monday, 10, 30), u"activity"_s, u"Pittura"_s,
                         {.description = u"Acquerelli"_s,
                          .media = QJsonArray{asset(u"https://x/1.jpg"_s, u"photo"_s),
                                              asset(u"https://x/2.jpg"_s, u"photo"_s),
                                              asset(u"https://x/3.jpg"_s, u"photo"_s)}}),
                diaryRow(u"e_pay"_s, s, anna, at(monday, 11, 0), u"payment"_s, u"Pagamento"_s,
                         {.description = u"Ricevuto"_s}),
                diaryRow(u"e_late"_s, s, anna, at(monday, 23, 50), u"sleep"_s, u"Nanna"_s,
                         {.description = u"Ha fatto/mangiato/dormito: 1 ora"_s}),
                diaryRow(u"e_tue"_s, s, anna, at(monday.addDays(1), 9, 0), u"activity"_s, u"Musica"_s,
                         {.description = u"Canti"_s,
                          .media = QJsonArray{asset(u"https://x/v.mp4"_s, u"video"_s)}}),
                diaryRow(u"e_absent"_s, s, anna, at(monday.addDays(2), 9, 0), u"absence"_s, u"Assenza"_s),
                // Months before the child's list: read when the day is reached.
                diaryRow(u"e_old"_s, s, anna, at(QDate(2024, 12, 20), 9, 0), u"bathroom"_s, u"Bagno"_s),
                diaryRow(u"e_bruno"_s, s, m_school->bruno, at(monday, 9, 0), u"meal"_s, u"Pappa Bruno"_s)});
    }
    // Resets the clock before each test to Monday 15:00, so no test inherits another's moment.
    void init() { Clock::setNow(QDateTime(monday, QTime(15, 0))); }

    void dayEntriesNewestFirstWithoutAttendance() {
        testsupport::ScreenHarness desk(*m_server, m_school->parent);
        FamilyDiarySheet* sheet = openDiary(desk);
        // Newest first, the rows are 23:50 Nanna, 12:10 Pappa, 11:00 Pagamento and 10:30 Pittura.
        // The 08:05 "presence" row is left out as attendance, and Bruno's 09:00 meal is left out
        // as another child's.
        QTRY_COMPARE(cardTitles(sheet), (QStringList{u"Nanna"_s, u"Pappa"_s, u"Pagamento"_s, u"Pittura"_s}));
        const DiaryEntryCard* meal = sheet->cards().at(1);
        // The stored prefix "Ha fatto/mangiato/dormito:" shows as "Ha mangiato:" on the meal card.
        // The same prefix on the sleep card below shows as "Ha dormito:".
        QCOMPARE(texts(meal, u"entryDescriptionLabel"_s), QStringList{u"Ha mangiato: Primo: Tutto"_s});
        QCOMPARE(texts(meal, u"entryTimeLabel"_s), QStringList{u"12:10"_s});
        QCOMPARE(texts(sheet->cards().at(0), u"entryDescriptionLabel"_s),
                 QStringList{u"Ha dormito: 1 ora"_s});
        // The meal row has no media, so its card has no attachment button. Pittura, at index 3,
        // has three photos, and their count appears in the button text.
        QVERIFY(!meal->mediaButton());
        QCOMPARE(sheet->cards().at(3)->mediaButton()->text(), u"Visualizza 3 Allegati"_s);

        // The next calendar day (drawn on the next turn of the event loop): the 23:50 nap stays on Monday;
        // one video.
        QTest::mouseClick(sheet->dayRow()->nextButton(), Qt::LeftButton);
        // The next day reads "11 marzo 2025", so the fixture's Monday is 10 March 2025. The nap at
        // 23:50 does not spill over into this day.
        QCOMPARE(sheet->dayRow()->dayText(), u"11 marzo 2025"_s);
        QTRY_COMPARE(cardTitles(sheet), QStringList{u"Musica"_s});
        // A single video is labelled "Visualizza Video" rather than counted.
        QCOMPARE(sheet->cards().first()->mediaButton()->text(), u"Visualizza Video"_s);
        // A day of attendance only says there is nothing.
        QTest::mouseClick(sheet->dayRow()->nextButton(), Qt::LeftButton);
        // Wednesday holds only the absence row. That row is attendance, so the empty state shows
        // and no card is built.
        QTRY_VERIFY(sheet->isEmptyShown());
        QVERIFY(sheet->cards().isEmpty());
    }

    void olderDayIsReadForItself() {
        testsupport::ScreenHarness desk(*m_server, m_school->parent);
        FamilyDiarySheet* sheet = openDiary(desk);
        // Waits for Monday's four cards so that the first load has finished before stepping back.
        QTRY_COMPARE(sheet->cards().size(), 4);
        // From 20 December 2024 to 10 March 2025 is 11 + 31 + 28 + 10 = 80 days, so there are 80
        // clicks on the previous button.
        const int back = int(QDate(2024, 12, 20).daysTo(monday));
        for (int i = 0; i < back; ++i)
            QTest::mouseClick(sheet->dayRow()->previousButton(), Qt::LeftButton);
        QCOMPARE(sheet->dayRow()->dayText(), u"20 dicembre 2024"_s);
        // The December row lies outside the child's first list, so it shows only because reaching
        // its day reads that day on its own.
        QTRY_COMPARE(cardTitles(sheet), QStringList{u"Bagno"_s});
    }

    void tapsReleaseTheKindsEmojis() {
        testsupport::ScreenHarness desk(*m_server, m_school->parent);
        FamilyDiarySheet* sheet = openDiary(desk);
        QTRY_COMPARE(sheet->cards().size(), 4);
        // Counts FlyingEmoji widgets anywhere in the window, so a burst drawn over the sheet is
        // counted wherever it sits.
        const auto flying = [&] { return desk.window()->findChildren<FlyingEmoji*>().size(); };
        // Index 2 is Pagamento in the newest-first order checked above. A payment releases no
        // emojis, while the meal card releases 15.
        QTest::mouseClick(sheet->cards().at(2), Qt::LeftButton); // payment
        QCOMPARE(flying(), 0);
        QTest::mouseClick(sheet->cards().at(1), Qt::LeftButton); // meal without rating
        QCOMPARE(flying(), 15);
    }

    void attachmentsOpenTheGalleryAtTheFirst() {
        testsupport::ScreenHarness desk(*m_server, m_school->parent);
        FamilyDiarySheet* sheet = openDiary(desk);
        QTRY_COMPARE(sheet->cards().size(), 4);
        // Index 3 is Pittura, the card with three photos.
        QTest::mouseClick(sheet->cards().at(3)->mediaButton(), Qt::LeftButton);
        AttachmentGalleryScreen* gallery = nullptr;
        QTRY_VERIFY((gallery = desk.page<AttachmentGalleryScreen>()));
        // The gallery starts at the first attachment, shown as "1 di 3".
        QCOMPARE(gallery->title(), u"1 di 3"_s);
        // The sheet steps aside while the gallery is shown, and comes back once it is closed.
        QVERIFY(!sheet->isVisible());
        // Popping the router closes the gallery, and the sheet must then become visible again.
        desk.router().pop();
        QTRY_VERIFY(sheet->isVisible());
    }

    void lockerShowsTheChildsRequestsAndMarksOneBrought() {
        const QString s = m_school->schoolId;
        // Seeds three locker notes: Anna's open request, Anna's request from three days earlier
        // that is both brought and resolved, and Bruno's open request.
        m_server->seed(
            u"locker_notes"_s,
            QJsonArray{
                noteRow(u"n_open"_s, s, m_school->anna, u"Pannolini"_s, QDateTime(monday, QTime(8, 15))),
                noteRow(u"n_done"_s, s, m_school->anna, u"Crema"_s,
                        QDateTime(monday.addDays(-3), QTime(17, 40)), true, true),
                noteRow(u"n_bruno"_s, s, m_school->bruno, u"Calzini"_s, QDateTime(monday, QTime(9, 0)))});
        testsupport::ScreenHarness desk(*m_server, m_school->parent);
        auto* sheet =
            openOver<FamilyLockerSheet>(desk, child(m_school->anna, m_school->parent.id, u"Anna"_s));
        // Only Anna's two notes are listed; Bruno's row is left out.
        QTRY_COMPARE(sheet->rows().size(), 2);
        QCOMPARE(sheet->rows().at(0)->title(), u"Pannolini"_s);
        // 08:15 on Monday, 10 March, is shown as "Richiesto il 10 mar 08:15".
        QCOMPARE(sheet->rows().at(0)->subtitles(), QStringList{u"Richiesto il 10 mar 08:15"_s});
        // The resolved note "Crema" is second, with its title struck out and the resolved mark on
        // its row.
        QVERIFY(sheet->rows().at(1)->titleLabel()->font().strikeOut());
        QVERIFY(sheet->rows().at(1)->findChild<QWidget*>(u"lockerResolvedMark"_s));

        auto* brought = sheet->rows().at(0)->findChild<QPushButton*>(u"broughtButton"_s);
        QVERIFY(brought);
        QTest::mouseClick(brought, Qt::LeftButton);
        // After the tap the list still has two rows, and the first one shows the awaiting-check
        // widget. Marking a note as brought does not remove it.
        QTRY_VERIFY(sheet->rows().size() == 2 &&
                    sheet->rows().at(0)->findChild<QWidget*>(u"awaitingCheck"_s));
        QCOMPARE(texts(sheet->rows().at(0), u"awaitingCheckLabel"_s), QStringList{u"In verifica"_s});
        QCOMPARE(desk.messages(), QStringList{u"Segnato come portato! In attesa di conferma."_s});
        // Reads the stored row back. The parent's tap sets is_brought_by_parent but leaves
        // is_resolved false.
        const QJsonObject stored = m_server->rows(u"locker_notes"_s, u"id=eq.n_open"_s).first().toObject();
        QCOMPARE(stored[u"is_brought_by_parent"_s].toBool(), true);
        QCOMPARE(stored[u"is_resolved"_s].toBool(), false);
    }

    void emptyLocker() {
        // Only Bruno's note is seeded here, and parentWithoutClass opens Bruno's sheet.
        m_server->seed(u"locker_notes"_s,
                       QJsonArray{noteRow(u"n_bruno"_s, m_school->schoolId, m_school->bruno, u"Calzini"_s,
                                          QDateTime(monday, QTime(9, 0)))});
        testsupport::ScreenHarness desk(*m_server, m_school->parentWithoutClass);
        auto* sheet = openOver<FamilyLockerSheet>(
            desk, child(m_school->bruno, m_school->parentWithoutClass.id, u"Bruno"_s));
        // Bruno's one request is open; none of Anna's shows.
        QTRY_COMPARE(sheet->rows().size(), 1);
        // Clears Bruno's notes on the server. Invalidating supabaseLockerNotesProvider then makes
        // the sheet read again, so it reaches its empty state with the line checked below.
        clearTable(*m_server, u"locker_notes"_s, u"child_id=eq."_s + m_school->bruno);
        desk.container().invalidate(supabaseLockerNotesProvider);
        QTRY_VERIFY(sheet->isEmptyShown());
        QCOMPARE(texts(sheet, u"emptyLockerLabel"_s), QStringList{u"Tutto in ordine! Non manca nulla."_s});
    }

    // A sheet whose list is refused shows the error card with its retry, never its "nothing" line; the
    // retry once the refusal ends lists the child's rows.
    void refusedListIsAnError_data() {
        // Each row names the sheet to open, the path suffix whose GETs are refused, and the number
        // of rows expected after the retry.
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("rows");
        // Four for the diary: Monday's visible cards. One for the locker: the note seeded below.
        // One for the fees: the single fee row seeded below.
        QTest::newRow("diario") << u"diary"_s << u"/daily_events"_s << 4;
        QTest::newRow("armadietto") << u"locker"_s << u"/locker_notes"_s << 1;
        QTest::newRow("rette") << u"fees"_s << u"/school_fees"_s << 1;
    }
    void refusedListIsAnError() {
        QFETCH(QString, sheet);
        QFETCH(QString, table);
        QFETCH(int, rows);
        const QString s = m_school->schoolId, anna = m_school->anna;
        // Removes every locker note of Anna's, including those left by earlier tests, so that only
        // "Scarpe" remains and the locker row can expect exactly one.
        clearTable(*m_server, u"locker_notes"_s, u"child_id=eq."_s + anna);
        m_server->seed(u"locker_notes"_s, QJsonArray{noteRow(u"n_shoes"_s, s, anna, u"Scarpe"_s,
                                                             QDateTime(monday, QTime(8, 0)))});
        m_server->seed(u"school_fees"_s, QJsonArray{QJsonObject{{u"id"_s, u"fee_anna"_s},
                                                                {u"school_id"_s, s},
                                                                {u"child_id"_s, anna},
                                                                {u"description"_s, u"Retta di marzo"_s},
                                                                {u"amount"_s, 270},
                                                                {u"due_date"_s, u"2025-03-31T00:00:00"_s},
                                                                {u"iban"_s, u"IT60X0542811101000000123456"_s},
                                                                {u"is_paid_by_parent"_s, false},
                                                                {u"is_confirmed_by_admin"_s, false}}});

        // A shared flag, so the predicate copied into the front sees the change made before the
        // retry.
        auto refusing = std::make_shared<bool>(true);
        testsupport::RefusingFront front(*m_server, [refusing, table](const server::HttpExchange& e) {
            // Only GET requests whose path ends with the row's table are refused. Other reads and
            // all writes pass through.
            return *refusing && e.method == "GET" && e.path.endsWith(table);
        });
        front.passRealtime(); // the fees are a live list
        testsupport::ScreenHarness desk(front.client(m_school->parent));
        const ChildProfile profile = child(anna, m_school->parent.id, u"Anna"_s);
        AsyncBody* body = nullptr;
        // These two functions hide which sheet was opened, so the checks below are the same for
        // all three sheets.
        std::function<qsizetype()> shownRows;
        std::function<bool()> emptyShown;
        if (sheet == u"diary"_s) {
            auto* opened = openOver<FamilyDiarySheet>(desk, profile);
            body = opened->body();
            shownRows = [opened] { return opened->cards().size(); };
            emptyShown = [opened] { return opened->isEmptyShown(); };
        } else if (sheet == u"locker"_s) {
            auto* opened = openOver<FamilyLockerSheet>(desk, profile);
            body = opened->body();
            shownRows = [opened] { return opened->rows().size(); };
            emptyShown = [opened] { return opened->isEmptyShown(); };
        } else {
            auto* opened = openOver<FamilyFeesSheet>(desk, profile);
            body = opened->body();
            shownRows = [opened] { return opened->cards().size(); };
            emptyShown = [opened] { return opened->isEmptyShown(); };
        }
        // Checked before the error as well: while the list is still loading, the "nothing" line
        // must not show.
        QVERIFY(!emptyShown());
        QTRY_COMPARE(body->state(), AsyncBody::State::error);
        QVERIFY(!emptyShown());
        QCOMPARE(shownRows(), 0);
        // In the error state the body's view is a SchoolErrorWidget, whose retry button is pressed
        // below.
        auto* error = qobject_cast<SchoolErrorWidget*>(body->view());
        QVERIFY(error);
        *refusing = false;
        error->retryButton()->click();
        // With the refusal lifted, the retry lists the rows expected for this sheet, and the empty
        // line stays hidden.
        QTRY_COMPARE(shownRows(), rows);
        QVERIFY(!emptyShown());
    }

    // A day before the child's list that cannot be read is an error with its retry, not a day without
    // entries; the retry once the refusal ends shows its entry.
    void refusedOlderDayIsAnError() {
        // The refusal starts off so that Monday loads normally. It is switched on only once the
        // four cards are shown, so that only the older day's read fails.
        auto refusing = std::make_shared<bool>(false);
        testsupport::RefusingFront front(*m_server, [refusing](const server::HttpExchange& e) {
            return *refusing && e.method == "GET" && e.path.endsWith(u"/daily_events"_s);
        });
        testsupport::ScreenHarness desk(front.client(m_school->parent));
        FamilyDiarySheet* sheet = openDiary(desk);
        QTRY_COMPARE(sheet->cards().size(), 4);
        *refusing = true;
        // The same 80 steps back to 20 December 2024 as in olderDayIsReadForItself.
        const int back = int(QDate(2024, 12, 20).daysTo(monday));
        for (int i = 0; i < back; ++i)
            QTest::mouseClick(sheet->dayRow()->previousButton(), Qt::LeftButton);
        SchoolErrorWidget* error = nullptr;
        // Waits until the body has swapped its view for the error widget.
        QTRY_VERIFY((error = qobject_cast<SchoolErrorWidget*>(sheet->body()->view())));
        QVERIFY(!sheet->isEmptyShown());
        QVERIFY(sheet->cards().isEmpty());
        *refusing = false;
        error->retryButton()->click();
        // The retry reads the December day again and shows its one entry.
        QTRY_COMPARE(cardTitles(sheet), QStringList{u"Bagno"_s});
        // The next day is read for itself as well, and it has nothing.
        QTest::mouseClick(sheet->dayRow()->nextButton(), Qt::LeftButton);
        // 21 December has no rows, so its own read ends in the empty state.
        QTRY_VERIFY(sheet->isEmptyShown());
    }
};

PIMBROOK_TEST_CLASS(DiaryLockerSheetsTest)
#include "test_diary_locker_sheets.moc"
