/*
 * Drives the feedback sheet against a test server. Each test opens the sheet over a bare window
 * through OpenSheet, clicks stars, types a comment and presses send. It then checks the sheet's
 * state, the snackbar texts and the school_feedbacks rows the server holds. One server and school
 * serve the whole run, and each test makes a freshly numbered user, so per-user row counts start
 * at zero. SystemOpener records URLs instead of opening them between init and cleanup. FrozenFront
 * is used where the server has to stop answering in the middle of a send.
 */
#include "app/provisioning.h"
#include "await_task.h"
#include "config/installation_settings.h"
#include "frozen_front.h"
#include "screens/shared/feedback/fade_slide_effect.h"
#include "screens/shared/feedback/feedback_screen.h"
#include "screens/shared/feedback/star_rating_row.h"
#include "services/platform/backend_client.h"
#include "services/providers/providers.h"
#include "state/provider_container.h"
#include "supabase/memory_session_store.h"
#include "test_registry.h"
#include "test_server.h"
#include "tumbleweft_app.h"
#include "widgets/app_ui.h"
#include "widgets/error_handler.h"
#include "widgets/progress_button.h"
#include "widgets/snackbar.h"
#include "widgets/system_opener.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QVariantAnimation>

using namespace Qt::StringLiterals;

namespace {

// Put into the app environment under IOS_STORE_PAGE_URL. appStarOpensTheStore expects exactly this
// address to be the one recorded as opened.
const QString kStorePage = u"https://store.example.test/pimbrook"_s;

// A window with a signed-in user (or nobody) and the feedback sheet opened over it.
struct OpenSheet {
    // Holds the client and environment the sheet reads. The destructor destroys it after the
    // window.
    std::unique_ptr<state::ProviderContainer> container = std::make_unique<state::ProviderContainer>();
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    // QPointer, so a test can see the sheet disappear after it closes itself. It stays null when
    // no FeedbackScreen is found in the topmost overlay.
    QPointer<FeedbackScreen> screen;

    // Signs the user in first, or nobody when user is empty, and then hands the client to the
    // constructor below.
    OpenSheet(testsupport::TestServer& server, const std::optional<testsupport::SeededUser>& user)
        : OpenSheet(signedIn(server, user)) {}
    // Also used directly with a FrozenFront client. Both provider states are set before
    // FeedbackScreen::open, so the sheet finds the client and the store address in the container
    // from the start.
    explicit OpenSheet(std::shared_ptr<supabase::SupabaseClient> client) {
        container->setState(supabaseClientProvider, client);
        container->setState(appEnvironmentProvider,
                            QHash<QString, QString>{{u"IOS_STORE_PAGE_URL"_s, kStorePage}});
        // A phone-sized window, shown so that visibility checks and mouse clicks act on real,
        // mapped widgets.
        window->resize(420, 860);
        window->show();
        FeedbackScreen::open(window.get(), *container);
        // The sheet is the content of the topmost overlay. The qobject_cast leaves screen null if
        // that content is some other widget, which the tests' QVERIFY(sheet.screen) catches.
        if (ModalOverlay* sheet = AppUI::topmostOverlay(window.get()))
            screen = qobject_cast<FeedbackScreen*>(sheet->content());
    }
    static std::shared_ptr<supabase::SupabaseClient>
    signedIn(testsupport::TestServer& server, const std::optional<testsupport::SeededUser>& user) {
        auto client = createSupabaseClient(server.url(), server.anonKey(),
                                           std::make_unique<supabase::MemorySessionStore>());
        // Awaited, so the session exists before the sheet or a test asks for the current profile.
        if (user) testsupport::awaitTask(client->auth().signInWithPassword(user->email, user->password));
        return client;
    }
    // The window goes first, so the sheet and its widgets are destroyed before the container they
    // read from.
    ~OpenSheet() {
        window.reset();
        container.reset();
    }

