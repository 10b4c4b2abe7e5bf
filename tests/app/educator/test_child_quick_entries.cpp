// The child page's quick entries against the in-process server: the meal, nap and bathroom sheets opened
// from the needs cards, the nap's end replacing its start, a refused write, and the presence question.

#include "educator_fixture.h"
#include "frozen_front.h"
#include "refusing_front.h"
#include "screens/educator/bathroom_sheet.h"
#include "screens/educator/child_diary_writes.h"
#include "screens/educator/child_needs_row.h"
#include "screens/educator/meal_sheet.h"
#include "screens/educator/presence_dialog.h"
#include "screens/educator/sleep_sheet.h"
#include "server_test.h"
#include "services/providers/diary_providers.h"
#include "services/providers/signed_in_school.h"
#include "settle.h"
#include "supabase/supabase_error.h"
#include "test_registry.h"
#include "theme/app_theme.h"
#include "widgets/app_ui.h"
#include "widgets/chip_group.h"
#include "widgets/error_handler.h"
#include "widgets/premium_card.h"
#include "widgets/progress_button.h"

#include <QPushButton>
#include <QSpinBox>
#include <QTest>

using namespace educatortest;

namespace {

// The part of the child page these pieces sit in: the needs row fed with today's entries whenever the
// child's diary loads, as the page does.
QWidget* quickEntriesPage(const ScreenContext& context, const QString& childId) {
    // The page is a bare QWidget with the needs row on top and a stretch below it; the row is
    // parented to the page, so deleting the page also deletes the row.
    auto* page = new QWidget;
    page->setObjectName(u"quickEntriesPage"_s);
    auto* column = new QVBoxLayout(page);
    auto* row = new ChildNeedsRow(context, childId, page);
    column->addWidget(row);
    column->addStretch(1);
    // Each diary value for this child reaches the lambda, and only entries whose local date equals
    // Clock::today() are passed on. With the clock at 10:00 today, a nap seeded at yesterday 11:00
    // is dropped, while one at 08:00 today is kept and counted by the sleep card.
    context.container().listen(supabaseDailyEventsProvider(std::optional<QString>(childId)), row,
                               [row](const state::AsyncValue<QList<DailyEvent>>& diary) {
                                   // While the diary is loading or has failed, the lambda returns
                                   // early, so the row keeps the entries it last showed instead of
                                   // being cleared.
                                   if (!diary.hasValue()) return;
                                   QList<DailyEvent> today;
                                   for (const DailyEvent& entry : diary.value())
                                       if (entry.date.toLocalTime().date() == Clock::today())
                                           today.append(entry);
                                   // The whole list is handed over on every load, so a reload
                                   // after a write is what moves a badge from "+" to "x1".
                                   row->setTodaysEntries(today);
                               });
    return page;
}

// Builds a sleep row from a presence row: it keeps that row's ids, date and author, then
// overwrites type and description, and leaves "Ninna" as the title that the sleep tests read back.
QJsonObject sleepRow(const QString& id, const QString& school, const QString& child, const QDateTime& at,
                     const QString& description, const QString& author) {
    QJsonObject row = presenceRow(id, school, child, at, u"Ninna"_s, author);
    row.insert(u"type"_s, u"sleep"_s);
    row.insert(u"description"_s, description);
    return row;
}

// Finds the card by object name and then its badge label inside it. If the card has no badge
// label, it returns an empty string.
QString badgeOf(const QWidget* page, const QString& card) {
    auto* label = page->findChild<QWidget*>(card)->findChild<QLabel*>(u"needsBadgeLabel"_s);
    return label ? label->text() : QString();
}

// The click lands at the centre of the card's surface rect rather than the widget's centre.
// QVERIFY only returns from tap, so the calling test goes on after a missing card.
void tap(QWidget* page, const QString& card) {
    auto* target = page->findChild<PremiumCard*>(card);
    QVERIFY(target);
    QTest::mouseClick(target, Qt::LeftButton, {}, target->surfaceRect().center());
}

// Hidden snackbars are skipped, so a bar that has already been dismissed cannot match a later
// expected text. It returns null when no visible bar shows exactly this text.
Snackbar* snackbarSaying(QWidget* window, const QString& text) {
    for (Snackbar* bar : window->findChildren<Snackbar*>())
        if (!bar->isHidden() && bar->text() == text) return bar;
    return nullptr;
}

} // namespace

// Every test runs against the server and school set up by ServerTest (m_server, m_school). init()
// resets the clock and Anna's diary before each test, and each test opens the page through its own
// harness.
class ChildQuickEntriesTest : public testsupport::ServerTest {
    Q_OBJECT

    QDateTime m_morning; // the clock of every test: today at 10:00

