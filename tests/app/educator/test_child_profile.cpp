// The educator's page of one child against the in-process server: the header, the diary of a chosen day
// with its lunch card, the entry cards and their tap and long press, the family with its phone buttons,
// a child that cannot be found, and the page's tour.

#include "diary_rows.h"
#include "educator_fixture.h"
#include "recording_speech_engine.h"
#include "refusing_front.h"
#include "screens/educator/bathroom_sheet.h"
#include "screens/educator/child_diary_timeline.h"
#include "screens/educator/child_family_section.h"
#include "screens/educator/child_locker_section.h"
#include "screens/educator/child_needs_row.h"
#include "screens/educator/child_profile_header.h"
#include "screens/educator/child_profile_screen.h"
#include "screens/educator/class_day_band.h"
#include "screens/educator/class_detail_screen.h"
#include "screens/educator/locker_note_card.h"
#include "screens/educator/locker_note_sheet.h"
#include "screens/educator/meal_sheet.h"
#include "screens/educator/sleep_sheet.h"
#include "screens/shared/diary/diary_entry_card.h"
#include "screens/shared/gallery/attachment_gallery_screen.h"
#include "server_test.h"
#include "services/platform/app_paths.h"
#include "services/providers/diary_providers.h"
#include "services/providers/people_providers.h"
#include "settle.h"
#include "test_registry.h"
#include "theme/material_icons.h"
#include "time_zone_scope.h"
#include "tour_lookup.h"
#include "widgets/app_ui.h"
#include "widgets/async_body.h"
#include "widgets/child_avatar.h"
#include "widgets/chip_group.h"
#include "widgets/emoji_explosion.h"
#include "widgets/empty_state.h"
#include "widgets/progress_button.h"
#include "widgets/system_opener.h"
#include "widgets/tinted_icon_circle.h"
#include "widgets/tour_overlay.h"
#include "widgets/tour_step_card.h"
#include "widgets/tutorial_session.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

using namespace educatortest;
using testsupport::diaryRow;

// Tests run against one in-process server that initTestCase starts and seeds once, so every test
// reads the same children, diary rows and lunch bookings. m_today is the fixed "today" that the
// clock returns in every test unless a test moves it, and init() sets it back before the next
// test.
class ChildProfileTest : public testsupport::ServerTest {
    Q_OBJECT

    const QDate m_today{2025, 5, 15};
    // The three seeded accounts: the parent of most children (with a phone), a delegate with a
    // relation, phone and document, and a delegate with only a document. Child rows and the family
    // assertions refer to them through their ids.
    testsupport::SeededUser m_maria, m_luigi, m_marta;

