// The feedback view against the in-process server: the summary (average, half star, count) over the
// school's ratings, each rating's card, the empty view, and "Valuta App" opening the store page.

#include "admin_fixture.h"
#include "screen_lookup.h"
#include "screens/admin/admin_feedbacks_screen.h"
#include "services/providers/app_environment.h"
#include "test_registry.h"
#include "widgets/async_body.h"
#include "widgets/premium_card.h"
#include "widgets/system_opener.h"
#include "widgets/tinted_icon_circle.h"
#include "widgets/universal_icon.h"

#include <QLabel>
#include <QPushButton>
#include <QUuid>

using namespace admintest;

using testsupport::texts;

namespace {

// Both store-page keys get this one URL in open(), so whichever platform key the screen reads, the
// URL it opens equals the one expected in rateAppOpensTheStore.
const QString store = u"https://negozio.example/pimbrook"_s;

// "F", "H" or "-" per star of the first star row under `root`.
QString stars(const QWidget* root) {
    // findChild searches recursively and takes the first match, so pass the card whose stars you
    // want; with no row the result is an empty string, which fails any comparison with a star
    // pattern.
    const QWidget* row = root->findChild<QWidget*>(u"starRow"_s);
    if (!row) return {};
    QString drawn;
    for (const UniversalIcon* star : row->findChildren<UniversalIcon*>()) {
        const QString kind = star->objectName();
        // Any other object name counts as "-", so a rating of 4 reads "FFFF-" and a rating of 2
        // reads "FF---".
        drawn += kind == u"fullStar"_s ? u'F' : (kind == u"halfStar"_s ? u'H' : u'-');
    }
    return drawn;
}

} // namespace

// Each slot seeds the server's school_feedbacks table, opens the screen as the school's admin
// through a ScreenHarness, and checks widgets by object name; m_server, m_school and schoolId()
// come from AdminScreenTest.
class AdminFeedbacksTest : public AdminScreenTest {
    Q_OBJECT

    // Ratings given an hour apart, the first the newest.
    void seedRatings(const QList<int>& ratings) {
        QJsonArray rows;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // Row i is stamped i+1 hours ago, so for {5, 4} "Genitore 1" is one hour old and "Genitore
        // 2" two hours old; seed order is therefore newest-first order.
        for (qsizetype i = 0; i < ratings.size(); ++i)
            rows.append(QJsonObject{{u"id"_s, QUuid::createUuid().toString(QUuid::WithoutBraces)},
                                    {u"school_id"_s, schoolId()},
                                    {u"user_id"_s, m_school->parent.id},
                                    {u"user_name"_s, u"Genitore %1"_s.arg(i + 1)},
                                    {u"user_role"_s, u"GENITORE"_s},
                                    {u"rating"_s, ratings.at(i)},
                                    {u"created_at"_s, now.addSecs(-3600 * (i + 1)).toString(Qt::ISODate)}});
        // An empty list sends nothing to the server, so the table stays as init() left it.
        if (!rows.isEmpty()) m_server->seed(u"school_feedbacks"_s, rows);
    }

    AdminFeedbacksScreen* open(testsupport::ScreenHarness& desk) {
        // The store URLs go into the environment state before the screen is shown, so they are
        // already set when the screen and its button are built.
        desk.container().setState(
            appEnvironmentProvider,
            QHash<QString, QString>{{u"ANDROID_STORE_PAGE_URL"_s, store}, {u"IOS_STORE_PAGE_URL"_s, store}});
        auto* page = desk.show<AdminFeedbacksScreen>();
        // QTRY_VERIFY returns from the enclosing function on failure, which a function returning a
        // pointer cannot do; the void lambda keeps that early return inside it.
        [&] { QTRY_VERIFY(page->body()->state() != AsyncBody::State::loading); }();
        return page;
    }

private Q_SLOTS:
    // The server is started once for the whole class, so rows would carry over between slots if
    // init() did not clear them.
    void initTestCase() { startServer(); }
    void init() {
        // Deletes every feedback row that has an id, using the service key as both apikey and
        // bearer token, so each slot starts from an empty table; noRatings relies on this.
        m_server->send("DELETE", u"/rest/v1/school_feedbacks?id=not.is.null"_s,
                       {{"apikey", m_server->serviceKey().toLatin1()},
                        {"authorization", "Bearer " + m_server->serviceKey().toLatin1()}});
    }
    void cleanup() {
        // SystemOpener keeps static state, so recording, the recorded result and the URL list are
        // reset to keep one data row from leaking into the next test.
        SystemOpener::setRecording(false);
        SystemOpener::setRecordedResult(true, true);
        SystemOpener::clearOpenedUrls();
    }

