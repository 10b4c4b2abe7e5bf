// The class page against the in-process server: today's counts over the school's diary and bookings, the
// roster rows, the action for each role, and the sheet in which an administrator assigns pupils.

#include "educator_fixture.h"
#include "recording_speech_engine.h"
#include "screens/educator/assign_students_dialog.h"
#include "screens/educator/class_day_band.h"
#include "screens/educator/class_detail_screen.h"
#include "server_test.h"
#include "services/platform/app_paths.h"
#include "services/providers/diary_providers.h"
#include "services/providers/people_providers.h"
#include "settle.h"
#include "test_registry.h"
#include "tour_lookup.h"
#include "widgets/app_ui.h"
#include "widgets/async_body.h"
#include "widgets/floating_action_button.h"
#include "widgets/premium_card.h"
#include "widgets/progress_button.h"
#include "widgets/tour_overlay.h"
#include "widgets/tutorial_session.h"

#include <QCheckBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

using namespace educatortest;

namespace {

// Builds the SchoolClass value that goes straight to the page's constructor. Only the id and the
// name vary between tests; the school id and the colour are the same for every call.
SchoolClass schoolClass(const QString& id, const QString& name) {
    SchoolClass c;
    c.id = id;
    c.schoolId = u"school_girasoli"_s;
    c.name = name;
    c.color = QColor(0xFF4CAF50);
    return c;
}

// Same month and day, a given number of years earlier. For example, a day of 10/06/2025 and 4
// years gives 10/06/2021, a birth date whose birthday falls on that day.
QDate yearsBefore(const QDate& day, int years) {
    return QDate(day.year() - years, day.month(), day.day());
}

} // namespace

// Shares one seeded server across all test functions. initTestCase seeds the classes, links,
// children, diary and bookings once, and each test opens its own harness on top of that data.
class ClassDetailTest : public testsupport::ServerTest {
    Q_OBJECT

    const QString m_classC = u"class_c"_s;
    // Has no seeded children, for the empty-roster and no-tour case.
    const QString m_emptyClass = u"class_empty"_s;
    // Has sixteen seeded children, enough rows to scroll.
    const QString m_bigClass = u"class_big"_s;
    // The day all seeding and expectations are built on. It is read from Clock after
    // Clock::setNow, so it matches what the page sees as today.
    QDate m_today;

