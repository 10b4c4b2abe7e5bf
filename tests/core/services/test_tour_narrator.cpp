/*
 * Checks TourNarrator on its own. Before every test a RecordingSpeechEngine is installed through
 * the static setSpeechEngine, so each sentence and engine call can be inspected. A tour starts
 * with begin, which takes the target ids in order, sentences keyed by id, and TutorialOptions. It
 * is then driven by index through enterTarget and targetTapped, and by awaiting nextRequested. It
 * ends through finish, cancel or stop. The screen answers through the onTargetSpoken coroutine in
 * the options, and its boolean answer decides whether "AVANTI" advances.
 */
#include "await_task.h"
#include "recording_speech_engine.h"
#include "services/tour/tour_narrator.h"
#include "test_registry.h"

#include <QSignalSpy>
#include <QTest>

// The tour's speaking and stepping without any overlay: what a target says, whether "AVANTI" moves on,
// and how the tour ends. The overlay's side runs in the UI tests of TutorialSession.
class TourNarratorTest : public QObject {
    Q_OBJECT

    std::shared_ptr<RecordingSpeechEngine> m_engine;

    // Options carrying only the question callback, with every other field left at its default;
    // used where a test only cares about how the answer is handled.
    static TutorialOptions asking(std::function<QCoro::Task<bool>(const QString&)> ask) {
        TutorialOptions options;
        options.onTargetSpoken = std::move(ask);
        return options;
    }

private Q_SLOTS:
    // Runs before each test function and each data row, so spoken() and calls start empty for
    // every case; narrators created afterwards pick up this engine.
    void init() {
        m_engine = std::make_shared<RecordingSpeechEngine>();
        TourNarrator::setSpeechEngine(m_engine);
    }

    void eachTargetSaysItsOwnSentence() {
        TourNarrator narrator;
        narrator.begin({u"approvazioni"_s, u"staff"_s, u"classi"_s},
                       {{u"approvazioni"_s, u"Qui approvi le famiglie."_s}, {u"classi"_s, u"Le classi."_s}},
                       {});
        narrator.enterTarget(0);
        QCOMPARE(narrator.currentTargetId(), u"approvazioni"_s);
        // Polled, since the sentence may reach the engine only after enterTarget has returned.
        QTRY_COMPARE(m_engine->spoken(), QStringList{u"Qui approvi le famiglie."_s});

        // A target without a sentence becomes current in silence.
        narrator.enterTarget(1);
        QCOMPARE(narrator.currentTargetId(), u"staff"_s);
        narrator.enterTarget(2);
        QTRY_COMPARE(m_engine->spoken(), (QStringList{u"Qui approvi le famiglie."_s, u"Le classi."_s}));

        // Outside the tour, or once stopped, nothing changes.
        narrator.enterTarget(3);
        narrator.stop();
        narrator.enterTarget(0);
        // Neither the out-of-range index 3 nor enterTarget(0) after stop moved the tour off index
        // 2.
        QCOMPARE(narrator.currentTargetId(), u"classi"_s);
        // Leaves time for any late speech, which must not arrive: still only the two sentences.
        QTest::qWait(150);
        QCOMPARE(m_engine->spoken().size(), 2);
    }