    // Builds a route table with a home page and the child route, opens home, then pushes the
    // child's path. The tour flag travels as the route's extra value and is read back by
    // AppPaths::readAutoStartTutorial. The returned page can be null, so callers check it with
    // QVERIFY.
    ChildProfileScreen* openChild(testsupport::ScreenHarness& desk, const QString& childId,
                                  bool tour = false) {
        // The "history" sub-route is a plain page, so the history button in dayByDay has a real
        // location to navigate to.
        RouteTable table{GoRoute{u"/home"_s, testsupport::ScreenHarness::plainPage()},
                         GoRoute{u"/educator/child/:childId"_s,
                                 [&desk](const RouteState& s) -> QWidget* {
                                     return new ChildProfileScreen(desk.context(),
                                                                   s.pathParameter(u"childId"_s),
                                                                   AppPaths::readAutoStartTutorial(s.extra));
                                 },
                                 {GoRoute{u"history"_s, testsupport::ScreenHarness::plainPage()}}}};
        // Starting at home puts the profile on top of a stack, so desk.context().pop() in the tour
        // test has a page to return to and destroys the profile.
        desk.open(table, u"/home"_s);
        desk.context().push(AppPaths::educatorChild(childId),
                            tour ? AppPaths::autoStartTutorialExtra() : QVariant());
        return desk.page<ChildProfileScreen>();
    }
    // The page once the child's diary and the lunch bookings are in.
    ChildProfileScreen* openLoaded(testsupport::ScreenHarness& desk, const QString& childId) {
        ChildProfileScreen* page = openChild(desk, childId);
        if (!page) return nullptr;
        // The timeline exists only once the child is known (unknownChild shows it stays null), so
        // this wait also proves the child was found.
        if (!QTest::qWaitFor([page] { return page->timeline() != nullptr; })) return nullptr;
        const bool diaryRead = QTest::qWaitFor([&desk, childId] {
            const auto diary = desk.container().read(supabaseDailyEventsProvider(std::optional(childId)));
            return diary.hasValue() && !diary.isLoading();
        });
        if (!diaryRead) return nullptr;
        QTest::qWait(50);
        return page;
    }
    // Entry titles in the order the timeline shows them, which the tests compare against the
    // seeded times, newest first.
    QStringList titles(const ChildProfileScreen* page) { return texts(page, u"entryTitleLabel"_s); }
    // A needs card's counter: "+" for none of its kind today, "x2" for two.
    QString badgeOf(const ChildProfileScreen* page, const QString& card) {
        auto* row = page->needsRow();
        auto* label =
            row ? row->findChild<QWidget*>(card)->findChild<QLabel*>(u"needsBadgeLabel"_s) : nullptr;
        return label ? label->text() : QString();
    }
    // Clicks the centre of the card's drawn surface rather than the widget's whole rectangle, so
    // the click lands where the card reacts.
    void tapNeeds(ChildProfileScreen* page, const QString& card) {
        auto* target = page->needsRow()->findChild<PremiumCard*>(card);
        QVERIFY(target);
        QTest::mouseClick(target, Qt::LeftButton, {}, target->surfaceRect().center());
    }
    // Waits until the topmost overlay is the time picker, sets its hour and minute spin boxes and
    // confirms. For example QTime(9, 30) sets 9 and 30, which the sleep entry then shows as
    // "Iniziata alle 09:30".
    void answerTimePicker(testsupport::ScreenHarness& desk, QTime time) {
        ModalOverlay* picker = nullptr;
        QTRY_VERIFY((picker = AppUI::topmostOverlay(desk.window())) &&
                    picker->findChild<QWidget*>(u"timePickerDialog"_s));
        picker->findChild<QSpinBox*>(u"hourSpinBox"_s)->setValue(time.hour());
        picker->findChild<QSpinBox*>(u"minuteSpinBox"_s)->setValue(time.minute());
        QTest::mouseClick(picker->findChild<QPushButton*>(u"pickerOkButton"_s), Qt::LeftButton);
    }
    // Only a visible card counts, so after a deletion a card that is still a child widget but
    // hidden yields null, just like a missing one.
    DiaryEntryCard* card(const ChildProfileScreen* page, const QString& id) {
        for (DiaryEntryCard* c : page->timeline()->cards())
            if (c->entry().id == id && c->isVisible()) return c;
        return nullptr;
    }
    // Holds the button for PremiumCard::longPressMs plus 150 ms, so the press is past the
    // long-press threshold with a margin, and releases at the same point so it is not read as a
    // drag.
    void longPress(QWidget* widget) {
        QTest::mousePress(widget, Qt::LeftButton, {}, QPoint(20, 20));
        QTest::qWait(PremiumCard::longPressMs + 150);
        QTest::mouseRelease(widget, Qt::LeftButton, {}, QPoint(20, 20));
    }
    // Visibility is judged against the window, so a label inside a hidden section does not count
    // as shown.
    bool hasLabel(const QWidget* root, const QString& text) {
        for (const QLabel* label : root->findChildren<QLabel*>())
            if (label->text() == text && label->isVisibleTo(root->window())) return true;
        return false;
    }
    // Counts rows on the server itself, bypassing the app's providers, so it shows what was really
    // stored or deleted.
    int rowsWithId(const QString& id) { return m_server->rows(u"daily_events"_s, u"id=eq."_s + id).size(); }

private Q_SLOTS:
    // The clock is fixed at 10:00 on 15 May 2025. That makes k_lia (born 15/05/2022) three today,
    // and k_ugo (born 16/05/2023) one day short of two with a birthday tomorrow. k_ada's parent id
    // matches no account, and k_eva has no diary rows.
    void initTestCase() {
        startServer();
        Clock::setNow(QDateTime(m_today, QTime(10, 0)));
        const QString school = m_school->schoolId;
        // The parent account carries the only phone number that familyAndPhones expects to be
        // dialled.
        m_maria = m_server->createUser(school, u"PARENT"_s, u"maria@girasoli.it"_s, u"password123"_s, true,
                                       {{u"first_name"_s, u"Maria"_s},
                                        {u"last_name"_s, u"Neri"_s},
                                        {u"phone_number"_s, u"3331234567"_s}});
        // This delegate has a relation, so its family icon comes from the relation; the next one
        // has none, so its icon comes from the first name.
        m_luigi = m_server->createUser(school, u"DELEGATE"_s, u"luigi@girasoli.it"_s, u"password123"_s, true,
                                       {{u"first_name"_s, u"Luigi"_s},
                                        {u"last_name"_s, u"Neri"_s},
                                        {u"relation"_s, u"Nonno/a"_s},
                                        {u"phone_number"_s, u"3470001122"_s},
                                        {u"document_id"_s, u"CI123456"_s}});
        m_marta = m_server->createUser(
            school, u"DELEGATE"_s, u"marta@girasoli.it"_s, u"password123"_s, true,
            {{u"first_name"_s, u"Marta"_s}, {u"last_name"_s, u"Bianchi"_s}, {u"document_id"_s, u"AB987"_s}});

        const QString classA = m_school->classA;
        QJsonObject lia =
            childRow(u"k_lia"_s, school, m_maria.id, classA, u"Lia"_s, u"Neri"_s, u"F"_s, QDate(2022, 5, 15));
        lia.insert(u"allergies_and_notes"_s, u"Latte e uova"_s);
        lia.insert(u"second_parent_first_name"_s, u"Paolo"_s);
        lia.insert(u"second_parent_last_name"_s, u"Neri"_s);
        // The school's other delegate and a parent guard her too, but only her own delegates are listed.
        lia.insert(u"guardian_ids"_s, QJsonArray{m_luigi.id, m_school->parent.id, m_marta.id});
        // k_ugo is the only child with a photo path, so header() expects a photo only for it.
        QJsonObject ugo =
            childRow(u"k_ugo"_s, school, m_maria.id, classA, u"Ugo"_s, u"Neri"_s, u"M"_s, QDate(2023, 5, 16));
        // The path points at the test server's public storage, so the header can load it.
        ugo.insert(u"profile_photo_path"_s,
                   m_server->url().toString() + u"/storage/v1/object/public/x.jpg"_s);
        // k_ada gets a parent id that no created user has, which is what parentMissing and the
        // "girl without a parent account" header row rely on.
        m_server->seed(u"children"_s,
                       QJsonArray{lia, ugo,
                                  childRow(u"k_ada"_s, school, u"gone_parent"_s, classA, u"Ada"_s, u"Sola"_s,
                                           u"F"_s, QDate(2024, 3, 1)),
                                  childRow(u"k_eva"_s, school, m_maria.id, classA, u"Eva"_s, u"Neri"_s)});

        const QString me = m_school->educator.id;
        // Turns a day offset from m_today and a local time into the moment of a diary row, so 0
        // means today and -1 yesterday.
        const auto at = [this](int dayOffset, int hour, int minute) {
            return QDateTime(m_today.addDays(dayOffset), QTime(hour, minute));
        };
        // Today k_lia has six shown entries (meal, sleep, three activities, bathroom) and three
        // attendance entries (presence, late entry, early exit) that dayByDay expects to stay off
        // the list. Yesterday holds an absence and a nap, and only the nap shows. k_ugo holds the
        // two notes that the deletion tests remove or keep.
        m_server->seed(
            u"daily_events"_s,
            QJsonArray{
                diaryRow(u"e_meal"_s, school, u"k_lia"_s, at(0, 12, 30), u"meal"_s, u"Pappa"_s,
                         {.description = u"Ha fatto/mangiato/dormito: Tutto"_s, .author = me}),
                diaryRow(u"e_sleep"_s, school, u"k_lia"_s, at(0, 11, 0), u"sleep"_s, u"Ninna"_s,
                         {.description = u"Iniziata alle 11:00"_s, .author = me}),
                diaryRow(u"e_three"_s, school, u"k_lia"_s, at(0, 10, 45), u"activity"_s, u"Giardino"_s,
                         {.description = u"Semina"_s,
                          .author = me,
                          .mediaKinds = {u"photo"_s, u"photo"_s, u"video"_s}}),
                diaryRow(u"e_photo"_s, school, u"k_lia"_s, at(0, 10, 40), u"activity"_s, u"Disegno"_s,
                         {.description = u"Pastelli"_s, .author = me, .mediaKinds = {u"photo"_s}}),
                diaryRow(u"e_video"_s, school, u"k_lia"_s, at(0, 10, 30), u"activity"_s, u"Pittura"_s,
                         {.description = u"Acquerelli"_s, .author = me, .mediaKinds = {u"video"_s}}),
                diaryRow(u"e_bath"_s, school, u"k_lia"_s, at(0, 9, 15), u"bathroom"_s, u"Bagno"_s,
                         {.description = u"Fatta (Quantità: Normale, Tipologia: Regolare)"_s, .author = me}),
                diaryRow(u"e_in"_s, school, u"k_lia"_s, at(0, 8, 0), u"presence"_s,
                         u"Ingresso registrato (Manuale)"_s,
                         {.description = u"Registrata presenza manualmente"_s, .author = me}),
                diaryRow(u"e_late"_s, school, u"k_lia"_s, at(0, 8, 5), u"lateEntry"_s,
                         u"Entrata posticipata"_s, {.description = u"Visita"_s, .author = m_maria.id}),
                diaryRow(u"e_early"_s, school, u"k_lia"_s, at(0, 8, 6), u"earlyExit"_s,
                         u"Uscita anticipata"_s, {.description = u"Visita"_s, .author = m_maria.id}),
                diaryRow(u"e_absent"_s, school, u"k_lia"_s, at(-1, 7, 0), u"absence"_s, u"Assenza"_s,
                         {.description = u"Febbre"_s, .author = m_maria.id}),
                diaryRow(u"e_nap"_s, school, u"k_lia"_s, at(-1, 14, 30), u"sleep"_s, u"Ninna ieri"_s,
                         {.description = u"Dalle 13:00 alle 14:30 (Durata: 1 ore e 30 min)"_s, .author = me}),
                diaryRow(u"e_drop"_s, school, u"k_ugo"_s, at(0, 9, 0), u"adminNote"_s, u"Nota da togliere"_s,
                         {.description = u"Scritta per errore"_s, .author = me}),
                diaryRow(u"e_keep"_s, school, u"k_ugo"_s, at(0, 8, 0), u"adminNote"_s, u"Nota da tenere"_s,
                         {.description = u"Promemoria"_s, .author = me}),
                // Older than the child's list holds.
                diaryRow(u"e_march"_s, school, u"k_lia"_s, QDateTime(QDate(2025, 3, 20), QTime(15, 0)),
                         u"sleep"_s, u"Ninna di marzo"_s,
                         {.description = u"Iniziata alle 13:00"_s, .author = me})});
        // k_lia has lunch yesterday, today, tomorrow and on the old March day. The booking two
        // days ago belongs to another child, so 13 May shows no lunch for k_lia.
        m_server->seed(u"lunch_bookings"_s,
                       QJsonArray{bookingRow(u"b_today"_s, school, u"k_lia"_s, m_today),
                                  bookingRow(u"b_yesterday"_s, school, u"k_lia"_s, m_today.addDays(-1)),
                                  bookingRow(u"b_tomorrow"_s, school, u"k_lia"_s, m_today.addDays(1)),
                                  bookingRow(u"b_anna"_s, school, m_school->anna, m_today.addDays(-2)),
                                  bookingRow(u"b_march"_s, school, u"k_lia"_s, QDate(2025, 3, 20))});
    }
    // switcherAcrossClockChanges and aDayFromTheClassPage move the clock, so each test starts
    // again at 10:00 on m_today.
    void init() { Clock::setNow(QDateTime(m_today, QTime(10, 0))); }
    // Undoes what familyAndPhones sets on the static opener: the recorded URLs, a forced failure
    // result and recording mode. This keeps those settings from reaching later tests.
    void cleanup() {
        SystemOpener::clearOpenedUrls();
        SystemOpener::setRecordedResult(true, true);
        SystemOpener::setRecording(false);
    }
    void cleanupTestCase() { Clock::reset(); }

