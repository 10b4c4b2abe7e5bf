/*
 * Tests for TutorialSession, the voice choice and the speech engine set-up, each run against a
 * RecordingSpeechEngine that init installs fresh before every test function and data row. Most
 * tests build a TourScreen, start a tour through it and wait with QTRY for the overlay to settle
 * on a step before pressing the card's buttons by object name. They check the finish and cancel
 * counters, the recorded engine calls and the overlay's geometry. One test swaps in the real
 * QtSpeechEngine to show that a tour also ends with whatever speech the machine has.
 */
#include "recording_speech_engine.h"
#include "services/tour/qt_speech_engine.h"
#include "services/tour/voice_choice.h"
#include "test_registry.h"
#include "widgets/tour_overlay.h"
#include "widgets/tour_step_card.h"
#include "widgets/tutorial_session.h"

#include <QCoroTask>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// "name|locale|language", an empty part meaning absent.
SpeechVoice voice(const QString& entry) {
    // Parts past the end come back empty from value(), so "Alice" alone gives a voice with neither
    // locale nor language.
    const QStringList parts = entry.split(u'|');
    auto optionalPart = [&parts](int i) -> std::optional<QString> {
        // An empty part becomes nullopt rather than an empty string. For example, "Luca|it-IT|"
        // yields the name Luca, the locale it-IT and no language.
        return parts.value(i).isEmpty() ? std::nullopt : std::optional<QString>(parts.value(i));
    };
    return SpeechVoice{parts.value(0), optionalPart(1), optionalPart(2)};
}

// Keeps the entries' order, since the choice falls back on the engine's order when two voices rank
// the same.
QList<SpeechVoice> voices(const QStringList& entries) {
    QList<SpeechVoice> result;
    for (const QString& entry : entries)
        result.append(voice(entry));
    return result;
}

// A screen with three controls, top, middle and bottom, and a tour over them.
struct TourScreen {
    // The window is declared before the session, so the session is destroyed first; members are
    // destroyed in reverse order.
    QWidget window;
    QPushButton* top;
    QPushButton* middle;
    QPushButton* bottom;
    std::unique_ptr<TutorialSession> session = std::make_unique<TutorialSession>();
    int finished = 0;
    int cancelled = 0;
    QStringList askedAbout;
    // Value that ask hands back as the answer to onTargetSpoken; false is meant to keep the tour
    // on its step after Avanti.
    bool answer = true;

    // Targets sit near the top (y 20–59), the middle (330–369) and the bottom (640–679) of a
    // 700-high window, so the card has room only below the top one and only above the bottom one.
    TourScreen() {
        window.resize(400, 700);
        top = new QPushButton(u"Approvazioni"_s, &window);
        top->setGeometry(20, 20, 160, 40);
        middle = new QPushButton(u"Classi"_s, &window);
        middle->setGeometry(20, 330, 160, 40);
        bottom = new QPushButton(u"Staff"_s, &window);
        bottom->setGeometry(20, 640, 160, 40);
        window.show();
    }

    // The first id can be replaced, so a test can run a target with an empty id, which the tour
    // moves past without asking.
    QList<TourTarget> targets(const QString& firstId = u"approvazioni"_s) {
        using Side = TourTarget::CardSide;
        return {
            TourTarget::step(firstId, top, Side::Below, u"📋 Approvazioni"_s, u"Le richieste in attesa."_s),
            TourTarget::step(u"classi"_s, middle, Side::Below, u"🏫 Classi"_s, u"Le classi della scuola."_s),
            TourTarget::step(u"staff"_s, bottom, Side::Above, u"👩‍🏫 Staff"_s, u"Il personale."_s)};
    }

    // onTargetSpoken is only set when withAnswer is true, so in every other test no answer is ever
    // asked for.
    TutorialOptions options(bool withAnswer = false, bool completion = true) {
        TutorialOptions o;
        o.onFinish = [this] { ++finished; };
        o.onCancel = [this] { ++cancelled; };
        o.playCompletionSound = completion;
        if (withAnswer) o.onTargetSpoken = [this](const QString& id) { return ask(id); };
        return o;
    }