    // Registers a single "/child" route that builds the quick-entries page for Anna, opens it, and
    // returns the harness's current page.
    QWidget* openPage(testsupport::ScreenHarness& desk) {
        const QString anna = m_school->anna;
        desk.open(
            {{u"/child"_s,
              [anna](const ScreenContext& context) -> QWidget* { return quickEntriesPage(context, anna); }}},
            u"/child"_s);
        return desk.page<QWidget>();
    }
    // Anna's entries of that kind on the server, newest first.
    QStringList onServer(const QString& type, const QString& column = u"description"_s) {
        QStringList found;
        // The query uses row filters on child and type, ordered by date descending, so first() is
        // always the newest entry of that kind.
        const auto rows = m_server->rows(
            u"daily_events"_s, u"child_id=eq.%1&type=eq.%2&order=date.desc"_s.arg(m_school->anna, type));
        for (const auto& row : rows)
            found.append(row.toObject().value(column).toString());
        return found;
    }
    // Seeds the row straight into the server table, authored by the educator. An open page sees it
    // only on its next diary load or after an invalidate.
    void seedSleep(const QString& id, const QDateTime& at, const QString& description) {
        m_server->seed(u"daily_events"_s, QJsonArray{sleepRow(id, m_school->schoolId, m_school->anna, at,
                                                              description, m_school->educator.id)});
    }
    // Anna's diary as the page holds it now.
    QStringList loadedDiary(testsupport::ScreenHarness& desk) {
        // Reads the provider's current value without waiting. Until the diary loads, this gives an
        // empty list, so callers poll it with QTRY_COMPARE.
        const auto diary =
            desk.container().read(supabaseDailyEventsProvider(std::optional<QString>(m_school->anna)));
        QStringList found;
        for (const DailyEvent& entry : diary.hasValue() ? diary.value() : QList<DailyEvent>{})
            found.append(entry.description);
        return found;
    }
    // True once the provider holds a value; the two-PC tests wait on this for both harnesses
    // before pressing anything.
    bool diaryLoaded(testsupport::ScreenHarness& desk) {
        return desk.container()
            .read(supabaseDailyEventsProvider(std::optional<QString>(m_school->anna)))
            .hasValue();
    }
    // Returns null if tapping the card opened no sheet; callers that go on to use the sheet check
    // it first.
    SleepSheet* openSleepSheet(testsupport::ScreenHarness& desk, QWidget* page) {
        tap(page, u"sleepNeedsCard"_s);
        return desk.window()->findChild<SleepSheet*>();
    }
    // Diary entries written one after the other carry different moments (and ids).
    void nextMinute() { Clock::advance(60 * 1000); }

private Q_SLOTS:
    // The morning is built from the real current date, so Clock::today() and the page's today
    // filter agree with the seeded moments.
    void initTestCase() {
        startServer();
        m_morning = QDateTime(QDate::currentDate(), QTime(10, 0));
    }
    void init() {
        // Every test starts at 10:00 today, so ids and descriptions built from the clock are
        // predictable.
        Clock::setNow(m_morning);
        // Anna's diary is emptied with the service key before each test, so rows seeded or written
        // by an earlier test never count. A status under 300 means the delete was accepted.
        const auto removed =
            m_server->send("DELETE", u"/rest/v1/daily_events?child_id=eq."_s + m_school->anna,
                           m_server->headersFor(m_server->serviceKey()));
        QVERIFY(removed.status < 300);
    }
    // Puts the clock back after the last test so later test classes do not inherit the frozen
    // time.
    void cleanupTestCase() { Clock::reset(); }

    void cardsCountTodaysEntriesOfTheirKind() {
        // Yesterday's nap and today's presence count for no card.
        seedSleep(u"old_nap"_s, m_morning.addDays(-1), u"Iniziata alle 09:00"_s);
        m_server->seed(
            u"daily_events"_s,
            QJsonArray{presenceRow(u"in"_s, m_school->schoolId, m_school->anna, m_morning.addSecs(-3600),
                                   u"Ingresso registrato (Manuale)"_s, m_school->educator.id)});
        testsupport::ScreenHarness desk(*m_server, m_school->educator);
        QWidget* page = openPage(desk);
        // The three cards appear in a fixed order: Pappa, Nanna, Bagno.
        QCOMPARE(texts(page, u"needsNameLabel"_s), (QStringList{u"Pappa"_s, u"Nanna"_s, u"Bagno"_s}));
        QVERIFY(named<PremiumCard>(page, u"Nanna"_s));
        // Settling first ensures the initial diary load has reached the row; "+" on every card
        // then means no entry of that kind today.
        testsupport::settle(*m_server);
        QCOMPARE(texts(page, u"needsBadgeLabel"_s), (QStringList{u"+"_s, u"+"_s, u"+"_s}));

        seedSleep(u"nap1"_s, m_morning.addSecs(-7200), u"Iniziata alle 08:00"_s);
        seedSleep(u"nap2"_s, m_morning.addSecs(-3600), u"Sveglio/a alle 09:00"_s);
        // Seeding does not notify the page, so the provider is invalidated to force the reload
        // that feeds the row.
        desk.container().invalidate(supabaseDailyEventsProvider(std::optional<QString>(m_school->anna)));
        // Both of today's naps count (08:00 and 09:00), while yesterday's does not, giving "x2".
        // The presence row leaves the meal card at "+".
        QTRY_COMPARE(badgeOf(page, u"sleepNeedsCard"_s), u"x2"_s);
        QCOMPARE(badgeOf(page, u"mealNeedsCard"_s), u"+"_s);
    }