    // Ages are counted in whole months from the birth date to 15 May 2025. From 2023-05-16 that is
    // 23 months (one day short of 24), shown as "1 anno e 11 mesi". From 2024-03-01 it is 14
    // months, shown as "1 anno e 2 mesi".
    void header_data() {
        QTest::addColumn<QString>("childId");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("bornOn");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("allergies");
        QTest::addColumn<bool>("girlsFace");
        QTest::newRow("girl on her birthday, with allergies")
            << u"k_lia"_s << u"Lia Neri (3 anni)"_s << u"Nata il: 15/05/2022 (3 anni)"_s
            << u"Compleanno oggi"_s << u"Allergie/Note: Latte e uova"_s << true;
        QTest::newRow("boy with a photo, birthday tomorrow")
            << u"k_ugo"_s << u"Ugo Neri (1 anno e 11 mesi)"_s << u"Nato il: 16/05/2023 (1 anno e 11 mesi)"_s
            << u"Compleanno domani"_s << QString() << false;
        QTest::newRow("girl without a parent account")
            << u"k_ada"_s << u"Ada Sola (1 anno e 2 mesi)"_s << u"Nata il: 01/03/2024 (1 anno e 2 mesi)"_s
            << QString() << QString() << true;
    }
    // One data row per child; the expected badge text is the portrait badge's accessible name, and
    // it is empty when no birthday is near.
    void header() {
        QFETCH(QString, childId);
        QFETCH(QString, title);
        QFETCH(QString, bornOn);
        QFETCH(QString, badge);
        QFETCH(QString, allergies);
        QFETCH(bool, girlsFace);
        testsupport::ScreenHarness desk(*m_server, m_school->educator);
        ChildProfileScreen* page = openChild(desk, childId);
        QVERIFY(page);
        QTRY_COMPARE(page->header()->title(), title);
        QCOMPARE(texts(page, u"bornOnLabel"_s), QStringList{bornOn});
        QCOMPARE(texts(page, u"allergiesLabel"_s),
                 allergies.isEmpty() ? QStringList() : QStringList{allergies});
        ChildPortrait* portrait = page->header()->portrait();
        QCOMPARE(portrait->badge() ? portrait->badge()->accessibleName() : QString(), badge);
        // The photo row is recognised by its id, because k_ugo is the only seeded child with a
        // profile photo path.
        const bool hasPhoto = childId == u"k_ugo"_s;
        QCOMPARE(portrait->avatar()->photo() != nullptr, hasPhoto);
        // Without a photo the avatar shows a face icon chosen from the child's gender column: the
        // girl icon for "F", the boy icon otherwise.
        if (!hasPhoto)
            QCOMPARE(portrait->avatar()->face()->icon().codePoint,
                     girlsFace ? MaterialIcons::girl : MaterialIcons::boy);
        // Only a photo opens large; its dialog closes with its own button.
        QCOMPARE(portrait->isEnabled(), hasPhoto);
        if (hasPhoto) {
            QTest::mouseClick(portrait, Qt::LeftButton);
            QToolButton* close = nullptr;
            QTRY_VERIFY((close = desk.window()->findChild<QToolButton*>(u"photoDialogCloseButton"_s)));
            QCOMPARE(close->accessibleName(), u"Chiudi"_s);
            close->click();
            QTRY_VERIFY(!desk.window()->findChild<QWidget*>(u"photoDialog"_s));
        }
    }

