#include "services/tutorial_session.h"

#include "services/tour/qt_speech_engine.h"
#include "services/tour/speech_engine.h"
#include "services/tour/voice_choice.h"

#include <QAbstractScrollArea>
#include <QCoroTimer>
#include <QDebug>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

using namespace Qt::StringLiterals;

const QString TutorialSession::completionSentence =
    u"Presentazione completata. Tutte le funzioni principali sono state illustrate."_s;

namespace {

std::shared_ptr<SpeechEngine>& engineSlot() {
    static std::shared_ptr<SpeechEngine> engine;
    return engine;
}

bool& engineSetUp() {
    static bool initialized = false;
    return initialized;
}

QCoro::Task<> alreadyDone() {
    co_return;
}

QCoro::Task<> pause(int msecs) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(msecs);
    co_await timer;
}

constexpr int scrollMs = 200;
constexpr qreal scrollAlignment = 0.4;

// Where a bar must stand so that an item at `leading` with `extent` sits at the alignment point.
int alignedValue(const QScrollBar* bar, int leading, int extent, int viewport) {
    const int wanted = int(std::lround(leading - scrollAlignment * (viewport - extent)));
    return std::clamp(wanted, bar->minimum(), bar->maximum());
}

// Scrolls the nearest scroll area holding `target` so the target comes into view; completes once
// the scroll has had its time.
QCoro::Task<> scrollIntoView(QPointer<QWidget> target) {
    QScrollArea* area = nullptr;
    for (QWidget* w = target ? target->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto* candidate = qobject_cast<QScrollArea*>(w);
            candidate && candidate->widget() && candidate->widget()->isAncestorOf(target)) {
            area = candidate;
            break;
        }
    }
    if (!area) co_return;
    const QPoint position = target->mapTo(area->widget(), QPoint(0, 0));
    const QSize viewport = area->viewport()->size();
    auto* group = new QParallelAnimationGroup(area);
    const std::pair<QScrollBar*, int> moves[] = {
        {area->verticalScrollBar(),
         alignedValue(area->verticalScrollBar(), position.y(), target->height(), viewport.height())},
        {area->horizontalScrollBar(),
         alignedValue(area->horizontalScrollBar(), position.x(), target->width(), viewport.width())},
    };
    for (const auto& [bar, value] : moves) {
        if (bar->value() == value) continue;
        auto* animation = new QPropertyAnimation(bar, "value", group);
        animation->setDuration(scrollMs);
        animation->setEasingCurve(QEasingCurve::InOutCubic);
        animation->setStartValue(bar->value());
        animation->setEndValue(value);
        group->addAnimation(animation);
    }
    if (group->animationCount() == 0) {
        delete group;
        co_return;
    }
    QPointer<QParallelAnimationGroup> scroll(group);
    group->start(QAbstractAnimation::DeleteWhenStopped);
    // A fixed wait rather than the group's signal, which never comes when the area goes away
    // meanwhile; a scroll the timer outran is brought to its end.
    co_await pause(scrollMs);
    if (scroll && scroll->state() == QAbstractAnimation::Running)
        scroll->setCurrentTime(scroll->totalDuration());
}

} // namespace

TutorialSession::TutorialSession(QObject* parent)
    : QObject(parent) {}

TutorialSession::~TutorialSession() {
    stop();
}

std::shared_ptr<SpeechEngine> TutorialSession::speechEngine() {
    auto& engine = engineSlot();
    if (!engine) engine = std::make_shared<QtSpeechEngine>();
    return engine;
}

void TutorialSession::setSpeechEngine(std::shared_ptr<SpeechEngine> engine) {
    engineSlot() = std::move(engine);
    engineSetUp() = false;
}

bool TutorialSession::isSpeechEngineSetUp() {
    return engineSetUp();
}

QCoro::Task<> TutorialSession::initTts() {
    if (engineSetUp()) co_return;
    // Marked before the first wait: a second tour started meanwhile does not set up again, and a
    // failed set-up is not retried.
    engineSetUp() = true;
    const std::shared_ptr<SpeechEngine> engine = speechEngine();

    try {
        co_await engine->setLanguage(u"it-IT"_s);
    } catch (const std::exception& e) {
        qDebug().noquote() << u"TTS - Error setLanguage: "_s + QString::fromUtf8(e.what());
    }

    try {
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
        qDebug().noquote() << u"TTS - Voice selection: "_s + QString::fromUtf8(e.what());
    }
}