    void mealIsToldInTheFixedOrder() {
        testsupport::ScreenHarness desk(*m_server, m_school->educator);
        QWidget* page = openPage(desk);

        // Nothing chosen: nothing written, nothing said.
        tap(page, u"mealNeedsCard"_s);
        auto* sheet = desk.window()->findChild<MealSheet*>();
        QVERIFY(sheet);
        QCOMPARE(texts(sheet, u"sheetTitleLabel"_s), QStringList{u"Pappa 🍲"_s});
        QCOMPARE(ModalOverlay::of(sheet)->accessibleName(), u"Pappa 🍲"_s);
        // Saving with no chip chosen closes the sheet but sends nothing and shows no message.
        QTest::mouseClick(sheet->findChild<QPushButton*>(u"mealSaveButton"_s), Qt::LeftButton);
        QTRY_VERIFY(!desk.window()->findChild<MealSheet*>());
        testsupport::settle(*m_server);
        QVERIFY(onServer(u"meal"_s).isEmpty());
        QVERIFY(desk.messages().isEmpty());

        tap(page, u"mealNeedsCard"_s);
        sheet = desk.window()->findChild<MealSheet*>();
        QVERIFY(sheet);
        named<Chip>(sheet, u"Primo: Tutto"_s)->click();
        named<Chip>(sheet, u"Colazione: Niente"_s)->click();
        // Choices within one course group are exclusive: picking "Poco" replaces "Niente", and the
        // group's selected value becomes 1.
        named<Chip>(sheet, u"Colazione: Poco"_s)->click(); // replaces the earlier choice
        QCOMPARE(sheet->choicesOf(u"Colazione"_s)->selectedValue(), QVariant(1));
        QTest::mouseClick(sheet->findChild<QPushButton*>(u"mealSaveButton"_s), Qt::LeftButton);

        // The description lists courses in a fixed order, joined by " • ": Colazione comes before
        // Primo even though Primo was tapped first.
        QTRY_COMPARE(onServer(u"meal"_s), QStringList{u"Colazione: Poco • Primo: Tutto"_s});
        const QString id = onServer(u"meal"_s, u"id"_s).first();
        // The id is "evt_", the clock's milliseconds since epoch, "_", and the child id. Because
        // the clock stands at 10:00, this value is known in advance.
        QCOMPARE(id, u"evt_"_s + QString::number(m_morning.toMSecsSinceEpoch()) + u"_"_s + m_school->anna);
        QCOMPARE(onServer(u"meal"_s, u"title"_s), QStringList{u"Pappa"_s});
        QCOMPARE(onServer(u"meal"_s, u"author_id"_s), QStringList{m_school->educator.id});
        QTRY_COMPARE(desk.messages(), QStringList{u"Pasto registrato con successo."_s});
        // The badge reaches "x1" only after the write triggers a diary reload, hence QTRY.
        QTRY_COMPARE(badgeOf(page, u"mealNeedsCard"_s), u"x1"_s);
    }

    // Start 09:30, end 11:45: one entry for the whole nap is left; a second end finds no start.
    void napEndReplacesItsStart() {
        testsupport::ScreenHarness desk(*m_server, m_school->educator);
        QWidget* page = openPage(desk);
        SleepSheet* sheet = openSleepSheet(desk, page);
        QVERIFY(sheet);
        QCOMPARE(texts(sheet, u"sheetTitleLabel"_s), QStringList{u"Ninna 💤"_s});
        QTest::mouseClick(sheet->startButton(), Qt::LeftButton);
        // The picker is answered with 09:30, which becomes the start time in the description.
        answerPicker(desk.window(), QTime(9, 30), QTime(10, 0));
        QTRY_COMPARE(onServer(u"sleep"_s), QStringList{u"Iniziata alle 09:30"_s});
        QCOMPARE(onServer(u"sleep"_s, u"title"_s), QStringList{u"Ninna"_s});
        // The sheet closes once the entry is stored; the page says it in the kind's colour.
        QTRY_VERIFY(!desk.window()->findChild<SleepSheet*>());
        Snackbar* said = snackbarSaying(desk.window(), u"Registrato: Iniziata alle 09:30!"_s);
        QVERIFY(said);
        // The success snackbar takes the colour of the entry's kind (sleep here) and bold text.
        QCOMPARE(said->background(), EventTypeExtension::color(EventType::sleep));
        QVERIFY(said->isBold());
        QTRY_COMPARE(badgeOf(page, u"sleepNeedsCard"_s), u"x1"_s);

        // Moving the clock on a minute gives the end a moment and id different from the start it
        // replaces.
        nextMinute();
        sheet = openSleepSheet(desk, page);
        QTest::mouseClick(sheet->endButton(), Qt::LeftButton);
        answerPicker(desk.window(), QTime(11, 45), QTime(10, 1));
        // The end at 11:45 replaces the 09:30 start with one combined entry. The duration is 11:45
        // − 09:30 = 2 hours 15 minutes.
        QTRY_COMPARE(onServer(u"sleep"_s), QStringList{u"Dalle 09:30 alle 11:45 (Durata: 2 ore e 15 min)"_s});
        QTRY_VERIFY(
            snackbarSaying(desk.window(), u"Registrato: Dalle 09:30 alle 11:45 (Durata: 2 ore e 15 min)!"_s));
        QTRY_VERIFY(!desk.window()->findChild<SleepSheet*>());

        // The next end reads the diary as loaded: once it has reloaded, no start is left to pair with.
        nextMinute();
        // Waiting for the reloaded diary matters: the next end is decided on the diary the page
        // holds, which now has no open start.
        QTRY_COMPARE(loadedDiary(desk), QStringList{u"Dalle 09:30 alle 11:45 (Durata: 2 ore e 15 min)"_s});
        sheet = openSleepSheet(desk, page);
        QTest::mouseClick(sheet->endButton(), Qt::LeftButton);
        answerPicker(desk.window(), QTime(12, 0), QTime(10, 2));
        // With no start to pair with, the end is stored as a wake-up at 12:00 and listed first,
        // being the newest.
        QTRY_COMPARE(
            onServer(u"sleep"_s),
            (QStringList{u"Sveglio/a alle 12:00"_s, u"Dalle 09:30 alle 11:45 (Durata: 2 ore e 15 min)"_s}));
        // Both today's sleep entries count: the combined nap and the wake-up.
        QTRY_COMPARE(badgeOf(page, u"sleepNeedsCard"_s), u"x2"_s);
    }