    // The switcher shows a day's entries and that day's lunch, also a past day's, which the school-wide
    // bookings do not hold; attendance entries are never among them.
    void dayByDay() {
        // k_lia is used because it has entries on several days and lunch bookings around today.
        testsupport::ScreenHarness desk(*m_server, m_school->educator);
        ChildProfileScreen* page = openLoaded(desk, u"k_lia"_s);
        QVERIFY(page);
        ChildDiaryTimeline* diary = page->timeline();
        // The switcher opens on the clock's day, shown as day and short Italian month.
        QCOMPARE(diary->dayText(), u"15 mag"_s);
        QTRY_COMPARE(titles(page), (QStringList{u"Pappa"_s, u"Ninna"_s, u"Giardino"_s, u"Disegno"_s,
                                                u"Pittura"_s, u"Bagno"_s}));
        // The stored meal text "Ha fatto/mangiato/dormito: Tutto" is shown rewritten as "Ha
        // mangiato: Tutto", so the card does not print the raw description.
        QVERIFY(texts(page, u"entryDescriptionLabel"_s).contains(u"Ha mangiato: Tutto"_s));
        QTRY_VERIFY(diary->isLunchShown());
        QVERIFY(texts(page, u"emptyDiaryLabel"_s).isEmpty());
        // A meal tells no time; the others their local "HH:mm".
        QCOMPARE(texts(card(page, u"e_meal"_s), u"entryTimeLabel"_s), QStringList());
        QCOMPARE(texts(card(page, u"e_bath"_s), u"entryTimeLabel"_s), QStringList{u"09:15"_s});
        QCOMPARE(texts(card(page, u"e_sleep"_s), u"entryTimeLabel"_s), QStringList{u"11:00"_s});
        // A screen reader hears the title, the time and the text (a meal again without time).
        QCOMPARE(card(page, u"e_bath"_s)->accessibleName(),
                 u"Bagno, 09:15, Fatta (Quantità: Normale, Tipologia: Regolare)"_s);
        QCOMPARE(card(page, u"e_meal"_s)->accessibleName(), u"Pappa, Ha mangiato: Tutto"_s);

        // Each counter counts today's entries of its kind, and the seed holds one meal, one sleep
        // and one bathroom entry for today.
        QCOMPARE(badgeOf(page, u"mealNeedsCard"_s), u"x1"_s);
        QCOMPARE(badgeOf(page, u"sleepNeedsCard"_s), u"x1"_s);
        QCOMPARE(badgeOf(page, u"bathroomNeedsCard"_s), u"x1"_s);

        // The buttons are found by their accessible names, which is also what a screen reader
        // announces.
        QTest::mouseClick(named<QToolButton>(page, u"Giorno precedente"_s), Qt::LeftButton);
        QCOMPARE(diary->dayText(), u"14 mag"_s);
        QTRY_COMPARE(titles(page), QStringList{u"Ninna ieri"_s});
        QTRY_VERIFY(diary->isLunchShown());
        // The counters still count today.
        QCOMPARE(badgeOf(page, u"sleepNeedsCard"_s), u"x1"_s);
        QCOMPARE(badgeOf(page, u"mealNeedsCard"_s), u"x1"_s);

        // Only Anna has lunch two days ago.
        diary->stepDay(-1);
        QCOMPARE(diary->dayText(), u"13 mag"_s);
        QTRY_COMPARE(texts(page, u"emptyDiaryLabel"_s), QStringList{u"Nessun evento in questa data."_s});
        QCOMPARE(titles(page), QStringList());
        QVERIFY(!diary->isLunchShown());

        // Tomorrow: a lunch and no entry, so no "nothing" line either.
        for (int i = 0; i < 3; ++i)
            QTest::mouseClick(named<QToolButton>(page, u"Giorno successivo"_s), Qt::LeftButton);
        QCOMPARE(diary->dayText(), u"16 mag"_s);
        QCOMPARE(titles(page), QStringList());
        QVERIFY(diary->isLunchShown());
        QVERIFY(texts(page, u"emptyDiaryLabel"_s).isEmpty());

        // The history button pushes the history sub-route of this child, which openChild
        // registered as a plain page.
        auto* history = page->findChild<QPushButton*>(u"historyButton"_s);
        QCOMPARE(history->text(), u"Calendario Storico"_s);
        QTest::mouseClick(history, Qt::LeftButton);
        QTRY_COMPARE(desk.location(), AppPaths::educatorChildHistory(u"k_lia"_s));
    }

    // Calendar days, one per step, through both clock-change nights of Italy's year.
    void switcherAcrossClockChanges_data() {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QStringList>("backwards");
        // Just after the 23-hour day of March and late on the day after the 25-hour day of October: the
        // moments at which 24-hour steps would skip or repeat a day.
        QTest::newRow("spring forward") << QDateTime(QDate(2025, 3, 31), QTime(0, 30))
                                        << QStringList{u"31 mar"_s, u"30 mar"_s, u"29 mar"_s, u"28 mar"_s};
        QTest::newRow("fall back") << QDateTime(QDate(2025, 10, 27), QTime(23, 30))
                                   << QStringList{u"27 ott"_s, u"26 ott"_s, u"25 ott"_s, u"24 ott"_s};
    }
    // With 24-hour steps, 00:30 on 31 March minus 24 h is 23:30 on 29 March, skipping the 23-hour
    // 30th. Likewise 23:30 on 26 October minus 24 h is 00:30 on 26 October again, repeating the
    // 25-hour day.
    void switcherAcrossClockChanges() {
        QFETCH(QDateTime, now);
        QFETCH(QStringList, backwards);
        // The scope switches the process's local zone to Rome only while this test runs.
        const testsupport::TimeZoneScope rome("Europe/Rome");
        // Rebuilding the moment from its date and time makes it a local time under the Rome zone,
        // whatever zone the data row's value was created in.
        const QDateTime moment(now.date(), now.time());
        Clock::setNow(moment);
        const QString school = m_school->schoolId;
        QJsonArray rows;
        // One noon entry per day, titled with the label that day should show. Row i sits i days
        // back, so a day's list equals its own label only if the step landed on that exact
        // calendar day.
        for (int i = 0; i < backwards.size(); ++i)
            rows.append(diaryRow(u"e_dst_"_s + QString::number(i), school, u"k_ada"_s,
                                 QDateTime(moment.date().addDays(-i), QTime(12, 0)), u"sleep"_s,
                                 backwards.at(i),
                                 {.description = u"Nanna"_s, .author = m_school->educator.id}));
        // These rows go to k_ada, which has no other diary rows, so each day's list holds exactly
        // one title.
        m_server->seed(u"daily_events"_s, rows);

        testsupport::ScreenHarness desk(*m_server, m_school->educator);
        ChildProfileScreen* page = openLoaded(desk, u"k_ada"_s);
        QVERIFY(page);
        QStringList seen;
        // The first pass checks the opening day; each later pass steps back one day before
        // checking.
        for (int i = 0; i < backwards.size(); ++i) {
            if (i > 0) page->timeline()->stepDay(-1);
            QTRY_COMPARE(titles(page), QStringList{page->timeline()->dayText()});
            seen.append(page->timeline()->dayText());
        }
        QCOMPARE(seen, backwards);
        QStringList forwards;
        // Three forward steps from the fourth day must visit the third, second and first labels,
        // in that order, and end on the moment's date.
        for (int i = 1; i < backwards.size(); ++i) {
            page->timeline()->stepDay(1);
            forwards.append(page->timeline()->dayText());
        }
        QCOMPARE(forwards, (QStringList{backwards.at(2), backwards.at(1), backwards.at(0)}));
        QCOMPARE(page->timeline()->selectedDay(), moment.date());

        // The rows are deleted with the service key, so the k_ada tests that run after this one do
        // not see them.
        for (int i = 0; i < backwards.size(); ++i) {
            const auto removed =
                m_server->send("DELETE", u"/rest/v1/daily_events?id=eq.e_dst_"_s + QString::number(i),
                               m_server->headersFor(m_server->serviceKey()));
            QVERIFY(removed.status < 300);
        }
    }