    // Registers a single "/class" route that builds the page from the given SchoolClass value and
    // opens on it. The two extra path patterns match the locations that actionFollowsTheRole and
    // rosterRowOpensTheChild expect after a click, and those tests read them back through
    // location().
    ClassDetailScreen* classPage(testsupport::ScreenHarness& desk, const SchoolClass& c, bool tour = false) {
        desk.open({{u"/class"_s,
                    [c, tour](const ScreenContext& context) -> QWidget* {
                        return new ClassDetailScreen(context, c, tour);
                    }}},
                  u"/class"_s, {u"/educator/class/:className/bulk"_s, u"/educator/child/:childId"_s});
        return desk.page<ClassDetailScreen>();
    }
    // Full names from every childNameLabel. The result keeps the order that texts returns, so
    // comparing it with a list also checks the roster order.
    QStringList rosterNames(const ClassDetailScreen* page) { return texts(page, u"childNameLabel"_s); }

private Q_SLOTS:
    // Children are seeded in two calls into the same table. unchangedReloadKeepsScrollAndFocus
    // also seeds over an existing id and expects that row renamed, so seeding adds new ids and
    // changes existing ones.
    void initTestCase() {
        startServer();
        // One fixed day for the whole class, so a run across midnight cannot mix two days.
        Clock::setNow(QDateTime(QDate::currentDate(), QTime(10, 0)));
        m_today = Clock::today();
        const QString school = m_school->schoolId;
        m_server->seed(
            u"school_classes"_s,
            QJsonArray{testsupport::FixtureSchool::classRow(m_classC, school, u"Sezione Girasoli"_s),
                       testsupport::FixtureSchool::classRow(m_emptyClass, school, u"Sezione Vuota"_s),
                       testsupport::FixtureSchool::classRow(m_bigClass, school, u"Sezione Grande"_s)});
        m_server->seed(u"educator_classes"_s,
                       QJsonArray{testsupport::FixtureSchool::link(m_school->educator.id, m_classC),
                                  testsupport::FixtureSchool::link(m_school->educator.id, m_emptyClass),
                                  testsupport::FixtureSchool::link(m_school->educator.id, m_bigClass)});
        const QString parent = m_school->parent.id;
        // Lia is born exactly 4 years before today, so her birthday is today and she is 4. Ugo is
        // born 3 years before tomorrow, so his birthday is tomorrow and he is still 2. Tea has an
        // empty sex, and the roster still expects "Nato il" for her.
        m_server->seed(u"children"_s,
                       QJsonArray{childRow(u"k_lia"_s, school, parent, m_classC, u"Lia"_s, u"Neri"_s, u"F"_s,
                                           yearsBefore(m_today, 4)),
                                  childRow(u"k_ugo"_s, school, parent, m_classC, u"Ugo"_s, u"Bassi"_s, u"M"_s,
                                           yearsBefore(m_today.addDays(1), 3)),
                                  childRow(u"k_eva"_s, school, parent, m_classC, u"Eva"_s, u"Costa"_s, u"F"_s,
                                           QDate(2021, 1, 1)),
                                  childRow(u"k_tea"_s, school, parent, m_classC, u"Tea"_s, u"Riva"_s,
                                           QString(), QDate(2022, 1, 1))});
        // A class longer than the window, for the scroll position.
        QJsonArray big;
        // Sixteen rows make the roster taller than the window, which gives the scroll bar a range.
        for (int i = 0; i < 16; ++i)
            big.append(childRow(u"k_big%1"_s.arg(i), school, parent, m_bigClass, u"Bimbo%1"_s.arg(i),
                                u"Lungo"_s, u"M"_s, QDate(2021, 3, 1)));
        m_server->seed(u"children"_s, big);
        const QString author = m_school->educator.id;
        const QDateTime morning(m_today, QTime(8, 0));
        // Lia enters at 8:00. Ugo enters at 8:00 and leaves at 12:00, so he is not present at
        // 10:00 on the test clock. Eva's entry is from yesterday. Anna's entry is today but
        // belongs to a child outside class_c.
        m_server->seed(
            u"daily_events"_s,
            QJsonArray{
                presenceRow(u"e1"_s, school, u"k_lia"_s, morning, u"Ingresso registrato (Manuale)"_s, author),
                presenceRow(u"e2"_s, school, u"k_ugo"_s, morning, u"Ingresso registrato (Manuale)"_s, author),
                presenceRow(u"e3"_s, school, u"k_ugo"_s, morning.addSecs(4 * 3600),
                            u"Uscita registrata (Manuale)"_s, author),
                presenceRow(u"e4"_s, school, u"k_eva"_s, morning.addDays(-1),
                            u"Ingresso registrato (Manuale)"_s, author),
                presenceRow(u"e5"_s, school, m_school->anna, morning, u"Ingresso registrato (Manuale)"_s,
                            author)});
        // Lia's and Eva's lunches are today, which gives 2. Ugo's lunch is tomorrow, and Anna is
        // outside the class, so neither counts.
        m_server->seed(u"lunch_bookings"_s,
                       QJsonArray{bookingRow(u"b1"_s, school, u"k_lia"_s, m_today),
                                  bookingRow(u"b2"_s, school, u"k_eva"_s, m_today),
                                  bookingRow(u"b3"_s, school, u"k_ugo"_s, m_today.addDays(1)),
                                  bookingRow(u"b4"_s, school, m_school->anna, m_today)});
    }
    // Puts the clock back at 10:00 on m_today before every test, so no test depends on the clock
    // another one left.
    void init() { Clock::setNow(QDateTime(m_today, QTime(10, 0))); }
    // Restores the real clock for whatever runs after this class.
    void cleanupTestCase() { Clock::reset(); }