    void summaryOfTheRatings_data() {
        QTest::addColumn<QList<int>>("ratings");
        QTest::addColumn<QString>("average");
        QTest::addColumn<QString>("stars");
        QTest::addColumn<QString>("count");
        // The average shows one decimal: 9/4 = 2.25 shows "2.3" with two full stars and no half,
        // while 4.5 and 19/4 = 4.75 both show four full stars and a half.
        QTest::newRow("5 and 4") << QList<int>{5, 4} << u"4.5"_s << u"FFFFH"_s << u"2 valutazioni totali"_s;
        QTest::newRow("2, 2, 2, 3") << QList<int>{2, 2, 2, 3} << u"2.3"_s << u"FF---"_s
                                    << u"4 valutazioni totali"_s;
        QTest::newRow("4, 5, 5, 5") << QList<int>{4, 5, 5, 5} << u"4.8"_s << u"FFFFH"_s
                                    << u"4 valutazioni totali"_s;
        QTest::newRow("all fives") << QList<int>{5, 5} << u"5.0"_s << u"FFFFF"_s << u"2 valutazioni totali"_s;
    }
    void summaryOfTheRatings() {
        QFETCH(QList<int>, ratings);
        QFETCH(QString, average);
        QFETCH(QString, stars);
        QFETCH(QString, count);
        seedRatings(ratings);
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = open(desk);
        QCOMPARE(page->body()->state(), AsyncBody::State::data);
        QCOMPARE(texts(page, u"averageLabel"_s), QStringList{average});
        // The QFETCH variable named stars hides the helper here, so the helper is called through
        // the global scope.
        QCOMPARE(::stars(page->findChild<PremiumCard*>(u"feedbackSummaryCard"_s)), stars);
        QCOMPARE(texts(page, u"ratingCountLabel"_s), QStringList{count});
        // One card per rating, newest first.
        QStringList authors;
        // Because seedRatings makes earlier entries newer, newest-first display means the authors
        // appear as Genitore 1, 2, … in seed order.
        for (int i = 0; i < ratings.size(); ++i)
            authors.append(u"Genitore %1"_s.arg(i + 1));
        // Retried until the cards match or the timeout expires, since the rating cards may be
        // filled in after the body leaves its loading state.
        QTRY_COMPARE(texts(page, u"authorLabel"_s), authors);
    }