    void endPairsWithTheNewerStartOfToday() {
        // This start is from yesterday at 11:00 and must not be paired even though it is still
        // open.
        seedSleep(u"yesterday"_s, m_morning.addDays(-1).addSecs(3600), u"Iniziata alle 11:00"_s);
        seedSleep(u"early"_s, m_morning.addSecs(-7200), u"Iniziata alle 08:00"_s);
        seedSleep(u"late"_s, m_morning.addSecs(-3600), u"Iniziata alle 09:00"_s);
        testsupport::ScreenHarness desk(*m_server, m_school->educator);
        QWidget* page = openPage(desk);
        // "x2" means the diary has loaded with today's two starts; yesterday's is not counted.
        QTRY_COMPARE(badgeOf(page, u"sleepNeedsCard"_s), u"x2"_s); // the diary has loaded
        SleepSheet* sheet = openSleepSheet(desk, page);
        QTest::mouseClick(sheet->endButton(), Qt::LeftButton);
        answerPicker(desk.window(), QTime(9, 40), QTime(10, 0));
        // The end at 09:40 pairs with the newer 09:00 start, giving a 40 min duration. The 08:00
        // start and yesterday's start are left untouched.
        QTRY_COMPARE(onServer(u"sleep"_s), (QStringList{u"Dalle 09:00 alle 09:40 (Durata: 40 min)"_s,
                                                        u"Iniziata alle 08:00"_s, u"Iniziata alle 11:00"_s}));
    }

    // The end and the start's removal are one server step: a refused end keeps the start and the sheet,
    // ready for another try.
    void aRefusedNapEndLosesNothing() {
        // The expected text is what ErrorHandler gives for the same 400 error the front is set to
        // return.
        const QString said = ErrorHandler::getMessage(
            supabase::PostgrestError(400, u"PGRST200"_s, u"refused by the test front"_s));
        seedSleep(u"start"_s, m_morning.addSecs(-1800), u"Iniziata alle 09:30"_s);
        // Only requests whose path ends with "/rpc/close_daily_event" are refused; the diary loads
        // still pass through.
        testsupport::RefusingFront front(*m_server, [](const server::HttpExchange& e) {
            return e.path.endsWith(u"/rpc/close_daily_event"_s);
        });
        // The harness uses the front's client, so every request of this page goes through the
        // refusing front.
        testsupport::ScreenHarness desk(front.client(m_school->educator));
        QWidget* page = openPage(desk);
        QTRY_COMPARE(badgeOf(page, u"sleepNeedsCard"_s), u"x1"_s);
        SleepSheet* sheet = openSleepSheet(desk, page);
        QTest::mouseClick(sheet->endButton(), Qt::LeftButton);
        answerPicker(desk.window(), QTime(11, 0), QTime(10, 0));
        QTRY_VERIFY(snackbarSaying(desk.window(), said));
        QCOMPARE(snackbarSaying(desk.window(), said)->kind(), SnackbarKind::Error);
        // The start is still on the server, so nothing was lost. The sheet stays open, and its end
        // button becomes enabled again for another try.
        QCOMPARE(onServer(u"sleep"_s), QStringList{u"Iniziata alle 09:30"_s});
        QVERIFY(desk.window()->findChild<SleepSheet*>());
        QTRY_VERIFY(sheet->endButton()->isEnabled());
    }