    // Finishes without suspending. The recorded id is what tests compare against askedAbout.
    QCoro::Task<bool> ask(QString id) {
        askedAbout.append(id);
        co_return answer;
    }

    void start(QList<TourTarget> list, QHash<QString, QString> texts, TutorialOptions o) {
        // Blocks until showTutorial's task completes. By then the overlay exists, but its focus on
        // the first step may come later, which is why callers use QTRY.
        QCoro::waitFor(session->showTutorial(&window, std::move(list), std::move(texts), std::move(o)));
    }

    TourOverlay* overlay() const { return session->coachMark(); }
    // True only when the overlay exists, has focus and shows the given step index.
    bool focusedOn(int index) const {
        return overlay() && overlay()->isFocused() && overlay()->currentIndex() == index;
    }
    QString cardTitle() const {
        auto* card = overlay() ? qobject_cast<TourStepCard*>(overlay()->card()) : nullptr;
        return card ? card->title() : QString();
    }
    // The buttons are looked up by object name inside the overlay, so this only works while a
    // step's card is shown.
    void press(const char* buttonName) {
        QTest::mouseClick(overlay()->findChild<QPushButton*>(QString::fromLatin1(buttonName)),
                          Qt::LeftButton);
    }
    bool overlayGone() const { return window.findChildren<TourOverlay*>().isEmpty(); }
};

// Only the first and third targets have sentences, so "classi" is the silent step in the
// walk-through.
const QHash<QString, QString> sentences{{u"approvazioni"_s, u"Qui approvi le famiglie."_s},
                                        {u"staff"_s, u"Qui trovi il personale."_s}};

} // namespace

class TutorialSessionTest : public QObject {
    Q_OBJECT

    std::shared_ptr<RecordingSpeechEngine> m_engine;

private Q_SLOTS:
    // A new engine per test keeps recorded calls, failures and voices from leaking between tests.
    // Each data row of the set-up test expects the full set-up sequence again.
    void init() {
        m_engine = std::make_shared<RecordingSpeechEngine>();
        TutorialSession::setSpeechEngine(m_engine);
    }

    void voiceChoiceFollowsThePreferenceList_data() {
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("locale");
        // Paola wins though Luca comes first, so the preference list ranks Paola's fragment before
        // Luca's; the locale is returned exactly as offered, underscore included.
        QTest::newRow("earlier fragment beats engine order")
            << QStringList{u"Luca|it-IT|"_s, u"Paola|it_IT|"_s} << u"Paola"_s << u"it_IT"_s;
        QTest::newRow("quality marker beats a known name")
            << QStringList{u"Alice|it-IT|"_s, u"Federica Enhanced|it-IT|"_s} << u"Federica Enhanced"_s
            << u"it-IT"_s;
        QTest::newRow("same fragment: engine's first")
            << QStringList{u"Federica Premium|it-IT|"_s, u"Alice Premium|it-IT|"_s} << u"Federica Premium"_s
            << u"it-IT"_s;
        // The English voice's name is on the list but its locale is not Italian. The upper-case
        // IT-it still counts as Italian.
        QTest::newRow("preferred name in another language ignored")
            << QStringList{u"Premium Ava|en-US|"_s, u"Luca|IT-it|"_s} << u"Luca"_s << u"IT-it"_s;
        // With no locale, the language decides, and localeOf then returns the language.
        QTest::newRow("no locale: judged by language, selected with it")
            << QStringList{u"Alice||it"_s} << u"Alice"_s << u"it"_s;
        QTest::newRow("neither locale nor language is not Italian")
            << QStringList{u"Alice||"_s} << QString() << QString();
        QTest::newRow("only the language code in the name")
            << QStringList{u"Giorgio|it-IT|"_s, u"Italiano 2|it-IT|"_s} << u"Italiano 2"_s << u"it-IT"_s;
        // An Italian voice whose name matches no preference is not picked, and the engine keeps
        // its default voice.
        QTest::newRow("Italian voice matching nothing keeps default")
            << QStringList{u"Giorgio|it-IT|"_s, u"Samantha|en-US|"_s} << QString() << QString();
        QTest::newRow("no voices") << QStringList{} << QString() << QString();
    }
    void voiceChoiceFollowsThePreferenceList() {
        QFETCH(QStringList, offered);
        QFETCH(QString, chosen);
        QFETCH(QString, locale);
        // choose returns an optional; an empty one is compared as an empty name.
        const auto picked = VoiceChoice::choose(voices(offered));
        QCOMPARE(picked ? picked->name : QString(), chosen);
        if (picked) QCOMPARE(VoiceChoice::localeOf(*picked), locale);
    }