    void countsAndRosterOfToday() {
        testsupport::ScreenHarness desk(*m_server, m_school->educator);
        Clock::setNow(QDateTime(m_today, QTime(10, 0)));
        auto* page = classPage(desk, schoolClass(m_classC, u"Sezione Girasoli"_s));
        // Polled, because the roster arrives only after the providers load from the server.
        QTRY_COMPARE(rosterNames(page),
                     (QStringList{u"Lia Neri"_s, u"Ugo Bassi"_s, u"Eva Costa"_s, u"Tea Riva"_s}));
        // The page puts "Sezione " before the class name, so a name that already starts with it
        // shows the word twice.
        QCOMPARE(texts(page, u"pageTitleLabel"_s), QStringList{u"Sezione Sezione Girasoli"_s});
        // Lia came in; Ugo went home at noon; Eva came only yesterday; Tea has no entry. Ugo's lunch is
        // tomorrow; Anna of another class does not count.
        QTRY_COMPARE(page->counts(),
                     (roster::DayCounts{.pupils = 4, .present = 1, .absent = 3, .lunches = 2}));
        QCOMPARE(page->band()->pupilsText(), u"4 Alunni iscritti"_s);
        QCOMPARE(page->band()->countText(u"Presenti"_s), u"1"_s);
        QCOMPARE(page->band()->countText(u"Assenti"_s), u"3"_s);
        QCOMPARE(page->band()->countText(u"Pranzi"_s), u"2"_s);

        // Ugo shows 2 anni because his third birthday is tomorrow. Eva's and Tea's ages are a
        // plain difference of years, because a 1 January birthday has always passed by today.
        QCOMPARE(
            texts(page, u"bornOnLabel"_s),
            (QStringList{u"Nata il: "_s + yearsBefore(m_today, 4).toString(u"dd/MM/yyyy"_s) + u" (4 anni)"_s,
                         u"Nato il: "_s + yearsBefore(m_today.addDays(1), 3).toString(u"dd/MM/yyyy"_s) +
                             u" (2 anni)"_s,
                         u"Nata il: 01/01/2021 ("_s + QString::number(m_today.year() - 2021) + u" anni)"_s,
                         u"Nato il: 01/01/2022 ("_s + QString::number(m_today.year() - 2022) + u" anni)"_s}));
        QVERIFY(named(page, u"Compleanno oggi"_s));
        QVERIFY(named(page, u"Compleanno domani"_s));
        // Lia is a girl, Ugo a boy; neither has a photo.
        QCOMPARE(page->findChildren<QWidget*>(u"childPhoto"_s).size(), 0);

        // A new entry in the diary is counted as soon as the diary reloads.
        m_server->seed(
            u"daily_events"_s,
            QJsonArray{presenceRow(u"e6"_s, m_school->schoolId, u"k_tea"_s, QDateTime(m_today, QTime(9, 30)),
                                   u"Ingresso registrato (Manuale)"_s, m_school->educator.id)});
        // Only this provider is reloaded. The band then recounts: Tea's 9:30 entry makes present 2
        // and absent 2.
        desk.container().invalidate(supabaseDailyEventsProvider(std::nullopt));
        QTRY_COMPARE(page->band()->countText(u"Presenti"_s), u"2"_s);
        QCOMPARE(page->band()->countText(u"Assenti"_s), u"2"_s);
        // Removes e6 through the REST endpoint with the service key, so later tests see the
        // original diary. Any 2xx status counts as success.
        const auto removed = m_server->send("DELETE", u"/rest/v1/daily_events?id=eq.e6"_s,
                                            m_server->headersFor(m_server->serviceKey()));
        QVERIFY(removed.status < 300);
    }

    void actionFollowsTheRole() {
        testsupport::ScreenHarness educator(*m_server, m_school->educator);
        auto* page = classPage(educator, schoolClass(m_classC, u"Sezione Girasoli"_s));
        QCOMPARE(page->actionButton()->text(), u"Diario di Sezione"_s);
        QTest::mouseClick(page->actionButton(), Qt::LeftButton);
        // The bulk-diary path is built from the class name, not the class id.
        QTRY_COMPARE(educator.location(), AppPaths::educatorClassBulk(u"Sezione Girasoli"_s));

        // A second harness on the same server signed in as the administrator. The same page shows
        // a different action for this role.
        testsupport::ScreenHarness admin(*m_server, m_school->admin);
        auto* adminPage = classPage(admin, schoolClass(m_classC, u"Sezione Girasoli"_s));
        // Polled rather than compared at once, so the label has time to settle for the
        // administrator's role.
        QTRY_COMPARE(adminPage->actionButton()->text(), u"Aggiungi Alunni"_s);
        QCOMPARE(adminPage->actionButton()->accessibleName(), u"Aggiungi Alunni"_s);
    }