    // Two PCs on Anna's page press "Fine" on the same nap and answer a few seconds apart: one entry is
    // stored; the second PC is told, its sheet closes and its diary reloads. Its press was decided on the
    // diary it showed then, even if the list reloaded before the time was picked. Without a start (the
    // wake-up), likewise.
    void twoPcsCloseOneNap_data() {
        QTest::addColumn<bool>("started");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("said");
        // In this row a start exists, so the stored entry is the combined nap from 09:00 to 11:00,
        // and the second PC is told the nap was already closed.
        QTest::newRow("nap end") << true << diaryEntry::napEndDescription(u"09:00"_s, QTime(11, 0))
                                 << u"La ninna era già stata chiusa da un altro dispositivo: il diario è "
                                    u"stato aggiornato."_s;
        // In this row there is no start, so the stored entry is a wake-up at 11:00, and the second
        // PC is told the nap was recorded meanwhile.
        QTest::newRow("wake-up") << false << u"Sveglio/a alle 11:00"_s
                                 << u"La ninna è stata registrata nel frattempo da un altro dispositivo: il "
                                    u"diario è stato aggiornato."_s;
    }
    void twoPcsCloseOneNap() {
        QFETCH(bool, started);
        QFETCH(QString, stored);
        QFETCH(QString, said);
        if (started) seedSleep(u"start"_s, m_morning.addSecs(-3600), u"Iniziata alle 09:00"_s);
        testsupport::ScreenHarness first(*m_server, m_school->educator);
        // The second harness signs in as the admin, giving two independent clients against the
        // same server.
        testsupport::ScreenHarness second(*m_server, m_school->admin);
        QWidget* firstPage = openPage(first);
        QWidget* secondPage = openPage(second);
        const QStringList shown = started ? QStringList{u"Iniziata alle 09:00"_s} : QStringList();
        QTRY_VERIFY(diaryLoaded(first) && diaryLoaded(second));
        QCOMPARE(loadedDiary(first), shown);
        QCOMPARE(loadedDiary(second), shown);
        // Both PCs press "Fine" before either picks a time, so each press is decided on the same
        // loaded diary.
        QTest::mouseClick(openSleepSheet(first, firstPage)->endButton(), Qt::LeftButton);
        QTest::mouseClick(openSleepSheet(second, secondPage)->endButton(), Qt::LeftButton);

        // The first PC answers 11:00 and its entry is stored.
        answerPicker(first.window(), QTime(11, 0));
        QTRY_COMPARE(onServer(u"sleep"_s), QStringList{stored});
        // The second list reloads before its time is picked: the press still closes what it showed.
        Clock::advance(9 * 1000);
        second.container().invalidate(supabaseDailyEventsProvider(std::optional<QString>(m_school->anna)));
        QTRY_COMPARE(loadedDiary(second), QStringList{stored});
        // The second PC answers 11:05; the server step finds its target already handled, so
        // nothing is written.
        answerPicker(second.window(), QTime(11, 5));

        QTRY_VERIFY(snackbarSaying(second.window(), said));
        QCOMPARE(snackbarSaying(second.window(), said)->kind(), SnackbarKind::Error);
        QTRY_VERIFY(!second.window()->findChild<SleepSheet*>());
        testsupport::settle(*m_server);
        // After settling, there is still exactly one sleep entry, and the second PC's diary shows
        // that same entry.
        QCOMPARE(onServer(u"sleep"_s), QStringList{stored});
        QCOMPARE(loadedDiary(second), QStringList{stored});
    }

    void bathroomWithTheFirstChoices() {
        testsupport::ScreenHarness desk(*m_server, m_school->educator);
        QWidget* page = openPage(desk);
        tap(page, u"bathroomNeedsCard"_s);
        auto* sheet = desk.window()->findChild<BathroomSheet*>();
        QVERIFY(sheet);
        // The sheet opens with the first choice of each group already selected, so saving straight
        // away is valid.
        QCOMPARE(sheet->quantities()->selectedValue().toString(), u"Normale"_s);
        QCOMPARE(sheet->types()->selectedValue().toString(), u"Regolare"_s);
        QCOMPARE(ModalOverlay::of(sheet)->accessibleName(), u"Bagno 💩"_s);
        // Enter as the sheet opens is its "Salva" (the window's focus, whether or not the window is active).
        QWidget* focused = desk.window()->focusWidget();
        QCOMPARE(focused, sheet->findChild<QWidget*>(u"bathroomSaveButton"_s));
        QTest::keyClick(focused, Qt::Key_Return);
        QTRY_COMPARE(onServer(u"bathroom"_s),
                     QStringList{u"Fatta (Quantità: Normale, Tipologia: Regolare)"_s});
        QCOMPARE(onServer(u"bathroom"_s, u"title"_s), QStringList{u"Bagno"_s});
        const QString text = u"Registrato: Fatta (Quantità: Normale, Tipologia: Regolare)!"_s;
        QTRY_VERIFY(snackbarSaying(desk.window(), text));
        Snackbar* said = snackbarSaying(desk.window(), text);
        // Bathroom successes use the bathroom kind's colour.
        QCOMPARE(said->background(), EventTypeExtension::color(EventType::bathroom));
        // Saving does not navigate; the harness is still on "/child".
        QCOMPARE(desk.location(), u"/child"_s);
        QTRY_COMPARE(badgeOf(page, u"bathroomNeedsCard"_s), u"x1"_s);

        // A minute later a second entry is written with other choices. first() reads it because it
        // is the newest.
        nextMinute();
        tap(page, u"bathroomNeedsCard"_s);
        sheet = desk.window()->findChild<BathroomSheet*>();
        named<Chip>(sheet, u"Abbondante"_s)->click();
        named<Chip>(sheet, u"Non regolare"_s)->click();
        QTest::mouseClick(sheet->findChild<QPushButton*>(u"bathroomSaveButton"_s), Qt::LeftButton);
        QTRY_COMPARE(onServer(u"bathroom"_s).first(),
                     u"Fatta (Quantità: Abbondante, Tipologia: Non regolare)"_s);
    }