    // Open means an overlay still sits on the window. The sheet removes it when it closes after a
    // send or an app star.
    bool isOpen() const { return AppUI::topmostOverlay(window.get()) != nullptr; }
    QStringList messages() const { return Snackbar::messages(window.get()); }
    void clickSchoolStar(int number) const {
        QTest::mouseClick(screen->schoolStars()->star(number), Qt::LeftButton);
    }
    void clickSend() const { QTest::mouseClick(screen->sendButton(), Qt::LeftButton); }
    // The comment and the button grow in after the first school star; true once they are whole.
    bool commentBlockIsWhole() const {
        auto* block = screen->findChild<QWidget*>(u"commentBlock"_s);
        // Four conditions together mean the grow-in has finished: the block is visible, its height
        // cap is lifted back to QWIDGETSIZE_MAX, it is at least its preferred height, and the
        // comment edit is at its minimum height.
        return block->isVisible() && block->maximumHeight() == QWIDGETSIZE_MAX &&
               block->height() >= block->sizeHint().height() &&
               screen->commentEdit()->height() == screen->commentEdit()->minimumHeight();
    }
};

} // namespace

class FeedbackScreenTest : public QObject {
    Q_OBJECT

private:
    // Created once in initTestCase and shared by every test in the class.
    std::unique_ptr<testsupport::TestServer> m_server;
    QString m_school;
    // Email counter. The pre-increment makes the first address user1, the next user2, and so on
    // across tests.
    int m_serial = 0;

    // A fresh account per test, so each test sees only its own feedback rows.
    testsupport::SeededUser newUser(const QString& role) {
        return m_server->createUser(m_school, role, u"user%1@girasoli.it"_s.arg(++m_serial));
    }
    QJsonArray feedbacksOf(const testsupport::SeededUser& user) {
        // Filter in the form user_id=eq.<id>, so only the given user's feedback rows come back.
        return m_server->rows(u"school_feedbacks"_s, u"user_id=eq."_s + user.id);
    }
    void setApproved(const testsupport::SeededUser& user, bool approved) {
        // Patches is_approved on the profile through the backend's provisioning, not the app's
        // client. failedSendKeepsTheSheet uses it to make the server refuse this user's inserts
        // and later accept them again.
        server::Provisioning(m_server->backend())
            .call("PATCH", u"profiles"_s, "id=eq." + user.id.toUtf8(),
                  QJsonObject{{u"is_approved"_s, approved}});
    }

private Q_SLOTS:
    void initTestCase() {
        m_server = std::make_unique<testsupport::TestServer>();
        m_school = m_server->createSchool(u"Girasoli"_s, u"school_girasoli"_s);
    }
    void init() {
        // Recording is switched on and the recorded list cleared before each test, then switched
        // off in cleanup, so each test sees only the URLs it opened itself.
        SystemOpener::setRecording(true);
        SystemOpener::clearOpenedUrls();
    }
    void cleanup() { SystemOpener::setRecording(false); }

    void opensFadedAndRisesIntoPlace() {
        OpenSheet sheet(*m_server, newUser(u"PARENT"_s));
        QVERIFY(sheet.screen);
        QVariantAnimation* opening = sheet.screen->openingAnimation();
        QVERIFY(opening);
        // A 1200 ms opening animation that is expected to be still running right after open.
        QCOMPARE(opening->duration(), 1200);
        QCOMPARE(opening->state(), QAbstractAnimation::Running);
        auto* effect = qobject_cast<FadeSlideEffect*>(
            sheet.screen->findChild<QWidget*>(u"feedbackPanel"_s)->graphicsEffect());
        QVERIFY(effect);
        // Early in the animation the panel is nearly transparent (opacity under 0.2) and still
        // displaced (offset over 0.15).
        QVERIFY(effect->opacity() < 0.2);
        QVERIFY(effect->offset() > 0.15);
        // Once in place the panel is drawn plainly again.
        QTRY_VERIFY_WITH_TIMEOUT(!sheet.screen->openingAnimation(), 3000);
        QVERIFY(!sheet.screen->findChild<QWidget*>(u"feedbackPanel"_s)->graphicsEffect());
    }