    // Attachments open the gallery from their button; a tap on a meal, nap or bathroom entry releases
    // 5 × rating + 5 emojis (15 without a rating), on other entries nothing.
    void entryButtonsAndTaps() {
        // Clicks land at (20, 20) inside each card, away from its attachment button, so they count
        // as a tap on the card.
        testsupport::ScreenHarness desk(*m_server, m_school->educator);
        ChildProfileScreen* page = openLoaded(desk, u"k_lia"_s);
        QVERIFY(page);
        QTRY_VERIFY(card(page, u"e_bath"_s));
        const auto buttonText = [&](const QString& id) {
            QPushButton* button = card(page, id)->mediaButton();
            return button ? button->text() : QString();
        };
        QCOMPARE(buttonText(u"e_video"_s), u"Video"_s);
        QCOMPARE(buttonText(u"e_photo"_s), u"Foto"_s);
        // One attachment is named by its kind, and three are counted. An entry without media gets
        // no button, so buttonText yields an empty string.
        QCOMPARE(buttonText(u"e_three"_s), u"3 Allegati"_s);
        QCOMPARE(buttonText(u"e_bath"_s), QString());

        // Counts the emoji widgets currently flying anywhere in the window.
        const auto flying = [&] { return desk.window()->findChildren<FlyingEmoji*>().size(); };
        // A tap on an activity entry releases no emojis.
        QTest::mouseClick(card(page, u"e_video"_s), Qt::LeftButton, {}, QPoint(20, 20));
        QCOMPARE(flying(), 0);
        QTest::mouseClick(card(page, u"e_sleep"_s), Qt::LeftButton, {}, QPoint(20, 20));
        QCOMPARE(flying(), 15);

        // The gallery replaces the page as the router's current page and starts at the first of
        // the entry's three attachments.
        QTest::mouseClick(card(page, u"e_three"_s)->mediaButton(), Qt::LeftButton);
        AttachmentGalleryScreen* gallery = nullptr;
        QTRY_VERIFY((gallery = qobject_cast<AttachmentGalleryScreen*>(desk.router().currentPage())));
        QCOMPARE(gallery->title(), u"1 di 3"_s);
    }