    // The page may rebuild while a sheet is open: the write is still made, only its message has nowhere
    // to go.
    void aWriteOutlivesItsRow() {
        // The sheet is opened and a start pressed, then the needs row is deleted before the time
        // is picked.
        testsupport::ScreenHarness desk(*m_server, m_school->educator);
        QWidget* page = openPage(desk);
        tap(page, u"sleepNeedsCard"_s);
        auto* sheet = desk.window()->findChild<SleepSheet*>();
        QVERIFY(sheet);
        QTest::mouseClick(sheet->startButton(), Qt::LeftButton);
        delete page->findChild<ChildNeedsRow*>();
        answerPicker(desk.window(), QTime(9, 45), QTime(10, 0));
        // The write still reaches the server after its row is gone.
        QTRY_COMPARE(onServer(u"sleep"_s), QStringList{u"Iniziata alle 09:45"_s});
        QTRY_VERIFY(!desk.window()->findChild<SleepSheet*>());
        // With the row gone, the success message has no receiver, so the harness records none.
        QVERIFY(desk.messages().isEmpty());
    }

    // Nobody signed in: the server would take no entry, so none is tried.
    void withoutAProfileNothingIsWritten() {
        // The harness is built without a profile, so nobody is signed in.
        testsupport::ScreenHarness desk(*m_server);
        QWidget* page = openPage(desk);
        tap(page, u"bathroomNeedsCard"_s);
        auto* sheet = desk.window()->findChild<BathroomSheet*>();
        QVERIFY(sheet);
        QTest::mouseClick(sheet->findChild<QPushButton*>(u"bathroomSaveButton"_s), Qt::LeftButton);
        // Saving shows the no-profile message instead of sending a request, and no bathroom row
        // exists afterwards.
        QTRY_COMPARE(desk.messages(), QStringList{diary_writes::noProfileMessage()});
        QCOMPARE(desk.messages().first(), u"Profilo non disponibile: accedi di nuovo."_s);
        QVERIFY(onServer(u"bathroom"_s).isEmpty());
    }

    // Yesterday's entry does not count: the first press of the day offers the entry; once written and
    // reloaded, the exit.
    void presenceOffersWhatComesNext() {
        // Only yesterday's entry is seeded, so today Anna counts as absent.
        m_server->seed(u"daily_events"_s,
                       QJsonArray{presenceRow(u"yesterday_in"_s, m_school->schoolId, m_school->anna,
                                              m_morning.addDays(-1), u"Ingresso registrato (Manuale)"_s,
                                              m_school->educator.id)});
        testsupport::ScreenHarness desk(*m_server, m_school->educator);
        QWidget* page = openPage(desk);
        testsupport::settle(*m_server);

        // The first press of the day asks for an entry: the title, text and button say "Ingresso",
        // and the confirm button is styled green.
        askAndRecordPresence(desk.context(), page, m_school->anna);
        ModalOverlay* dialog = AppUI::topmostOverlay(desk.window());
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<QLabel*>(u"confirmDialogTitleLabel"_s)->text(), u"Registra Ingresso"_s);
        QCOMPARE(dialog->accessibleName(), u"Registra Ingresso"_s);
        QCOMPARE(dialog->findChild<QLabel*>(u"confirmDialogTextLabel"_s)->text(),
                 u"Il bambino è attualmente ASSENTE.\nVuoi registrare il suo ingresso?"_s);
        auto* confirm = dialog->findChild<QPushButton*>(u"confirmDialogConfirmButton"_s);
        QCOMPARE(confirm->text(), u"Conferma Ingresso"_s);
        QVERIFY(confirm->styleSheet().contains(AppTheme::css(Palette::green500)));
        QTest::mouseClick(confirm, Qt::LeftButton);
        QTRY_COMPARE(desk.messages(), QStringList{u"Ingresso registrato con successo!"_s});
        // Both yesterday's and today's rows carry the entry title. The newest one holds the manual
        // presence description.
        QCOMPARE(onServer(u"presence"_s, u"title"_s),
                 (QStringList{u"Ingresso registrato (Manuale)"_s, u"Ingresso registrato (Manuale)"_s}));
        QCOMPARE(onServer(u"presence"_s).first(), u"Registrata presenza manualmente"_s);

