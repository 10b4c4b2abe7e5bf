#pragma once

// What a guided tour says and decides, without drawing anything: the process's one speech engine (set
// up on the first tour), the sentence spoken for each target, whether "AVANTI" moves on, and how the
// tour ends (cancelled, finished with the completion sentence, or stopped). The overlay that shows the
// targets (TutorialSession, in the widgets) reports what the user does and follows `stopped`.

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class SpeechEngine;

struct TutorialOptions {
    // The user closed the tour ("CHIUDI" or a press on the control outside its buttons).
    std::function<void()> onCancel;
    // The tour ended after its last target, or at a target that is no longer on screen.
    std::function<void()> onFinish;
    // The user moved on from a target. After "AVANTI" the answer is awaited and the tour advances
    // only on true (anything else means the screen has taken over); after a tap on the target the
    // answer is ignored.
    std::function<QCoro::Task<bool>(const QString& targetId)> onTargetSpoken;
    // Whether the completion sentence is spoken when the tour ends after its last target.
    bool playCompletionSound = true;
};

class TourNarrator : public QObject {
    Q_OBJECT

public:
    static const QString completionSentence;

    explicit TourNarrator(QObject* parent = nullptr);
    // A narrator that goes away silences its tour (as stop()).
    ~TourNarrator() override;

    // The process's speech engine, made on first use (QTextToSpeech, silent without an engine).
    static std::shared_ptr<SpeechEngine> speechEngine();
    // Replaces the process's engine and forgets that it was set up (tests, or a host that brings
    // its own speaker).
    static void setSpeechEngine(std::shared_ptr<SpeechEngine> engine);
    static bool isSpeechEngineSetUp();
    // Language, rate, volume and voice, once per process; a step that fails keeps the engine's own.
    static QCoro::Task<> setUpSpeech();

    // Starts a tour over the targets with these ids; `texts` holds the sentence of each id that has one.
    void begin(QStringList targetIds, QHash<QString, QString> texts, TutorialOptions options);

    // Before the focus moves to another target: silences the current sentence and waits for it.
    QCoro::Task<> silence();
    // The target at `index` is now highlighted: it becomes the current one and its sentence starts
    // (not awaited). Ignored once stopped or for an index outside the tour.
    void enterTarget(int index);
    // "AVANTI": silences, asks onTargetSpoken about the current target, and answers whether the
    // overlay moves to the next target.
    QCoro::Task<bool> nextRequested();
    // A tap on the highlighted control: silences and tells onTargetSpoken, whose answer is ignored.
    void targetTapped(int index);
    // "CHIUDI" or a skip: stops, then onCancel.
    void cancel();
    // The overlay ran past the last target or lost its target: the completion sentence, then onFinish.
    // Nothing after a stop.
    void finish();

    // Ends the tour at once: silences the speech and emits `stopped`, reporting neither finish nor
    // cancel. Further calls do nothing more until the next begin().
    void stop();
    // Asks the engine to stop without waiting for it (a tap on the shade).
    void stopSpeechWithoutWaiting();

    bool isStopped() const { return m_isStopped; }
    bool isInTour(int index) const { return index >= 0 && index < m_targetIds.size(); }
    std::optional<QString> currentTargetId() const { return m_currentTargetId; }

Q_SIGNALS:
    void stopped();

private:
    QCoro::Task<> speak(QString text);

    bool m_isStopped = false;
    bool m_stopCalled = false;
    std::optional<QString> m_currentTargetId;
    QStringList m_targetIds;
    QHash<QString, QString> m_texts;
    TutorialOptions m_options;
};