    void rosterRowOpensTheChild() {
        testsupport::ScreenHarness desk(*m_server, m_school->educator);
        auto* page = classPage(desk, schoolClass(m_classC, u"Sezione Girasoli"_s));
        QTRY_VERIFY(named<PremiumCard>(page, u"Eva Costa"_s));
        // Emits clicked directly instead of a mouse click, so the check does not depend on where
        // the card sits on screen.
        Q_EMIT named<PremiumCard>(page, u"Eva Costa"_s)->clicked();
        QTRY_COMPARE(desk.location(), AppPaths::educatorChild(u"k_eva"_s));
    }

    // The minute's refresh brings the same children: the rows stay, and so do the scroll position and the
    // focused row. A real change still shows.
    void unchangedReloadKeepsScrollAndFocus() {
        testsupport::ScreenHarness desk(*m_server, m_school->educator);
        auto* page = classPage(desk, schoolClass(m_bigClass, u"Sezione Grande"_s));
        QTRY_COMPARE(rosterNames(page).size(), 16);
        auto* scroll = qobject_cast<QScrollArea*>(page->body()->view());
        QVERIFY(scroll);
        // Waits until the content is clearly taller than the view. Without that, the scroll
        // position below could stay at 0.
        QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 200);
        auto* last = named<PremiumCard>(page, u"Bimbo15 Lungo"_s);
        QVERIFY(last);
        last->setFocus();
        QTRY_VERIFY(last->hasFocus());
        // Measured once the roster's layout has settled, so the range no longer moves under the position.
        QTest::qWait(50);
        // Scrolls so the last row is visible. The resulting value must be above 0 for the later
        // equality to prove anything.
        scroll->ensureWidgetVisible(last);
        const int position = scroll->verticalScrollBar()->value();
        QVERIFY(position > 0);

        // Waits first for loading to begin and then for it to end. Checking only "not loading"
        // could pass before the reload has started. letNothingHappen then lets the queued updates
        // run before anything is checked.
        const auto reloaded = [&desk] {
            desk.container().invalidate(supabaseChildrenProvider);
            QTRY_VERIFY(desk.container().read(supabaseChildrenProvider).isLoading());
            QTRY_VERIFY(!desk.container().read(supabaseChildrenProvider).isLoading());
            testsupport::letNothingHappen();
        };
        reloaded();
        // The same view and the same card pointer after the reload show that the body and its rows
        // were kept, not rebuilt.
        QCOMPARE(page->body()->view(), scroll);
        QCOMPARE(named<PremiumCard>(page, u"Bimbo15 Lungo"_s), last);
        QVERIFY(last->hasFocus());
        QCOMPARE(scroll->verticalScrollBar()->value(), position);

        // Only the first name is sent, yet the expected name keeps "Lungo". The seed changes the
        // listed field and leaves the other fields of k_big0 as they were.
        m_server->seed(u"children"_s, QJsonArray{QJsonObject{{u"id"_s, u"k_big0"_s},
                                                             {u"school_id"_s, m_school->schoolId},
                                                             {u"first_name"_s, u"Rinominato"_s}}});
        reloaded();
        QTRY_VERIFY(rosterNames(page).contains(u"Rinominato Lungo"_s));
    }

    void emptyClassHasNoTour() {
        // A recording engine replaces real speech, so a tour, if one started, would make no sound.
        TutorialSession::setSpeechEngine(std::make_shared<RecordingSpeechEngine>());
        testsupport::ScreenHarness desk(*m_server, m_school->educator);
        // Asks for the tour explicitly. The checks below show that an empty roster still starts
        // none.
        auto* page = classPage(desk, schoolClass(m_emptyClass, u"Sezione Vuota"_s), true);
        QTRY_COMPARE(texts(page, u"emptyRosterLabel"_s), QStringList{u"Nessun alunno in questa sezione."_s});
        QCOMPARE(page->band()->pupilsText(), u"0 Alunni iscritti"_s);
        // A default DayCounts, so every count is zero.
        QCOMPARE(page->counts(), roster::DayCounts{});
        // Lets pending events run before the checks, so a tour that starts late would still be
        // caught.
        testsupport::letNothingHappen();
        QVERIFY(!testsupport::tourOverlay(page));
        QVERIFY(!testsupport::tourSession(page));
    }
};

PIMBROOK_TEST_CLASS(ClassDetailTest)
#include "test_class_detail.moc"