        // Once the diary has reloaded the next press asks for the exit; "Annulla" writes nothing.
        QTRY_COMPARE(loadedDiary(desk).size(), 2);
        nextMinute();
        askAndRecordPresence(desk.context(), page, m_school->anna);
        dialog = AppUI::topmostOverlay(desk.window());
        QCOMPARE(dialog->findChild<QLabel*>(u"confirmDialogTitleLabel"_s)->text(), u"Registra Uscita"_s);
        QCOMPARE(dialog->findChild<QLabel*>(u"confirmDialogTextLabel"_s)->text(),
                 u"Il bambino è attualmente PRESENTE.\nVuoi registrare la sua uscita?"_s);
        confirm = dialog->findChild<QPushButton*>(u"confirmDialogConfirmButton"_s);
        QCOMPARE(confirm->text(), u"Conferma Uscita"_s);
        // The exit's confirm button is styled orange instead of green.
        QVERIFY(confirm->styleSheet().contains(AppTheme::css(Palette::orange500)));
        // Cancelling writes nothing: the count of presence rows stays at 2.
        QTest::mouseClick(dialog->findChild<QPushButton*>(u"confirmDialogCancelButton"_s), Qt::LeftButton);
        testsupport::settle(*m_server);
        QCOMPARE(onServer(u"presence"_s).size(), 2);