    void engineIsSetUpOnceWhateverFails_data() {
        QTest::addColumn<QStringList>("failing");
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<QString>("log");
        QTest::addColumn<QStringList>("expected");
        // Alice Enhanced beats Luca here, as in the quality-marker row of the choice test.
        const QStringList italian{u"Samantha|en-US|"_s, u"Luca|it-IT|"_s, u"Alice Enhanced|it-IT|"_s};
        const QStringList settings{u"setLanguage it-IT"_s, u"setRate 0.45"_s, u"setVolume 1"_s,
                                   u"setPitch 1"_s};
        const QString chosen = u"setVoice Alice Enhanced it-IT"_s;
        QTest::newRow("all accepted")
            << QStringList{} << italian << QString() << settings + QStringList{u"voices"_s, chosen};
        // A refused language is only logged; rate, volume, pitch and the voice still follow.
        QTest::newRow("language refused, the rest still runs")
            << QStringList{u"setLanguage"_s} << italian << u"TTS - Error setLanguage: setLanguage refused"_s
            << settings + QStringList{u"voices"_s, chosen};
        // After a refused rate, volume and pitch are never asked for, yet the voice list and
        // setVoice still are.
        QTest::newRow("rate refused skips volume and pitch")
            << QStringList{u"setRate"_s} << italian << QString()
            << QStringList{u"setLanguage it-IT"_s, u"setRate 0.45"_s, u"voices"_s, chosen};
        // Pitch is the last setting, so its refusal leaves the call list unchanged.
        QTest::newRow("pitch refused") << QStringList{u"setPitch"_s} << italian << QString()
                                       << settings + QStringList{u"voices"_s, chosen};
        QTest::newRow("no Italian voice keeps the default")
            << QStringList{} << QStringList{u"Samantha|en-US|"_s} << QString()
            << settings + QStringList{u"voices"_s};
        QTest::newRow("no voices at all")
            << QStringList{} << QStringList{} << QString() << settings + QStringList{u"voices"_s};
        // A refused voice list is logged as no voices, and setVoice is never called.
        QTest::newRow("voice list refused")
            << QStringList{u"voices"_s} << italian << u"TTS - Voice selection: no voices"_s
            << settings + QStringList{u"voices"_s};
        // A refused setVoice is still recorded, since the call was made, and it is logged.
        QTest::newRow("chosen voice refused")
            << QStringList{u"setVoice"_s} << italian << u"TTS - Voice selection: setVoice refused"_s
            << settings + QStringList{u"voices"_s, chosen};
    }
    void engineIsSetUpOnceWhateverFails() {
        QFETCH(QStringList, failing);
        QFETCH(QStringList, offered);
        QFETCH(QString, log);
        QFETCH(QStringList, expected);
        // Each name in failing makes the recording engine refuse that call.
        m_engine->failing = QSet<QString>(failing.begin(), failing.end());
        m_engine->availableVoices = voices(offered);
        // ignoreMessage is only armed when the row expects a log line.
        if (!log.isEmpty()) QTest::ignoreMessage(QtDebugMsg, log.toUtf8());

        TourScreen screen;
        // No targets and no completion sentence: the tour only sets the engine up and ends.
        screen.start({}, {}, screen.options(false, false));
        // With no targets, the set-up is all the tour does before it reports finish once.
        QTRY_COMPARE(screen.finished, 1);
        QVERIFY(TutorialSession::isSpeechEngineSetUp());
        // Stop calls are left out of this comparison, so the check covers only the set-up
        // sequence.
        QCOMPARE(m_engine->callsWithoutStops(), expected);

        // A later tour, even after a failed set-up, does not set the engine up again.
        TourScreen again;
        // Same engine, new session: the unchanged call list proves the set-up ran once per engine,
        // whatever it met.
        again.start({}, {}, again.options(false, false));
        QTRY_COMPARE(again.finished, 1);
        QCOMPARE(m_engine->callsWithoutStops(), expected);
    }