    // No comment and no button before the first school star; the last star chosen is the rating; the
    // stars work from the keyboard too.
    void schoolStarsSetTheRating() {
        const auto user = newUser(u"PARENT"_s);
        OpenSheet sheet(*m_server, user);
        FeedbackScreen* screen = sheet.screen;
        QVERIFY(screen);
        QVERIFY(!screen->commentEdit()->isVisible());
        QVERIFY(!screen->sendButton()->isVisible());
        // Both rows start with nothing filled, and stars 1 to 5 each carry the name from
        // StarRatingRow::starName.
        for (StarRatingRow* row : {screen->schoolStars(), screen->appStars()}) {
            QCOMPARE(row->filledCount(), 0);
            for (int i = 1; i <= 5; ++i)
                QCOMPARE(row->star(i)->accessibleName(), StarRatingRow::starName(i));
        }
        // The two ends show the wording: singular for one star, plural for five.
        QCOMPARE(screen->schoolStars()->star(1)->accessibleName(), u"1 stella"_s);
        QCOMPARE(screen->schoolStars()->star(5)->accessibleName(), u"5 stelle"_s);
        testsupport::awaitTask(screen->submitSchoolFeedback()); // no star: nothing to send
        QVERIFY(feedbacksOf(user).isEmpty());

        sheet.clickSchoolStar(3);
        QCOMPARE(screen->schoolRating(), 3);
        QVERIFY(screen->commentEdit()->isVisible());
        QVERIFY(screen->sendButton()->isVisible());
        QCOMPARE(screen->schoolStars()->filledCount(), 3);

        // A lower star replaces the rating instead of adding to it. The app row stays at zero and
        // its note stays hidden.
        sheet.clickSchoolStar(1);
        QCOMPARE(screen->schoolRating(), 1);
        QCOMPARE(screen->schoolStars()->filledCount(), 1);
        QVERIFY(screen->schoolStars()->star(1)->isFilled());
        QVERIFY(!screen->schoolStars()->star(3)->isFilled());
        QVERIFY(screen->commentEdit()->isVisible());
        QCOMPARE(screen->appStars()->filledCount(), 0);
        QVERIFY(!screen->appNote()->isVisible());

        // Keyboard: Right moves to the next star, Space chooses it.
        screen->schoolStars()->star(1)->setFocus();
        // Right only moves focus. Focus lands on star 2 asynchronously, hence the QTRY wait before
        // pressing Space.
        QTest::keyClick(screen->schoolStars()->star(1), Qt::Key_Right);
        QTRY_VERIFY(screen->schoolStars()->star(2)->hasFocus());
        QTest::keyClick(screen->schoolStars()->star(2), Qt::Key_Space);
        QCOMPARE(screen->schoolRating(), 2);
        // Return leaves the rating at 2 and must neither submit nor close the sheet.
        QTest::keyClick(screen->schoolStars()->star(2), Qt::Key_Return);
        QCOMPARE(screen->schoolRating(), 2);
        QVERIFY(sheet.isOpen());

        // Waits for the grow-in started by the first star to run to its end.
        QTRY_VERIFY(sheet.commentBlockIsWhole());
    }