    // "Annulla" (or dismissing) keeps the entry; "Elimina" removes the row and the card.
    void longPressDeletes() {
        // k_ugo's two notes give a list in which one can be removed while the other stays.
        testsupport::ScreenHarness desk(*m_server, m_school->educator);
        ChildProfileScreen* page = openLoaded(desk, u"k_ugo"_s);
        QVERIFY(page);
        QTRY_COMPARE(titles(page), (QStringList{u"Nota da togliere"_s, u"Nota da tenere"_s}));

        // The long press only asks; nothing is deleted before the dialog's answer.
        longPress(card(page, u"e_drop"_s));
        QPushButton* cancel = nullptr;
        QTRY_VERIFY((cancel = shownButton(desk, u"confirmDialogCancelButton"_s)));
        QCOMPARE(texts(desk.window(), u"confirmDialogTitleLabel"_s), QStringList{u"Elimina Evento"_s});
        QCOMPARE(texts(desk.window(), u"confirmDialogTextLabel"_s),
                 QStringList{u"Sei sicuro di voler eliminare questo evento registrato?"_s});
        cancel->click();
        QTRY_VERIFY(!shownButton(desk, u"confirmDialogCancelButton"_s));
        // Waits for the server to finish any request, so a deletion wrongly sent on cancel would
        // show up in the row count below.
        testsupport::settle(*m_server);
        QCOMPARE(rowsWithId(u"e_drop"_s), 1);
        QCOMPARE(titles(page).size(), 2);
        QCOMPARE(desk.messages(), QStringList());

        // The context menu (right button, menu key) asks the same on a desktop.
        QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(20, 20), QPoint(20, 20));
        QApplication::sendEvent(card(page, u"e_drop"_s), &menu);
        QPushButton* confirm = nullptr;
        QTRY_VERIFY((confirm = shownButton(desk, u"confirmDialogConfirmButton"_s)));
        QCOMPARE(confirm->text(), u"Elimina"_s);
        confirm->click();
        QTRY_COMPARE(desk.messages(), QStringList{u"Evento eliminato con successo!"_s});
        // The row is gone on the server itself, not just hidden by the app.
        QCOMPARE(rowsWithId(u"e_drop"_s), 0);
        QTRY_COMPARE(titles(page), QStringList{u"Nota da tenere"_s});
    }

    void refusedDeleteKeepsTheEntry() {
        // The front forwards everything to the server except DELETE requests on the daily_events
        // table, which it refuses.
        testsupport::RefusingFront front(*m_server, [](const server::HttpExchange& e) {
            return e.method == "DELETE" && e.path.endsWith(u"/daily_events"_s);
        });
        // The harness talks to the server only through the refusing front.
        testsupport::ScreenHarness desk(front.client(m_school->educator));
        ChildProfileScreen* page = openLoaded(desk, u"k_ugo"_s);
        QVERIFY(page);
        QTRY_VERIFY(card(page, u"e_keep"_s));
        longPress(card(page, u"e_keep"_s));
        QPushButton* confirm = nullptr;
        QTRY_VERIFY((confirm = shownButton(desk, u"confirmDialogConfirmButton"_s)));
        confirm->click();
        // Exactly one message appears: the error snackbar, never the success text.
        QTRY_COMPARE(desk.messages().size(), 1);
        const QList<Snackbar*> shown = SnackbarHost::of(desk.window())->snackbars();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first()->kind(), SnackbarKind::Error);
        QVERIFY(shown.first()->text() != u"Evento eliminato con successo!"_s);
        // The refused delete leaves both the stored row and the card in place.
        QCOMPARE(rowsWithId(u"e_keep"_s), 1);
        QVERIFY(card(page, u"e_keep"_s));
    }

    // A day before the child's list is read for itself, its lunch too; deleting there reads it again.
    void anOlderDayIsReadForItself() {
        testsupport::ScreenHarness desk(*m_server, m_school->educator);
        ChildProfileScreen* page = openLoaded(desk, u"k_lia"_s);
        QVERIFY(page);
        // From 15 May back to 20 March is 56 days (30 to 15 April, then 26 more), so this is
        // stepDay(-56). That day lies beyond the child's loaded list, so the page has to read that
        // day by itself.
        page->timeline()->stepDay(int(m_today.daysTo(QDate(2025, 3, 20))));
        QCOMPARE(page->timeline()->dayText(), u"20 mar"_s);
        QTRY_COMPARE(titles(page), QStringList{u"Ninna di marzo"_s});
        QTRY_VERIFY(page->timeline()->isLunchShown());
        // The counter still counts today's sleep entry, not the one shown for 20 March.
        QCOMPARE(badgeOf(page, u"sleepNeedsCard"_s), u"x1"_s);

        longPress(card(page, u"e_march"_s));
        QPushButton* confirm = nullptr;
        QTRY_VERIFY((confirm = shownButton(desk, u"confirmDialogConfirmButton"_s)));
        confirm->click();
        QTRY_COMPARE(desk.messages(), QStringList{u"Evento eliminato con successo!"_s});
        QCOMPARE(rowsWithId(u"e_march"_s), 0);
        QTRY_COMPARE(titles(page), QStringList());
        // The lunch booking of 20 March is untouched by the entry's deletion, so the lunch card
        // stays.
        QVERIFY(page->timeline()->isLunchShown());
    }

    // A day from the class page: into a child's page, the entry, a meal, a nap and a bathroom visit in
    // "Diario di Bordo", a locker note added and removed; back on the class page the child is present.
    void aDayFromTheClassPage() {
        testsupport::ScreenHarness desk(*m_server, m_school->educator);
        // The class is built by hand and captured by value in the class route, so the class page
        // never needs a lookup of the class.
        SchoolClass sezione;
        sezione.id = m_school->classA;
        sezione.schoolId = m_school->schoolId;
        sezione.name = u"Sezione A"_s;
        sezione.color = QColor(0xFF4CAF50);
        RouteTable table{GoRoute{u"/home"_s, testsupport::ScreenHarness::plainPage()},
                         GoRoute{u"/educator/class/:className"_s,
                                 [&desk, sezione](const RouteState&) -> QWidget* {
                                     return new ClassDetailScreen(desk.context(), sezione);
                                 },
                                 {GoRoute{u"bulk"_s, testsupport::ScreenHarness::plainPage()}}},
                         GoRoute{u"/educator/child/:childId"_s, [&desk](const RouteState& s) -> QWidget* {
                                     return new ChildProfileScreen(desk.context(),
                                                                   s.pathParameter(u"childId"_s));
                                 }}};
        desk.open(table, u"/home"_s);
        desk.context().push(AppPaths::educatorClass(sezione.name));
        ClassDetailScreen* classPage = nullptr;
        QTRY_VERIFY((classPage = desk.page<ClassDetailScreen>()));
        // Waits for k_eva's card, which is the one the test opens.
        QTRY_VERIFY(named<PremiumCard>(classPage, u"Eva Neri"_s));
        // Lia came in this morning.
        QTRY_COMPARE(classPage->band()->countText(u"Presenti"_s), u"1"_s);
        // Emitting clicked directly opens the child the same way a tap on the card does.
        Q_EMIT named<PremiumCard>(classPage, u"Eva Neri"_s)->clicked();
        QTRY_COMPARE(desk.location(), AppPaths::educatorChild(u"k_eva"_s));
        ChildProfileScreen* page = desk.page<ChildProfileScreen>();
        QVERIFY(page);
        QTRY_VERIFY(page->timeline());
        QTRY_COMPARE(texts(page, u"emptyDiaryLabel"_s), QStringList{u"Nessun evento in questa data."_s});
        // The diary must have finished loading before the entries are recorded, so the new ones
        // are not overwritten by a later first load.
        const auto& diary = supabaseDailyEventsProvider(std::optional<QString>(u"k_eva"_s));
        QTRY_VERIFY(desk.container().read(diary).hasValue() && !desk.container().read(diary).isLoading());

        // Recording the presence asks for confirmation first.
        QTest::mouseClick(page->presenceButton(), Qt::LeftButton);
        QPushButton* confirm = nullptr;
        QTRY_VERIFY((confirm = shownButton(desk, u"confirmDialogConfirmButton"_s)));
        QCOMPARE(confirm->text(), u"Conferma Ingresso"_s);
        confirm->click();
        QTRY_VERIFY(desk.messages().contains(u"Ingresso registrato con successo!"_s));
        // The class page underneath counts her at once, not at the next periodic refresh.
        QTRY_COMPARE(classPage->band()->countText(u"Presenti"_s), u"2"_s);

        // Each record comes one clock minute after the previous one, so the entries get distinct
        // times and the list's newest-first order is bathroom, nap, meal.
        Clock::advance(60 * 1000);
        tapNeeds(page, u"mealNeedsCard"_s);
        MealSheet* meal = nullptr;
        QTRY_VERIFY((meal = desk.window()->findChild<MealSheet*>()));
        named<Chip>(meal, u"Primo: Tutto"_s)->click();
        QTest::mouseClick(meal->findChild<QPushButton*>(u"mealSaveButton"_s), Qt::LeftButton);
        QTRY_VERIFY(desk.messages().contains(u"Pasto registrato con successo."_s));
        // One meal today turns the counter into "x1".
        QTRY_COMPARE(badgeOf(page, u"mealNeedsCard"_s), u"x1"_s);

        Clock::advance(60 * 1000);
        tapNeeds(page, u"sleepNeedsCard"_s);
        SleepSheet* sleep = nullptr;
        QTRY_VERIFY((sleep = desk.window()->findChild<SleepSheet*>()));
        QTest::mouseClick(sleep->startButton(), Qt::LeftButton);
        answerTimePicker(desk, QTime(9, 30));
        // The new sleep entry is the newest, so its description is the first one listed.
        QTRY_COMPARE(texts(page, u"entryDescriptionLabel"_s).value(0), u"Iniziata alle 09:30"_s);
        QTRY_VERIFY(!desk.window()->findChild<SleepSheet*>());
        Clock::advance(60 * 1000);
        tapNeeds(page, u"sleepNeedsCard"_s);
        QTRY_VERIFY((sleep = desk.window()->findChild<SleepSheet*>()));
        QTest::mouseClick(sleep->endButton(), Qt::LeftButton);
        answerTimePicker(desk, QTime(10, 15));
        // Ending the nap rewrites the started entry: 10:15 − 09:30 gives "Durata: 45 min". There
        // is still only one nap title at the check below.
        QTRY_COMPARE(texts(page, u"entryDescriptionLabel"_s).value(0),
                     u"Dalle 09:30 alle 10:15 (Durata: 45 min)"_s);

        Clock::advance(60 * 1000);
        tapNeeds(page, u"bathroomNeedsCard"_s);
        BathroomSheet* bathroom = nullptr;
        QTRY_VERIFY((bathroom = desk.window()->findChild<BathroomSheet*>()));
        QTest::mouseClick(bathroom->findChild<QPushButton*>(u"bathroomSaveButton"_s), Qt::LeftButton);
        QTRY_COMPARE(titles(page), (QStringList{u"Bagno"_s, u"Ninna"_s, u"Pappa"_s}));
        QCOMPARE(texts(page, u"entryDescriptionLabel"_s),
                 (QStringList{u"Fatta (Quantità: Normale, Tipologia: Regolare)"_s,
                              u"Dalle 09:30 alle 10:15 (Durata: 45 min)"_s, u"Primo: Tutto"_s}));
        // Start and end made one entry, so the sleep counter shows "x1", not "x2".
        QCOMPARE(badgeOf(page, u"sleepNeedsCard"_s), u"x1"_s);
        QCOMPARE(badgeOf(page, u"bathroomNeedsCard"_s), u"x1"_s);

        // The locker note is checked both on screen and in the locker_notes table on the server.
        auto* locker = page->findChild<ChildLockerSection*>();
        QVERIFY(locker);
        QTest::mouseClick(locker->addButton(), Qt::LeftButton);
        LockerNoteSheet* sheet = nullptr;
        QTRY_VERIFY((sheet = desk.window()->findChild<LockerNoteSheet*>()));
        sheet->textEdit()->setPlainText(u"Mancano i pannolini"_s);
        QTest::mouseClick(sheet->addButton(), Qt::LeftButton);
        QTRY_VERIFY(desk.messages().contains(u"Nota aggiunta all'armadietto!"_s));
        LockerNoteCard* note = nullptr;
        QTRY_VERIFY((note = locker->findChild<LockerNoteCard*>()) && note->isVisible());
        QCOMPARE(m_server->rows(u"locker_notes"_s, u"child_id=eq.k_eva"_s).size(), 1);
        QTest::mouseClick(note->deleteButton(), Qt::LeftButton);
        QTRY_COMPARE(m_server->rows(u"locker_notes"_s, u"child_id=eq.k_eva"_s).size(), 0);
        QTRY_VERIFY(texts(locker, u"lockerNoteTextLabel"_s).isEmpty());

        // Popping the child page must reveal the same class page object, with the count recorded
        // on the child page still at two.
        desk.context().pop();
        QTRY_COMPARE(desk.page<ClassDetailScreen>(), classPage);
        QTRY_COMPARE(classPage->band()->countText(u"Presenti"_s), u"2"_s);
    }

    // QString() is null and u""_s is empty but not null. So the "empty relation" row still passes
    // a relation, while the two "no relation" rows pass std::nullopt.
    void familyIcons_data() {
        QTest::addColumn<QString>("relation");
        QTest::addColumn<bool>("hasRelation");
        QTest::addColumn<QString>("firstName");
        QTest::addColumn<uint>("icon");
        const auto row = [](const char* name, const QString& relation, const QString& first, char32_t icon) {
            QTest::newRow(name) << relation << !relation.isNull() << first << uint(icon);
        };
        row("grandparent", u"Nonno/a"_s, u"Luigi"_s, MaterialIcons::elderly);
        row("uncle or aunt", u"Zio/a"_s, u"Paola"_s, MaterialIcons::face);
        row("friend", u"Amico/a"_s, u"Luca"_s, MaterialIcons::group);
        row("no relation, a woman's name", QString(), u"Marta"_s, MaterialIcons::woman);
        row("no relation, a man's name", QString(), u"Marco"_s, MaterialIcons::man);
        row("empty relation, name with blanks", u""_s, u"  ANDREA "_s, MaterialIcons::woman);
        row("mother", u"Mamma"_s, u"Luca"_s, MaterialIcons::woman);
        row("madre", u"La madre"_s, u"Luca"_s, MaterialIcons::woman);
        row("father with accent", u"Papà"_s, u"Maria"_s, MaterialIcons::man);
        row("padre", u"PADRE"_s, u"Maria"_s, MaterialIcons::man);
        row("papa without accent", u"papa"_s, u"Maria"_s, MaterialIcons::man);
        row("first keyword in order wins", u"Amica della nonna"_s, u"Eva"_s, MaterialIcons::elderly);
        row("other relation falls back to the name", u"Baby-sitter"_s, u"Giulia"_s, MaterialIcons::woman);
    }
    // relativeIcon is checked for every row; parentIcon, which takes only a name, is compared only
    // on rows without a relation, where both must agree.
    void familyIcons() {
        QFETCH(QString, relation);
        QFETCH(bool, hasRelation);
        QFETCH(QString, firstName);
        QFETCH(uint, icon);
        const std::optional<QString> given = hasRelation ? std::optional(relation) : std::nullopt;
        QCOMPARE(uint(family::relativeIcon(given, firstName)), icon);
        if (!hasRelation) QCOMPARE(uint(family::parentIcon(firstName)), icon);
    }

    // The parent, the second parent and the child's own delegates, each with a phone button that calls or
    // says why it cannot.
    void familyAndPhones() {
        // Recording mode captures the URLs that would be opened instead of opening them.
        SystemOpener::setRecording(true);
        testsupport::ScreenHarness desk(*m_server, m_school->educator);
        ChildProfileScreen* page = openLoaded(desk, u"k_lia"_s);
        QVERIFY(page);
        ChildFamilySection* family = page->family();
        // Listed in order: parent, second parent (taken from the child row's own fields), then the
        // child's delegates. The school's own parent account is in guardian_ids but is not listed.
        QTRY_COMPARE(texts(family, u"personNameLabel"_s),
                     (QStringList{u"Maria Neri"_s, u"Paolo Neri"_s, u"Luigi Neri"_s, u"Marta Bianchi"_s}));
        QCOMPARE(texts(family, u"personSubtitleLabel"_s),
                 (QStringList{u"maria@girasoli.it"_s, u"Secondo Genitore"_s,
                              u"Nonno/a • Tel: 3470001122\nDoc: CI123456"_s, u" • Tel: \nDoc: AB987"_s}));
        // Three guardian ids give two delegate cards, because only accounts with the delegate role
        // are listed.
        QCOMPARE(family->findChildren<QWidget*>(u"delegateCard"_s).size(), 2);
        QVERIFY(hasLabel(family, u"Delegati al ritiro"_s));
        QStringList icons;
        // Icons are compared as hex strings, so a mismatch prints readable code points.
        for (auto* mark : family->findChildren<TintedIconCircle*>(u"personIcon"_s))
            icons.append(QString::number(uint(mark->icon()), 16));
        QCOMPARE(icons, (QStringList{QString::number(uint(MaterialIcons::woman), 16),
                                     QString::number(uint(MaterialIcons::man), 16),
                                     QString::number(uint(MaterialIcons::elderly), 16),
                                     QString::number(uint(MaterialIcons::woman), 16)}));

        // A parent with a phone number is dialled through a tel: URL, and no message is shown.
        named<QToolButton>(family, u"Chiama Maria Neri"_s)->click();
        QCOMPARE(SystemOpener::openedUrls(), QList<QUrl>{QUrl(u"tel:3331234567"_s)});
        QCOMPARE(desk.messages(), QStringList());
        // The second parent comes from the child row, has no phone, and only gets a message.
        named<QToolButton>(family, u"Chiama Paolo Neri"_s)->click();
        QCOMPARE(desk.messages(), QStringList{u"Nessun numero di telefono registrato"_s});
        // From here on the opener reports failure, so the delegate's call ends in the "cannot
        // start" message, and the opened count stays at one.
        SystemOpener::setRecordedResult(false, false);
        named<QToolButton>(family, u"Chiama Luigi Neri"_s)->click();
        QCOMPARE(desk.messages(), (QStringList{u"Nessun numero di telefono registrato"_s,
                                               u"Impossibile avviare la chiamata"_s}));
        QCOMPARE(SystemOpener::openedUrls().size(), 1);
    }

    // A parent without an account still leaves the page usable.
    void parentMissing() {
        testsupport::ScreenHarness desk(*m_server, m_school->educator);
        ChildProfileScreen* page = openLoaded(desk, u"k_ada"_s);
        QVERIFY(page);
        // k_ada's parent id matches no profile, so the card says the parent is not registered
        // instead of showing a name.
        QTRY_COMPARE(texts(page->family(), u"parentMissingLabel"_s),
                     QStringList{u"Genitore non registrato"_s});
        // The loading spinner must be gone once the missing parent is shown.
        QVERIFY(!page->family()->findChild<QWidget*>(u"parentProgress"_s));
        QCOMPARE(texts(page->family(), u"personNameLabel"_s), QStringList());
        QVERIFY(!hasLabel(page->family(), u"Delegati al ritiro"_s));
        QVERIFY(page->timeline()->isVisible());
    }

    // A parents list that never arrived is not a parent without an account: the card says what failed,
    // and the parent appears once the list loads.
    void parentsListFailing() {
        // The flag is shared with the front's copy of the lambda, so changing it later changes
        // what the front refuses.
        auto refuse = std::make_shared<bool>(true);
        testsupport::RefusingFront front(*m_server, [refuse](const server::HttpExchange& e) {
            // Only the parents list (a profiles read filtered by role) is refused; the child, the
            // diary and the other reads still pass.
            return *refuse && e.method == "GET" && e.path.endsWith(u"/profiles"_s) &&
                   e.rawQuery.contains("role=in.");
        });
        testsupport::ScreenHarness desk(front.client(m_school->educator));
        ChildProfileScreen* page = openLoaded(desk, u"k_lia"_s);
        QVERIFY(page);
        QTRY_COMPARE(texts(page->family(), u"parentErrorLabel"_s).size(), 1);
        QVERIFY(
            texts(page->family(), u"parentErrorLabel"_s).first().startsWith(u"Genitore non disponibile: "_s));
        // A failed list must not be shown as a parent without an account.
        QVERIFY(texts(page->family(), u"parentMissingLabel"_s).isEmpty());
        QVERIFY(!page->family()->findChild<QWidget*>(u"parentProgress"_s));

        *refuse = false;
        // With the refusal lifted, invalidating the provider makes it read again, and the same
        // card then shows the parent.
        desk.container().invalidate(supabaseParentsProvider);
        QTRY_COMPARE(texts(page->family(), u"personNameLabel"_s).value(0), u"Maria Neri"_s);
        QVERIFY(texts(page->family(), u"parentErrorLabel"_s).isEmpty());
    }

    void unknownChild() {
        testsupport::ScreenHarness desk(*m_server, m_school->educator);
        // No seeded child has this id, so the page can only end in the not-found state.
        ChildProfileScreen* page = openChild(desk, u"k_nobody"_s);
        QVERIFY(page);
        EmptyState* empty = nullptr;
        QTRY_VERIFY((empty = page->findChild<EmptyState*>(u"childNotFound"_s)) && empty->isVisible());
        QCOMPARE(empty->title(), u"Bambino non trovato"_s);
        QVERIFY(!page->timeline());
        // The school's children are loaded, none of them is this one: the header stays a bare bar.
        QCOMPARE(page->header()->title(), QString());
        QCOMPARE(page->header()->height(), ChildProfileHeader::barHeight);
    }

    // Opened with the tour request before anybody is signed in, the tour waits for the whole page, then runs
    // its steps once; closing the page ends it.
    void tourRunsOnceOnTheWholePage() {
        // TutorialSession's speech engine is replaced with one that records what it is asked to
        // say, and the test reads it back below.
        auto speech = std::make_shared<RecordingSpeechEngine>();
        TutorialSession::setSpeechEngine(speech);
        // The harness starts without a signed-in user, so the page cannot load and the tour has to
        // wait.
        testsupport::ScreenHarness desk(*m_server);
        QPointer<ChildProfileScreen> page = openChild(desk, u"k_lia"_s, true);
        QVERIFY(page);
        // Nothing may start while no one is signed in.
        testsupport::letNothingHappen();
        QVERIFY(!testsupport::tourOverlay(page));
        desk.signIn(m_school->educator);

        const QStringList cards{u"⚡ Azioni Rapide"_s, u"🎨 Foto e Attività"_s, u"📅 Diario di Bordo"_s,
                                u"🎒 Armadietto"_s};
        // Each step must be shown and focused before its sentence is spoken, one sentence per
        // step. The last step is left open so the test can close the page mid-tour.
        for (int step = 0; step < cards.size(); ++step) {
            TourOverlay* overlay = nullptr;
            QTRY_VERIFY(page && (overlay = testsupport::tourOverlay(page)) && overlay->isFocused() &&
                        overlay->currentIndex() == step);
            QCOMPARE(qobject_cast<TourStepCard*>(overlay->card())->title(), cards.at(step));
            QTRY_COMPARE(speech->spoken().size(), step + 1);
            if (step < cards.size() - 1)
                QTest::mouseClick(overlay->findChild<QPushButton*>(u"tourNextButton"_s), Qt::LeftButton);
        }
        QVERIFY(speech->spoken().first().startsWith(u"Ecco il profilo individuale!"_s));
        QVERIFY(speech->spoken().last().startsWith(u"E per finire l'Armadietto."_s));
        // Captured so that after the reload the same session object must still be running, rather
        // than a new one.
        TutorialSession* session = testsupport::tourSession(page);
        // A reload of the page's lists starts nothing new.
        desk.container().invalidate(supabaseDailyEventsProvider(std::optional<QString>(u"k_lia"_s)));
        testsupport::settle(*m_server);
        QCOMPARE(testsupport::tourSession(page), session);
        QCOMPARE(page->window()->findChildren<TourOverlay*>().size(), 1);

        // The QPointer turns null once the popped page is deleted.
        desk.context().pop();
        QTRY_VERIFY(!page);
        QTRY_COMPARE(speech->calls.last(), u"stop"_s);
        // The tour was closed on its last step without confirming it, so the completion sentence
        // is never spoken.
        QVERIFY(!speech->spoken().contains(TutorialSession::completionSentence));
    }

    // Names, notes and diary texts are what people typed: markup in them shows as typed, never as bold
    // text or a heading.
    void typedMarkupShowsAsTyped() {
        const QString school = m_school->schoolId;
        // The child's first name, notes and a diary entry all carry markup, and each is expected
        // in at least one visible label.
        QJsonObject tag = childRow(u"k_tag"_s, school, m_maria.id, m_school->classA, u"<b>x</b>"_s, u"Tag"_s);
        tag.insert(u"allergies_and_notes"_s, u"<i>latte</i>"_s);
        m_server->seed(u"children"_s, QJsonArray{tag});
        m_server->seed(
            u"daily_events"_s,
            QJsonArray{diaryRow(u"e_tag"_s, school, u"k_tag"_s, QDateTime(m_today, QTime(9, 0)),
                                u"activity"_s, u"<b>x</b>"_s,
                                {.description = u"<h1>y</h1>"_s, .author = m_school->educator.id})});
        testsupport::ScreenHarness desk(*m_server, m_school->educator);
        ChildProfileScreen* page = openLoaded(desk, u"k_tag"_s);
        QVERIFY(page);
        // QLabel's default format can render such text as rich text, so every visible label that
        // contains the typed text must be set to plain text.
        for (const QString& typed : {u"<b>x</b>"_s, u"<i>latte</i>"_s, u"<h1>y</h1>"_s}) {
            int shown = 0;
            for (const QLabel* label : page->findChildren<QLabel*>()) {
                if (!label->isVisibleTo(page) || !label->text().contains(typed)) continue;
                ++shown;
                QVERIFY2(label->textFormat() == Qt::PlainText, qPrintable(label->objectName()));
            }
            QVERIFY2(shown > 0, qPrintable(typed));
        }
    }
};

PIMBROOK_TEST_CLASS(ChildProfileTest)
#include "test_child_profile.moc"