    void tourGoesThroughItsTargetsAndFinishes_data() {
        QTest::addColumn<bool>("completion");
        QTest::addColumn<QStringList>("spoken");
        QTest::newRow("completion sentence")
            << true
            << QStringList{sentences[u"approvazioni"_s], sentences[u"staff"_s],
                           TutorialSession::completionSentence};
        QTest::newRow("no completion sentence")
            << false << QStringList{sentences[u"approvazioni"_s], sentences[u"staff"_s]};
    }
    void tourGoesThroughItsTargetsAndFinishes() {
        QFETCH(bool, completion);
        QFETCH(QStringList, spoken);
        TourScreen screen;
        // With completion true, the spoken list ends with the completion sentence after the staff
        // sentence.
        screen.start(screen.targets(), sentences, screen.options(false, completion));
        QVERIFY(screen.overlay());

        QTRY_VERIFY(screen.focusedOn(0));
        QCOMPARE(screen.cardTitle(), u"📋 Approvazioni"_s);
        QCOMPARE(screen.session->currentTargetId(), u"approvazioni"_s);
        // Only the first target's sentence has been spoken while the tour stands on it.
        QTRY_COMPARE(m_engine->spoken(), spoken.mid(0, 1));

        screen.press("tourNextButton");
        QTRY_VERIFY(screen.focusedOn(1));
        // A target without a sentence is shown in silence but still becomes the current one.
        QCOMPARE(screen.session->currentTargetId(), u"classi"_s);
        QCOMPARE(screen.cardTitle(), u"🏫 Classi"_s);
        screen.press("tourNextButton");
        QTRY_VERIFY(screen.focusedOn(2));
        // After the silent "classi" step, only the staff sentence has been added.
        QTRY_COMPARE(m_engine->spoken(), spoken.mid(0, 2));
        QCOMPARE(screen.finished, 0);

        screen.press("tourNextButton");
        QTRY_COMPARE(screen.finished, 1);
        QTRY_COMPARE(m_engine->spoken(), spoken);
        QTRY_VERIFY(screen.overlayGone());
        QVERIFY(screen.session->isStopped());
        QCOMPARE(screen.cancelled, 0);
        // The extra wait shows that finish is never reported a second time.
        QTest::qWait(150);
        QCOMPARE(screen.finished, 1);
    }

    void closingTheTourCancelsWithoutFinishing_data() {
        QTest::addColumn<bool>("skip");
        QTest::newRow("CHIUDI") << false;
        QTest::newRow("press beside the buttons") << true;
    }
    // In both rows the cancel counter and the stop call are checked without waiting, so closing
    // takes effect at once.
    void closingTheTourCancelsWithoutFinishing() {
        QFETCH(bool, skip);
        TourScreen screen;
        screen.start(screen.targets(), sentences, screen.options());
        QTRY_VERIFY(screen.focusedOn(0));
        if (skip) {
            QWidget* controls = screen.overlay()->controls();
            // (2, 2) inside the controls widget lies beside the buttons, and the test expects such
            // a press to cancel too.
            QTest::mouseClick(controls, Qt::LeftButton, {}, QPoint(2, 2));
        } else {
            screen.press("tourCloseButton");
        }
        QCOMPARE(screen.cancelled, 1);
        QVERIFY(screen.session->isStopped());
        QCOMPARE(m_engine->calls.last(), u"stop"_s);
        QTRY_VERIFY(screen.overlayGone());
        // Waiting longer shows that no late finish follows a cancel.
        QTest::qWait(400);
        QCOMPARE(screen.finished, 0);
        QCOMPARE(screen.cancelled, 1);
    }