QCoro::Task<> TutorialSession::showTutorial(QWidget* context, QList<TourTarget> targets,
                                            QHash<QString, QString> texts, TutorialOptions options) {
    QPointer<TutorialSession> self(this);
    QPointer<QWidget> host(context);
    co_await initTts();
    if (!self || !host) co_return;

    m_isStopped = false;
    m_stopCalled = false;
    if (m_coachMark) m_coachMark->close();
    m_targets = targets;
    m_texts = std::move(texts);
    m_options = std::move(options);

    auto* controls = new TourControls;
    connect(controls, &TourControls::nextClicked, this, [this] { onNextPressed(); });
    connect(controls, &TourControls::closeClicked, this, &TutorialSession::onClosePressed);
    connect(controls, &TourControls::skipClicked, this, &TutorialSession::onClosePressed);

    TourOverlay::Hooks hooks;
    hooks.beforeFocus = [self](int index) { return self ? self->beforeFocus(index) : alreadyDone(); };
    hooks.targetTapped = [self](int index) {
        if (self) self->onTargetTapped(index);
    };
    hooks.shadeTapped = [self](int) {
        if (self) self->stopSpeechWithoutWaiting();
    };
    hooks.finished = [self] {
        if (self) self->onTourEnded();
    };
    m_coachMark = new TourOverlay(host, std::move(targets), TourOverlay::Options{}, std::move(hooks));
    m_coachMark->setControls(controls);
    m_coachMark->start();
}

void TutorialSession::stop() {
    if (m_stopCalled) return;
    m_stopCalled = true;
    m_isStopped = true;
    stopSpeechWithoutWaiting();
    if (m_coachMark) m_coachMark->close();
    m_coachMark = nullptr;
}

void TutorialSession::stopSpeechWithoutWaiting() {
    speechEngine()->stop();
}

QCoro::Task<> TutorialSession::beforeFocus(int index) {
    QPointer<TutorialSession> self(this);
    if (m_isStopped || index < 0 || index >= m_targets.size()) co_return;
    const TourTarget target = m_targets.at(index);
    const std::shared_ptr<SpeechEngine> engine = speechEngine();
    try {
        co_await engine->stop();
    } catch (const std::exception&) {
    }
    if (!self) co_return;
    if (target.key) co_await scrollIntoView(target.key);
    if (!self || m_isStopped) co_return;
    m_currentTargetId = target.id;
    if (const auto sentence = m_texts.constFind(target.id); sentence != m_texts.constEnd())
        speak(*sentence); // not awaited: the highlight moves while the speech starts
}

QCoro::Task<> TutorialSession::onNextPressed() {
    QPointer<TutorialSession> self(this);
    stopSpeechWithoutWaiting();
    if (m_options.onTargetSpoken && m_currentTargetId && !m_currentTargetId->isEmpty()) {
        const auto ask = m_options.onTargetSpoken;
        bool goOn = false;
        try {
            goOn = co_await ask(*m_currentTargetId);
        } catch (const std::exception&) {
            goOn = false;
        }
        if (!self || !goOn) co_return;
    }
    if (!m_isStopped && m_coachMark) m_coachMark->next();
}

void TutorialSession::onTargetTapped(int index) {
    stopSpeechWithoutWaiting();
    if (index < 0 || index >= m_targets.size()) return;
    const QString id = m_targets.at(index).id;
    if (m_options.onTargetSpoken && !id.isEmpty()) m_options.onTargetSpoken(id); // answer ignored
}

void TutorialSession::onClosePressed() {
    const auto onCancel = m_options.onCancel;
    stop();
    if (onCancel) onCancel();
}

void TutorialSession::onTourEnded() {
    if (m_isStopped) return;
    if (m_options.playCompletionSound) speak(completionSentence);
    // The end mark does not cancel the completion sentence; a later stop() does.
    m_isStopped = true;
    m_coachMark = nullptr;
    const auto onFinish = m_options.onFinish;
    if (onFinish) onFinish();
}

QCoro::Task<> TutorialSession::speak(QString text) {
    QPointer<TutorialSession> self(this);
    if (m_isStopped) co_return;
    const std::shared_ptr<SpeechEngine> engine = speechEngine();
    try {
        co_await engine->stop();
        co_await pause(80);
        if (!self || m_stopCalled) co_return;
        co_await engine->setVolume(1.0);
        co_await engine->speak(text);
    } catch (const std::exception& e) {
        qDebug().noquote() << u"TTS - Speak error: "_s + QString::fromUtf8(e.what());
    }
}