    void storesTheFeedback_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<int>("stars");
        QTest::addColumn<QString>("comment");
        QTest::addColumn<QString>("storedRole");
        QTest::addColumn<QJsonValue>("storedComment");
        // Surrounding spaces and the trailing newline are trimmed, but the newline inside the
        // comment is kept.
        QTest::newRow("parent, comment trimmed") << u"PARENT"_s << 4 << u"  Bella scuola,\ngrazie!  \n"_s
                                                 << u"GENITORE"_s << QJsonValue(u"Bella scuola,\ngrazie!"_s);
        // A comment of only whitespace is stored as JSON null, just like no comment at all.
        QTest::newRow("educator, blank comment")
            << u"EDUCATOR"_s << 5 << u"  \n\t "_s << u"EDUCATORE"_s << QJsonValue(QJsonValue::Null);
        // ADMIN, like DELEGATE below, is stored as EDUCATORE. In these rows only PARENT becomes
        // GENITORE.
        QTest::newRow("administrator, no comment")
            << u"ADMIN"_s << 1 << QString() << u"EDUCATORE"_s << QJsonValue(QJsonValue::Null);
        QTest::newRow("delegate") << u"DELEGATE"_s << 2 << u"Ottimo"_s << u"EDUCATORE"_s
                                  << QJsonValue(u"Ottimo"_s);
    }
    void storesTheFeedback() {
        QFETCH(QString, role);
        QFETCH(int, stars);
        QFETCH(QString, comment);
        QFETCH(QString, storedRole);
        QFETCH(QJsonValue, storedComment);
        const auto user = newUser(role);
        OpenSheet sheet(*m_server, user);
        QVERIFY(sheet.screen);
        sheet.clickSchoolStar(stars);
        // The comment edit and the button have to finish growing in before text is set and the
        // button is clicked.
        QTRY_VERIFY(sheet.commentBlockIsWhole());
        sheet.screen->commentEdit()->setPlainText(comment);
        sheet.clickSend();
        // One send at a time: the button is off while the first runs.
        QVERIFY(sheet.screen->isSending());
        QVERIFY(!sheet.screen->sendButton()->isEnabled());
        QVERIFY(sheet.screen->sendButton()->isBusy());
        // A second click while busy must not make a second row. The row count of 1 below checks
        // this.
        sheet.clickSend();

        QTRY_VERIFY(!sheet.isOpen());
        QCOMPARE(sheet.messages(), QStringList{u"Grazie per il tuo prezioso feedback!"_s});
        const QJsonArray rows = feedbacksOf(user);
        QCOMPARE(rows.size(), 1);
        const QJsonObject row = rows.first().toObject();
        QCOMPARE(row.value(u"school_id"_s).toString(), m_school);
        // The expected name is built from the role, e.g. EDUCATOR gives Test Educator, matching
        // the names the test server gives created users.
        QCOMPARE(row.value(u"user_name"_s).toString(), u"Test "_s + role.left(1) + role.mid(1).toLower());
        QCOMPARE(row.value(u"user_role"_s).toString(), storedRole);
        QCOMPARE(row.value(u"rating"_s).toInt(), stars);
        QCOMPARE(row.value(u"comment"_s), storedComment);
        QVERIFY(!row.value(u"id"_s).toString().isEmpty());
        QVERIFY(!row.value(u"created_at"_s).toString().isEmpty());
    }

    // A refused insert leaves everything in place for another try.
    void failedSendKeepsTheSheet() {
        const auto user = newUser(u"PARENT"_s);
        OpenSheet sheet(*m_server, user);
        QVERIFY(sheet.screen);
        // The profile is read while the account is fine; the backend then stops accepting its writes.
        QVERIFY(testsupport::awaitTask(sheet.container->future(currentUserProfileProvider)).has_value());
        setApproved(user, false);

        sheet.clickSchoolStar(3);
        QTRY_VERIFY(sheet.commentBlockIsWhole());
        sheet.screen->commentEdit()->setPlainText(u"Più uscite in giardino"_s);
        sheet.clickSend();
        // Waits for the send to settle rather than for a fixed time.
        QTRY_VERIFY(!sheet.screen->isSending());
        // The page's lead-in, then ErrorHandler's sentence: the backend's English stays in the log.
        QCOMPARE(sheet.messages(),
                 QStringList{u"Errore durante l'invio: "_s + ErrorHandler::refusedMessage()});
        QVERIFY(sheet.isOpen());
        // Rating, filled stars, comment and an enabled button all survive, so the same click can
        // simply be tried again.
        QCOMPARE(sheet.screen->schoolRating(), 3);
        QCOMPARE(sheet.screen->schoolStars()->filledCount(), 3);
        QCOMPARE(sheet.screen->commentEdit()->toPlainText(), u"Più uscite in giardino"_s);
        QVERIFY(sheet.screen->sendButton()->isEnabled());
        QVERIFY(feedbacksOf(user).isEmpty());

        // Approval is restored, and the very same sheet is sent again without entering anything
        // anew.
        setApproved(user, true);
        sheet.clickSend();
        QTRY_VERIFY(!sheet.isOpen());
        const QJsonArray rows = feedbacksOf(user);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().toObject().value(u"comment"_s).toString(), u"Più uscite in giardino"_s);
    }

    // Sent while the office PC hangs and stored when it wakes. Pressed again as it was: thanked for and
    // stored once. Changed first: the one stored stays as it arrived and the sheet says so; a further
    // press sends the new one.
    void sendGivenUpOnIsStoredOnce_data() {
        QTest::addColumn<bool>("changed");
        QTest::newRow("as it was") << false;
        QTest::newRow("changed") << true;
    }
    void sendGivenUpOnIsStoredOnce() {
        QFETCH(bool, changed);
        const auto user = newUser(u"PARENT"_s);
        testsupport::FrozenFront front(*m_server);
        auto client = front.client(user);
        // A 400 ms timeout makes a frozen server turn into a give-up quickly instead of a long
        // wait.
        client->setRequestTimeout(std::chrono::milliseconds(400));
        OpenSheet sheet(client);
        QVERIFY(sheet.screen);
        // The profile is loaded before the freeze, so the only request caught by it is the insert.
        QVERIFY(testsupport::awaitTask(sheet.container->future(currentUserProfileProvider)).has_value());
        sheet.clickSchoolStar(4);
        QTRY_VERIFY(sheet.commentBlockIsWhole());
        sheet.screen->commentEdit()->setPlainText(u"Prima"_s);
        front.freeze();
        sheet.clickSend();
        // The client gives up after its timeout and reports the server as unreachable, while the
        // frozen server still holds the request.
        QTRY_VERIFY(sheet.messages().contains(u"Errore durante l'invio: "_s +
                                              ErrorHandler::serverUnreachableMessage()));
        QTRY_VERIFY(sheet.screen->sendButton()->isEnabled());
        front.wake();
        // After the wake the server completes the abandoned insert, so one row arrives even though
        // the app saw a failure.
        QTRY_COMPARE(feedbacksOf(user).size(), 1);
        const QString thanks = u"Grazie per il tuo prezioso feedback!"_s;

        // With the comment changed, the press answers with a notice that the earlier data arrived
        // and stays. No new row is made, and the press after this block sends the new comment.
        if (changed) {
            sheet.screen->commentEdit()->setPlainText(u"Dopo"_s);
            sheet.clickSend();
            QTRY_VERIFY2(
                sheet.messages().join(u'|').contains(
                    u"Il feedback era già arrivato con i dati di prima, che restano: premi di nuovo per "
                    u"inviarne un altro con questi."_s),
                qPrintable(sheet.messages().join(u'|')));
            QVERIFY(sheet.isOpen());
            QCOMPARE(feedbacksOf(user).size(), 1);
            QCOMPARE(feedbacksOf(user).first()[u"comment"_s].toString(), u"Prima"_s);
            QTRY_VERIFY(sheet.screen->sendButton()->isEnabled());
        }
        // If nothing changed, this press is taken as the send already stored, so the sheet thanks
        // and closes without a second row. If the comment changed, it stores Dopo as a new row.
        sheet.clickSend();
        QTRY_VERIFY(!sheet.isOpen());
        QVERIFY(sheet.messages().contains(thanks));
        const QJsonArray rows = feedbacksOf(user);
        QCOMPARE(rows.size(), changed ? 2 : 1);
        QStringList comments;
        for (const QJsonValue& row : rows)
            comments.append(row[u"comment"_s].toString());
        // Sorted, so the comparison does not depend on the order in which the server returns rows.
        comments.sort();
        const QStringList expected = changed ? QStringList{u"Dopo"_s, u"Prima"_s} : QStringList{u"Prima"_s};
        QCOMPARE(comments, expected);
    }

    // Nobody signed in: nothing is sent and nothing is said.
    void withoutProfileNothingHappens() {
        // Counted over all users, because with nobody signed in there is no user id to filter by.
        const qsizetype stored = m_server->rows(u"school_feedbacks"_s).size();
        OpenSheet sheet(*m_server, std::nullopt);
        QVERIFY(sheet.screen);
        sheet.clickSchoolStar(5);
        QTRY_VERIFY(sheet.commentBlockIsWhole());
        sheet.clickSend();
        // Sending ends with no message, the sheet still open and the button usable again.
        QTRY_VERIFY(!sheet.screen->isSending());
        QVERIFY(sheet.isOpen());
        QVERIFY(sheet.messages().isEmpty());
        QVERIFY(sheet.screen->sendButton()->isEnabled());
        QCOMPARE(m_server->rows(u"school_feedbacks"_s).size(), stored);
    }

    // Every app star leads to the store page and closes the sheet; the school rating chosen before is not
    // sent.
    void appStarOpensTheStore_data() {
        QTest::addColumn<int>("stars");
        QTest::addColumn<bool>("canOpen");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("one star") << 1 << true << true << true << QStringList{};
        QTest::newRow("five stars") << 5 << true << true << true << QStringList{};
        // The system reports it cannot open the address, so nothing is recorded and no message
        // appears, yet the sheet still closes.
        QTest::newRow("system cannot open it") << 4 << false << true << false << QStringList{};
        // The address is recorded but opening reports failure. This is the only row that shows a
        // message.
        QTest::newRow("opening fails")
            << 2 << true << false << true << QStringList{u"Impossibile aprire lo store in questo momento."_s};
    }
    void appStarOpensTheStore() {
        QFETCH(int, stars);
        QFETCH(bool, canOpen);
        QFETCH(bool, opens);
        QFETCH(bool, opened);
        QFETCH(QStringList, messages);
        // Sets what the recording opener reports: first whether the URL can be opened, then
        // whether opening succeeds.
        SystemOpener::setRecordedResult(canOpen, opens);
        const auto user = newUser(u"EDUCATOR"_s);
        OpenSheet sheet(*m_server, user);
        QVERIFY(sheet.screen);
        // A school star and a comment are set first, to show that the app star drops them: no row
        // is stored afterwards.
        sheet.clickSchoolStar(4);
        sheet.screen->commentEdit()->setPlainText(u"Non inviato"_s);
        // Held apart from the sheet to watch the screen object itself being deleted some time
        // after its overlay has gone.
        QPointer<FeedbackScreen> screen = sheet.screen;
        QTest::mouseClick(screen->appStars()->star(stars), Qt::LeftButton);

        // Checked right after the click with no wait, because the overlay goes at once and the
        // screen object only later.
        QVERIFY(!sheet.isOpen());
        QCOMPARE(SystemOpener::openedUrls(), opened ? QList<QUrl>{QUrl(kStorePage)} : QList<QUrl>{});
        QCOMPARE(sheet.messages(), messages);
        QTRY_VERIFY(!screen);
        QVERIFY(feedbacksOf(user).isEmpty());
    }
};

PIMBROOK_TEST_CLASS(FeedbackScreenTest)
#include "test_feedback_screen.moc"