    void answerAfterAvantiDecidesWhetherTheTourMovesOn_data() {
        QTest::addColumn<QString>("firstId");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<int>("index");
        QTest::newRow("true moves on") << u"approvazioni"_s << true << QStringList{u"approvazioni"_s} << 1;
        QTest::newRow("false stays") << u"approvazioni"_s << false << QStringList{u"approvazioni"_s} << 0;
        // An empty id is never passed to onTargetSpoken, and the tour moves on even though the
        // answer is false.
        QTest::newRow("empty id moves on unasked") << QString(u""_s) << false << QStringList{} << 1;
    }
    void answerAfterAvantiDecidesWhetherTheTourMovesOn() {
        QFETCH(QString, firstId);
        QFETCH(bool, answer);
        QFETCH(QStringList, asked);
        QFETCH(int, index);
        TourScreen screen;
        screen.answer = answer;
        screen.start(screen.targets(firstId), sentences, screen.options(true));
        QTRY_VERIFY(screen.focusedOn(0));
        QCOMPARE(screen.session->currentTargetId(), firstId);
        // Clearing the calls here leaves only what the press on Avanti triggers.
        m_engine->calls.clear();

        screen.press("tourNextButton");
        // Speech is silenced first, before the answer is asked for.
        QCOMPARE(m_engine->calls.value(0), u"stop"_s);
        QTRY_VERIFY(screen.focusedOn(index));
        // After the wait, the tour must still stand on the same step, so no delayed move happens.
        QTest::qWait(400);
        QVERIFY(screen.focusedOn(index));
        QCOMPARE(screen.askedAbout, asked);
        QCOMPARE(screen.finished + screen.cancelled, 0);
    }

    void tapOnTargetMovesOnWhateverTheAnswer() {
        TourScreen screen;
        screen.answer = false;
        screen.start(screen.targets(), sentences, screen.options(true));
        QTRY_VERIFY(screen.focusedOn(0));
        QTRY_COMPARE(m_engine->spoken().size(), 1);

        // A press on the shade only silences the tour.
        m_engine->calls.clear();
        // (300, 200) lies outside the first highlight, which spans x 8–191 and y 8–71.
        QTest::mouseClick(screen.overlay(), Qt::LeftButton, {}, QPoint(300, 200));
        QCOMPARE(m_engine->calls, QStringList{u"stop"_s});
        QVERIFY(screen.askedAbout.isEmpty());
        QVERIFY(screen.focusedOn(0));

        // A tap at the highlight's centre still asks about the target but moves on regardless of
        // the false answer.
        QTest::mouseClick(screen.overlay(), Qt::LeftButton, {}, screen.overlay()->highlightRect().center());
        QCOMPARE(screen.askedAbout, QStringList{u"approvazioni"_s});
        QTRY_VERIFY(screen.focusedOn(1));
    }