    void nextMovesOnOnlyWhenTheScreenAgrees_data() {
        QTest::addColumn<int>("answer"); // 0 false, 1 true, 2 throws, 3 no question asked
        QTest::addColumn<bool>("stopFirst");
        QTest::addColumn<bool>("advances");
        QTest::newRow("screen agrees") << 1 << false << true;
        QTest::newRow("screen takes over") << 0 << false << false;
        QTest::newRow("screen fails") << 2 << false << false;
        QTest::newRow("no question") << 3 << false << true;
        // Even a stopped tour still asks the screen (asked holds "staff" in this row) yet does not
        // advance.
        QTest::newRow("stopped tour") << 1 << true << false;
    }
    void nextMovesOnOnlyWhenTheScreenAgrees() {
        QFETCH(int, answer);
        QFETCH(bool, stopFirst);
        QFETCH(bool, advances);
        QStringList asked;
        TourNarrator narrator;
        const auto ask = [&asked, answer](const QString& id) -> QCoro::Task<bool> {
            asked.append(id);
            if (answer == 2) throw std::runtime_error("refused");
            co_return answer == 1;
        };
        // Answer 3 passes default options with no callback, so next advances without asking
        // anything.
        narrator.begin({u"staff"_s}, {}, answer == 3 ? TutorialOptions{} : asking(ask));
        narrator.enterTarget(0);
        if (stopFirst) narrator.stop();

        // awaitTask drives the coroutine to its end; a throwing callback shows up as false, not as
        // an exception.
        QCOMPARE(testsupport::awaitTask(narrator.nextRequested()), advances);
        QCOMPARE(asked, answer == 3 ? QStringList{} : QStringList{u"staff"_s});
        // In every row, the refused and stopped ones included, the speech engine gets a stop call.
        QVERIFY(m_engine->calls.contains(u"stop"_s));
    }

    void aTapTellsTheScreenAndIgnoresItsAnswer() {
        QStringList asked;
        TourNarrator narrator;
        narrator.begin({u"staff"_s}, {}, asking([&asked](const QString& id) -> QCoro::Task<bool> {
                           asked.append(id);
                           co_return false;
                       }));
        // Index 0 passes its id "staff" to the callback; index 4 is past the single target and
        // asks nothing. The false answer does not end the tour.
        narrator.targetTapped(0);
        narrator.targetTapped(4);
        QCOMPARE(asked, QStringList{u"staff"_s});
        QVERIFY(!narrator.isStopped());
    }

    void theTourEndsOnceWhicheverWay_data() {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("completionSound");
        QTest::addColumn<QStringList>("reports");
        QTest::addColumn<QStringList>("spoken");
        // The completion sentence is spoken only when the tour finishes with playCompletionSound
        // set.
        const QStringList completion{TourNarrator::completionSentence};
        QTest::newRow("finished") << u"finish"_s << true << QStringList{u"finish"_s} << completion;
        QTest::newRow("finished quietly")
            << u"finish"_s << false << QStringList{u"finish"_s} << QStringList{};
        // cancel emits stopped before calling onCancel, while finish calls onFinish without
        // emitting stopped.
        QTest::newRow("cancelled") << u"cancel"_s << true << QStringList{u"stopped"_s, u"cancel"_s}
                                   << QStringList{};
        QTest::newRow("stopped") << u"stop"_s << true << QStringList{u"stopped"_s} << QStringList{};
    }
    void theTourEndsOnceWhicheverWay() {
        QFETCH(QString, way);
        QFETCH(bool, completionSound);
        QFETCH(QStringList, reports);
        QFETCH(QStringList, spoken);
        QStringList seen;
        TourNarrator narrator;
        connect(&narrator, &TourNarrator::stopped, this, [&seen] { seen.append(u"stopped"_s); });
        TutorialOptions options;
        options.onFinish = [&seen] { seen.append(u"finish"_s); };
        options.onCancel = [&seen] { seen.append(u"cancel"_s); };
        options.playCompletionSound = completionSound;
        narrator.begin({u"staff"_s}, {}, options);

        if (way == u"finish"_s)
            narrator.finish();
        else if (way == u"cancel"_s)
            narrator.cancel();
        else
            narrator.stop();
        // The overlay reporting its end afterwards changes nothing.
        narrator.finish();

        // Whichever way ended it, the trailing finish added no second report or sentence.
        QVERIFY(narrator.isStopped());
        // Waits for any delayed signal, callback or speech before the comparisons.
        QTest::qWait(150);
        QCOMPARE(seen, reports);
        QCOMPARE(m_engine->spoken(), spoken);
    }
};

PIMBROOK_TEST_CLASS(TourNarratorTest)
#include "test_tour_narrator.moc"