    // A staff rating with a comment, a parent's with an empty one: the avatar by role, the stars of the
    // rating, the comment box only when there is text, the time in local time.
    void ratingCards() {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        m_server->seed(u"school_feedbacks"_s,
                       QJsonArray{QJsonObject{{u"id"_s, QUuid::createUuid().toString(QUuid::WithoutBraces)},
                                              {u"school_id"_s, schoolId()},
                                              {u"user_id"_s, m_school->admin.id},
                                              {u"user_name"_s, u"Direzione Girasoli"_s},
                                              {u"user_role"_s, u"EDUCATORE"_s},
                                              {u"rating"_s, 4},
                                              {u"comment"_s, u"Ottimo servizio"_s},
                                              {u"created_at"_s, now.toString(Qt::ISODate)}},
                                  QJsonObject{{u"id"_s, QUuid::createUuid().toString(QUuid::WithoutBraces)},
                                              {u"school_id"_s, schoolId()},
                                              {u"user_id"_s, m_school->parent.id},
                                              {u"user_name"_s, u"Maria Rossi"_s},
                                              {u"user_role"_s, u"GENITORE"_s},
                                              {u"rating"_s, 2},
                                              {u"comment"_s, QString()},
                                              {u"created_at"_s, now.addSecs(-60).toString(Qt::ISODate)}}});
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = open(desk);
        QList<PremiumCard*> cards;
        // The assignment sits inside the retried expression, so cards is refreshed on each try and
        // holds the final list afterwards.
        QTRY_COMPARE((cards = page->findChildren<PremiumCard*>(u"feedbackCard"_s)).size(), 2);
        const auto card = [&](const QString& name) {
            for (PremiumCard* c : cards)
                if (c->accessibleName() == name) return c;
            // The explicit cast gives both returns the same type, so the lambda's return type
            // deduces as PremiumCard*; a name with no card yields null.
            return static_cast<PremiumCard*>(nullptr);
        };
        PremiumCard* staff = card(u"Direzione Girasoli"_s);
        PremiumCard* parent = card(u"Maria Rossi"_s);
        QVERIFY(staff && parent);

        // The EDUCATORE role gets the staff avatar, and the GENITORE card below gets the parent
        // avatar.
        QVERIFY(staff->findChild<TintedIconCircle*>(u"staffAvatar"_s));
        QCOMPARE(texts(staff, u"roleLabel"_s), QStringList{u"EDUCATORE"_s});
        QCOMPARE(::stars(staff), u"FFFF-"_s);
        // The comment is shown wrapped in double quotes.
        QCOMPARE(texts(staff, u"commentLabel"_s), QStringList{u"\"Ottimo servizio\""_s});
        // The expected time is parsed back from the same ISO string that was seeded, which drops
        // milliseconds, then converted to local time, so it matches on a machine in any time zone.
        QCOMPARE(texts(staff, u"timeLabel"_s),
                 QStringList{QDateTime::fromString(now.toString(Qt::ISODate), Qt::ISODate)
                                 .toLocalTime()
                                 .toString(u"dd/MM/yyyy HH:mm"_s)});

        QVERIFY(parent->findChild<TintedIconCircle*>(u"parentAvatar"_s));
        QCOMPARE(::stars(parent), u"FF---"_s);
        // An empty comment yields no commentLabel at all, not an empty one.
        QVERIFY(texts(parent, u"commentLabel"_s).isEmpty());
    }

    // Nothing is seeded, so the screen sees the empty table left by init().
    void noRatings() {
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = open(desk);
        // The body's own view: under the empty state stands the button to the earlier school years.
        QCOMPARE(page->body()->state(), AsyncBody::State::data);
        QCOMPARE(texts(page, u"emptyStateTitleLabel"_s), QStringList{u"Nessun feedback ricevuto"_s});
        QCOMPARE(texts(page, u"emptyStateTextLabel"_s),
                 QStringList{u"Quando i genitori o gli educatori\ninviano valutazioni appariranno qui."_s});
        // No averageLabel exists, so no summary card is built over zero ratings.
        QVERIFY(texts(page, u"averageLabel"_s).isEmpty());
    }

    void rateAppOpensTheStore_data() {
        // canOpen and opens become SystemOpener's recorded result; opened and messages are what
        // the click must produce.
        QTest::addColumn<bool>("canOpen");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QList<QUrl>>("opened");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("opened") << true << true << QList<QUrl>{QUrl(store)} << QStringList{};
        // The URL is still recorded as opened when the system refuses it, yet the failure message
        // is shown.
        QTest::newRow("the system refuses it")
            << true << false << QList<QUrl>{QUrl(store)} << QStringList{AdminFeedbacksScreen::storeFailure};
        // Nothing to open it with: saying so rather than a button that does nothing.
        QTest::newRow("nothing can open it")
            << false << true << QList<QUrl>{} << QStringList{AdminFeedbacksScreen::storeFailure};
    }
    void rateAppOpensTheStore() {
        QFETCH(bool, canOpen);
        QFETCH(bool, opens);
        QFETCH(QList<QUrl>, opened);
        QFETCH(QStringList, messages);
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = open(desk);
        // Recording starts only after the screen has loaded and the list is cleared, so only the
        // click's URLs are compared.
        SystemOpener::setRecording(true);
        SystemOpener::clearOpenedUrls();
        SystemOpener::setRecordedResult(canOpen, opens);
        QCOMPARE(page->rateAppButton()->text(), u"Valuta App"_s);
        page->rateAppButton()->click();
        QCOMPARE(SystemOpener::openedUrls(), opened);
        // The harness's messages list is empty unless the screen reported
        // AdminFeedbacksScreen::storeFailure.
        QCOMPARE(desk.messages(), messages);
    }
};

PIMBROOK_TEST_CLASS(AdminFeedbacksTest)
#include "test_admin_feedbacks.moc"