    void targetNotOnScreenEndsTheTourAsFinished_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("hidden") << u"hidden"_s;
        QTest::newRow("destroyed") << u"destroyed"_s;
    }
    // Hiding or deleting the middle target before Avanti ends the tour as finished rather than
    // cancelled, and the completion sentence is still spoken.
    void targetNotOnScreenEndsTheTourAsFinished() {
        QFETCH(QString, how);
        TourScreen screen;
        screen.start(screen.targets(), sentences, screen.options());
        QTRY_VERIFY(screen.focusedOn(0));
        if (how == u"hidden"_s)
            screen.middle->hide();
        else
            delete screen.middle;

        screen.press("tourNextButton");
        QTRY_COMPARE(screen.finished, 1);
        QCOMPARE(screen.cancelled, 0);
        QTRY_VERIFY(screen.overlayGone());
        QTRY_COMPARE(m_engine->spoken().last(), TutorialSession::completionSentence);
    }

    void stopDuringTheSpeechPauseSaysNothing() {
        TourScreen screen;
        // Stop at the moment the sentence's own silencing has run, i.e. inside its short pause.
        m_engine->onCall = [&screen](const QString& call) {
            if (call == u"stop"_s && screen.session->currentTargetId()) {
                // Queued with the session as context, so the stop runs just after the engine's
                // stop, inside the pause, and is dropped if the session goes away.
                QTimer::singleShot(0, screen.session.get(), [&screen] { screen.session->stop(); });
            }
        };
        screen.start(screen.targets(), sentences, screen.options());
        // The set-up calls made during start are dropped, so the checks below concern only the
        // first target.
        m_engine->calls.clear(); // the engine set-up is done; the first target is not shown yet
        QTRY_VERIFY(screen.session->isStopped());
        QTest::qWait(200);
        QVERIFY(m_engine->spoken().isEmpty());
        // No setVolume 1 call may reach the engine once set-up is done.
        QVERIFY(!m_engine->calls.contains(u"setVolume 1"_s));
        QVERIFY(screen.overlayGone());
        // A plain stop reports neither finish nor cancel.
        QCOMPARE(screen.finished + screen.cancelled, 0);
    }

    void laterStopSilencesTheCompletionSentence() {
        TourScreen screen;
        // A single target with no sentences, so the completion sentence is the only thing the tour
        // would say.
        screen.start(screen.targets().mid(2), {}, screen.options());
        QTRY_VERIFY(screen.focusedOn(0));
        screen.press("tourNextButton");
        QTRY_COMPARE(screen.finished, 1);
        // The screen closes right away: the completion sentence never starts.
        screen.session->stop();
        // The completion sentence starts after a delay, and the stop right after finish cancels
        // it.
        QTest::qWait(200);
        QVERIFY(m_engine->spoken().isEmpty());
    }

    // Whatever the machine has installed (an engine, a broken one or none), a tour runs to its end.
    void systemSpeakerNeverHoldsATourUp() {
        // Unlike the recording engine, this one depends on the machine, so the test only asks that
        // the tour still ends.
        TutorialSession::setSpeechEngine(std::make_shared<QtSpeechEngine>());
        TourScreen screen;
        screen.start(screen.targets().mid(0, 1), sentences, screen.options());
        QTRY_VERIFY(screen.focusedOn(0));
        screen.press("tourNextButton");
        QTRY_COMPARE(screen.finished, 1);
        QTRY_VERIFY(screen.overlayGone());
        // Stops the session explicitly so no speech outlives the test.
        screen.session->stop();
    }

    void offScreenTargetIsScrolledIntoView() {
        QWidget window;
        window.resize(400, 600);
        auto* area = new QScrollArea(&window);
        area->setGeometry(0, 0, 400, 600);
        auto* content = new QWidget;
        content->resize(380, 3000);
        auto* target = new QPushButton(u"Documenti"_s, content);
        target->setGeometry(20, 2000, 160, 50);
        area->setWidget(content);
        window.show();

        TutorialSession session;
        // A single target with no sentences and default options.
        QCoro::waitFor(session.showTutorial(
            &window,
            {TourTarget::step(u"documenti"_s, target, TourTarget::CardSide::Above, u"📄 Documenti"_s, u"."_s)},
            {}));
        QTRY_VERIFY(session.coachMark() && session.coachMark()->isFocused());
        const int viewport = area->viewport()->height();
        // The target's top is left at 0.4 of the free viewport height above it. For a 600-high
        // viewport: 2000 - 0.4 × (600 - 50) = 1780.
        QCOMPARE(area->verticalScrollBar()->value(), int(std::lround(2000 - 0.4 * (viewport - 50))));
        // The highlight surrounds the target where it now stands, with 12 of space.
        const QRect onScreen(target->mapTo(&window, QPoint()), target->size());
        QTRY_COMPARE(session.coachMark()->highlightRect(), onScreen.adjusted(-12, -12, 12, 12));
    }

    // The card stands on the side its step asks for, 20 away from the highlight and from the window's
    // edges; a side without room for it sends it to the other side rather than over the target.
    void cardStandsBesideItsTargetWithFreeSpace_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<TourTarget::CardSide>("asked");
        QTest::addColumn<QString>("text");
        QTest::addColumn<TourTarget::CardSide>("shown");
        using Side = TourTarget::CardSide;
        // Six repeats make the text wrap over several lines, so the card is tall enough not to fit
        // below the bottom target.
        const QString longText = u"Una frase lunga che va a capo più volte. "_s.repeated(6);
        QTest::newRow("below a target at the top") << 0 << Side::Below << u"Breve."_s << Side::Below;
        QTest::newRow("above a target at the bottom") << 2 << Side::Above << longText << Side::Above;
        // Below the bottom target's highlight (628–691) a card would start at 712, past the
        // 700-high window, so it goes above.
        QTest::newRow("below asked, no room below the bottom target")
            << 2 << Side::Below << longText << Side::Above;
        // Above the top target's highlight, which starts at 8, nothing fits, so the card goes
        // below even for short text.
        QTest::newRow("above asked, no room above the top target")
            << 0 << Side::Above << u"Breve."_s << Side::Below;
    }
    void cardStandsBesideItsTargetWithFreeSpace() {
        QFETCH(int, index);
        QFETCH(TourTarget::CardSide, asked);
        QFETCH(QString, text);
        QFETCH(TourTarget::CardSide, shown);
        TourScreen screen;
        const TourTarget chosen = screen.targets().at(index);
        // The same widget as the chosen target, with the asked side and a two-line title swapped
        // in.
        screen.start({TourTarget::step(chosen.id, chosen.key, asked,
                                       u"📋 Un titolo che occupa due righe intere"_s, text)},
                     {}, screen.options());
        QTRY_VERIFY(screen.focusedOn(0));
        auto* card = qobject_cast<TourStepCard*>(screen.overlay()->card());
        QVERIFY(card);
        const QRect target(chosen.key->mapTo(&screen.window, QPoint()), chosen.key->size());
        const QRect hole = target.adjusted(-12, -12, 12, 12);
        QTRY_COMPARE(screen.overlay()->highlightRect(), hole);
        // The card box is in overlay coordinates, while the highlight is compared in window
        // coordinates.
        const QRect box(card->mapTo(screen.overlay(), QPoint()), card->size());
        QCOMPARE(box.left(), 20);
        // The card spans the width minus 20 on each side. In the 400-wide overlay that is left 20,
        // right 379.
        QCOMPARE(box.right(), screen.overlay()->width() - 20 - 1);
        QVERIFY(box.top() >= 20 && box.bottom() <= screen.overlay()->height() - 20);
        // Below means the card's top is 20 past the highlight's bottom; for the top target that is
        // 71 + 1 + 20 = 92.
        if (shown == TourTarget::CardSide::Below)
            QCOMPARE(box.top(), hole.bottom() + 1 + 20);
        else
            QCOMPARE(box.bottom(), hole.top() - 20 - 1);
        // Title, rule, text from top to bottom; the whole text fits in the card, above its buttons, which
        // stand inside its frame.
        QVERIFY(card->titleLabel()->geometry().bottom() < card->rule()->geometry().top());
        QVERIFY(card->rule()->geometry().bottom() < card->textLabel()->geometry().top());
        QCOMPARE(card->text(), text);
        for (const char* name : {"tourCloseButton", "tourNextButton"}) {
            auto* button = screen.overlay()->findChild<QPushButton*>(QString::fromLatin1(name));
            // Going through global coordinates places the button in the card's coordinates
            // wherever it sits in the widget tree.
            const QRect inCard(card->mapFromGlobal(button->mapToGlobal(QPoint())), button->size());
            QVERIFY2(card->frame().contains(inCard), name);
            // The text ends above each button, so the whole text stays visible and clear of them.
            QVERIFY2(card->textLabel()->geometry().bottom() < inCard.top(), name);
        }
    }
};

PIMBROOK_TEST_CLASS(TutorialSessionTest)
#include "test_tutorial_session.moc"