        askAndRecordPresence(desk.context(), page, m_school->anna);
        dialog = AppUI::topmostOverlay(desk.window());
        QTest::mouseClick(dialog->findChild<QPushButton*>(u"confirmDialogConfirmButton"_s), Qt::LeftButton);
        // The confirmed exit becomes the newest presence row.
        QTRY_COMPARE(onServer(u"presence"_s, u"title"_s).first(), u"Uscita registrata (Manuale)"_s);
        QTRY_VERIFY(desk.messages().contains(u"Uscita registrato con successo!"_s));
    }

    // Anna is in; two PCs ask for her exit and both confirm: one exit is stored, the second PC is told
    // and its diary reloads.
    void twoPcsRecordOneExit() {
        // Anna already entered an hour ago, so both PCs ask for her exit.
        m_server->seed(
            u"daily_events"_s,
            QJsonArray{presenceRow(u"in"_s, m_school->schoolId, m_school->anna, m_morning.addSecs(-3600),
                                   u"Ingresso registrato (Manuale)"_s, m_school->educator.id)});
        testsupport::ScreenHarness first(*m_server, m_school->educator);
        testsupport::ScreenHarness second(*m_server, m_school->admin);
        QWidget* firstPage = openPage(first);
        QWidget* secondPage = openPage(second);
        QTRY_VERIFY(diaryLoaded(first) && diaryLoaded(second));
        QCOMPARE(loadedDiary(second).size(), 1);
        askAndRecordPresence(first.context(), firstPage, m_school->anna);
        askAndRecordPresence(second.context(), secondPage, m_school->anna);
        // Each PC confirms in turn and waits for its own message. The clock then moves a second,
        // so the second write carries a later moment.
        for (testsupport::ScreenHarness* desk : {&first, &second}) {
            ModalOverlay* dialog = AppUI::topmostOverlay(desk->window());
            QVERIFY(dialog);
            QCOMPARE(dialog->findChild<QLabel*>(u"confirmDialogTitleLabel"_s)->text(), u"Registra Uscita"_s);
            QTest::mouseClick(dialog->findChild<QPushButton*>(u"confirmDialogConfirmButton"_s),
                              Qt::LeftButton);
            QTRY_VERIFY(!desk->messages().isEmpty());
            Clock::advance(1000);
        }
        // The first PC stores the exit; the second is told another device recorded the presence
        // meanwhile.
        QCOMPARE(first.messages(), QStringList{u"Uscita registrato con successo!"_s});
        QCOMPARE(second.messages(), QStringList{u"La presenza è stata registrata nel frattempo da un altro "
                                                u"dispositivo: il diario è stato aggiornato."_s});
        QCOMPARE(onServer(u"presence"_s, u"title"_s),
                 (QStringList{u"Uscita registrata (Manuale)"_s, u"Ingresso registrato (Manuale)"_s}));
        // The second PC's diary reloads and then shows both the entry and the exit.
        QTRY_COMPARE(loadedDiary(second).size(), 2);
    }

    // A save given up on that the server stored meanwhile, pressed again with the same choices after the
    // server woke: the same entry (the first press's id and moment), stored once, and the page's own
    // success text. The entries that pair with another one are stored by the server's own step, which
    // finds its entry stored by the first press: recorded, not "another device was first", and a nap's
    // start is gone.
    void aSaveGivenUpOnIsStoredOnce_data() {
        QTest::addColumn<QString>("press");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("stored");
        // Each row gives what to press, the entry type read back, and the success text expected
        // from the second press. "presence" and "napEnd" are handled by the save lambda rather
        // than by tapping a card.
        QTest::newRow("bathroom") << u"bathroomNeedsCard"_s << u"bathroom"_s
                                  << u"Registrato: Fatta (Quantità: Normale, Tipologia: Regolare)!"_s;
        QTest::newRow("meal") << u"mealNeedsCard"_s << u"meal"_s << u"Pasto registrato con successo."_s;
        QTest::newRow("entry") << u"presence"_s << u"presence"_s << u"Ingresso registrato con successo!"_s;
        QTest::newRow("nap end") << u"napEnd"_s << u"sleep"_s
                                 << u"Registrato: "_s +
                                        diaryEntry::napEndDescription(u"09:00"_s, QTime(10, 30)) + u'!';
    }
    void aSaveGivenUpOnIsStoredOnce() {
        QFETCH(QString, press);
        QFETCH(QString, type);
        QFETCH(QString, stored);
        if (press == u"napEnd"_s) seedSleep(u"start"_s, m_morning.addSecs(-3600), u"Iniziata alle 09:00"_s);
        testsupport::FrozenFront front(*m_server);
        auto client = front.client(m_school->educator);
        // A 400 ms timeout makes the first save give up quickly while the front is frozen.
        client->setRequestTimeout(std::chrono::milliseconds(400));
        testsupport::ScreenHarness desk(client);
        QWidget* page = openPage(desk);
        QTRY_VERIFY(diaryLoaded(desk));
        // The signed-in school must be resolved first, so the save takes the write path rather
        // than stopping at the no-profile message.
        QVERIFY(testsupport::await(signedInSchool(desk.container())));
        // The lambda repeats the same press with the same choices. It reuses a sheet left open by
        // the given-up save and opens one only when none is shown. A failing QVERIFY inside it
        // returns from the lambda only.
        const auto save = [&] {
            if (press == u"presence"_s) {
                askAndRecordPresence(desk.context(), page, m_school->anna);
                ModalOverlay* dialog = AppUI::topmostOverlay(desk.window());
                QVERIFY(dialog);
                QTest::mouseClick(dialog->findChild<QPushButton*>(u"confirmDialogConfirmButton"_s),
                                  Qt::LeftButton);
                return;
            }
            if (press == u"napEnd"_s) {
                SleepSheet* sheet = desk.window()->findChild<SleepSheet*>();
                if (!sheet) sheet = openSleepSheet(desk, page);
                QVERIFY(sheet);
                QTest::mouseClick(sheet->endButton(), Qt::LeftButton);
                answerPicker(desk.window(), QTime(10, 30));
                return;
            }
            if (!desk.window()->findChild<BathroomSheet*>() && !desk.window()->findChild<MealSheet*>())
                tap(page, press);
            if (auto* meal = desk.window()->findChild<MealSheet*>()) {
                named<Chip>(meal, u"Primo: Tutto"_s)->click();
                QTest::mouseClick(meal->findChild<QPushButton*>(u"mealSaveButton"_s), Qt::LeftButton);
            } else if (auto* bathroom = desk.window()->findChild<BathroomSheet*>()) {
                QTest::mouseClick(bathroom->findChild<QPushButton*>(u"bathroomSaveButton"_s), Qt::LeftButton);
            }
        };
        // While frozen, the save times out and shows the server-unreachable message. The request
        // itself is not cancelled on the server side.
        front.freeze();
        save();
        QTRY_COMPARE(desk.messages(), QStringList{ErrorHandler::serverUnreachableMessage()});
        // After waking, the held request is stored, giving one row of that type before the second
        // press.
        front.wake();
        QTRY_COMPARE(onServer(type).size(), 1);
        // Forty seconds later, the same choices are saved again.
        Clock::advance(40 * 1000);
        save();
        QTRY_VERIFY(desk.messages().contains(stored));
        // Exactly two messages appear: unreachable, then the page's own success text, with no
        // "another device" message.
        QCOMPARE(desk.messages().size(), 2);
        testsupport::settle(*m_server);
        const QStringList ids = onServer(type, u"id"_s);
        QCOMPARE(ids.size(), 1);
        // The single stored id still starts with the 10:00 moment, so the second press reused the
        // first press's id instead of writing a new entry.
        QVERIFY(ids.first().startsWith(u"evt_"_s + QString::number(m_morning.toMSecsSinceEpoch())));
        // For the nap end, the sheet closes once the second press is recorded.
        if (press == u"napEnd"_s) QTRY_VERIFY(!desk.window()->findChild<SleepSheet*>());
    }
};

// Registers the class with the test registry. The moc include is needed because the Q_OBJECT class
// is declared in this source file.
PIMBROOK_TEST_CLASS(ChildQuickEntriesTest)
#include "test_child_quick_entries.moc"
