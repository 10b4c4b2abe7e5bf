/*
 * Drives the spoken side of a guided tour. One speech engine and its set-up flag are process-wide,
 * shared by every narrator. Each narrator keeps its tour's targets, sentences and callbacks from
 * begin(). Sentences start without being awaited, and each one first stops the previous one.
 */
#include "services/tour/tour_narrator.h"

#include "services/tour/qt_speech_engine.h"
#include "services/tour/speech_engine.h"
#include "services/tour/voice_choice.h"
#include "utils/error_log.h"

#include <QCoroTimer>
#include <QPointer>
#include <QTimer>

using namespace Qt::StringLiterals;

const QString TourNarrator::completionSentence =
    u"Presentazione completata. Tutte le funzioni principali sono state illustrate."_s;

namespace {

// Function-local statics, built on first call and shared by all narrators.
std::shared_ptr<SpeechEngine>& engineSlot() {
    static std::shared_ptr<SpeechEngine> engine;
    return engine;
}

bool& engineSetUp() {
    static bool initialized = false;
    return initialized;
}

QCoro::Task<> pause(int msecs) {
    // A single-shot timer awaited through QCoro, so the coroutine resumes after msecs without
    // blocking the event loop.
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(msecs);
    co_await timer;
}

} // namespace

TourNarrator::TourNarrator(QObject* parent)
    : QObject(parent) {}

TourNarrator::~TourNarrator() {
    stop();
}

std::shared_ptr<SpeechEngine> TourNarrator::speechEngine() {
    auto& engine = engineSlot();
    if (!engine) engine = std::make_shared<QtSpeechEngine>();
    return engine;
}

void TourNarrator::setSpeechEngine(std::shared_ptr<SpeechEngine> engine) {
    engineSlot() = std::move(engine);
    // A new engine has not been set up yet, so the next setUpSpeech() configures it.
    engineSetUp() = false;
}

bool TourNarrator::isSpeechEngineSetUp() {
    return engineSetUp();
}

QCoro::Task<> TourNarrator::setUpSpeech() {
    if (engineSetUp()) co_return;
    // Marked before the first wait: a second tour started meanwhile does not set up again, and a
    // failed set-up is not retried.
    engineSetUp() = true;
    const std::shared_ptr<SpeechEngine> engine = speechEngine();

    try {
        co_await engine->setLanguage(u"it-IT"_s);
    } catch (const std::exception& e) {
        logError(u"TTS - Error setLanguage: "_s, e);
    }

    // Rate, volume and pitch share one try, so the first refusal skips the rest.
    try {
        // 0.45 is just below the tours' normal 0.5; QtSpeechEngine turns it into -0.1.
        co_await engine->setRate(0.45);
        co_await engine->setVolume(1.0);
        co_await engine->setPitch(1.0);
    } catch (const std::exception&) {
        // The engine's own values are good enough.
    }

    try {
        const QList<SpeechVoice> voices = co_await engine->voices();
        if (voices.isEmpty()) co_return;
        if (const auto chosen = VoiceChoice::choose(voices))
            co_await engine->setVoice(chosen->name, VoiceChoice::localeOf(*chosen));
    } catch (const std::exception& e) {
        logError(u"TTS - Voice selection: "_s, e);
    }
}

void TourNarrator::begin(QStringList targetIds, QHash<QString, QString> texts, TutorialOptions options) {
    // Both flags are reset, so a narrator reused for a new tour can stop and finish again.
    m_isStopped = false;
    m_stopCalled = false;
    m_targetIds = std::move(targetIds);
    m_texts = std::move(texts);
    m_options = std::move(options);
}

QCoro::Task<> TourNarrator::silence() {
    const std::shared_ptr<SpeechEngine> engine = speechEngine();
    try {
        co_await engine->stop();
    } catch (const std::exception&) {
    }
}

void TourNarrator::enterTarget(int index) {
    if (m_isStopped || !isInTour(index)) return;
    m_currentTargetId = m_targetIds.at(index);
    // The target becomes current even when it has no sentence; nothing is said then.
    if (const auto sentence = m_texts.constFind(*m_currentTargetId); sentence != m_texts.constEnd())
        speak(*sentence); // not awaited: the highlight moves while the speech starts
}

QCoro::Task<bool> TourNarrator::nextRequested() {
    // Awaiting onTargetSpoken can delete the narrator, so the guard is checked before any member
    // is read again.
    QPointer<TourNarrator> self(this);
    stopSpeechWithoutWaiting();
    if (m_options.onTargetSpoken && m_currentTargetId && !m_currentTargetId->isEmpty()) {
        const auto ask = m_options.onTargetSpoken;
        bool goOn = false;
        try {
            goOn = co_await ask(*m_currentTargetId);
        } catch (const std::exception&) {
            goOn = false;
        }
        if (!self || !goOn) co_return false;
    }
    // Without a callback the answer depends on the stop flag alone, and a stop during the wait
    // answers false.
    co_return !m_isStopped;
}

void TourNarrator::targetTapped(int index) {
    // Speech stops before the index check, so even a tap outside the tour silences it.
    stopSpeechWithoutWaiting();
    if (!isInTour(index)) return;
    const QString id = m_targetIds.at(index);
    if (m_options.onTargetSpoken && !id.isEmpty()) m_options.onTargetSpoken(id); // answer ignored
}

void TourNarrator::cancel() {
    // The callback is copied first, because a handler of stopped may start a new tour and replace
    // the options.
    const auto onCancel = m_options.onCancel;
    stop();
    if (onCancel) onCancel();
}

void TourNarrator::finish() {
    if (m_isStopped) return;
    if (m_options.playCompletionSound) speak(completionSentence);
    // The end mark does not cancel the completion sentence; a later stop() does.
    m_isStopped = true;
    // Copied so the callback stays alive even if it replaces the options by starting another tour.
    const auto onFinish = m_options.onFinish;
    if (onFinish) onFinish();
}

void TourNarrator::stop() {
    if (m_stopCalled) return;
    m_stopCalled = true;
    m_isStopped = true;
    stopSpeechWithoutWaiting();
    Q_EMIT stopped();
}

void TourNarrator::stopSpeechWithoutWaiting() {
    speechEngine()->stop();
}

QCoro::Task<> TourNarrator::speak(QString text) {
    QPointer<TourNarrator> self(this);
    if (m_isStopped) co_return;
    const std::shared_ptr<SpeechEngine> engine = speechEngine();
    try {
        co_await engine->stop();
        co_await pause(80);
        // Only stop() cancels at this point. finish() calls speak() before it sets m_isStopped, so
        // its completion sentence still plays after this pause.
        if (!self || m_stopCalled) co_return;
        co_await engine->setVolume(1.0);
        co_await engine->speak(text);
    } catch (const std::exception& e) {
        // Errors end here, because the callers do not await this task.
        logError(u"TTS - Speak error: "_s, e);
    }
}
