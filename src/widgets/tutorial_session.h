#pragma once

// Runs one guided tour of one screen: coach marks over the screen's targets, one card per target,
// and a spoken sentence per target through the process's one speech engine. A screen makes a new
// session for each tour it starts and stops the previous one first.
//
//   m_tour = std::make_unique<TutorialSession>();
//   co_await m_tour->showTutorial(this, {TourTarget::step(u"approvazioni"_s, m_approvals, Below, title,
//   text)},
//                                 {{u"approvazioni"_s, sentence}}, {.onFinish = [this] { … }});

#include "widgets/tour_overlay.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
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

class TutorialSession : public QObject {
    Q_OBJECT

public:
    static const QString completionSentence;

    explicit TutorialSession(QObject* parent = nullptr);
    // A session that goes away takes its tour with it (as stop()).
    ~TutorialSession() override;

    // Sets the speech engine up on the first tour of the process, then shows the overlay over
    // `context` starting at the first target. Completes once the overlay is handed over, not when
    // the tour ends.
    QCoro::Task<> showTutorial(QWidget* context, QList<TourTarget> targets, QHash<QString, QString> texts,
                               TutorialOptions options = {});

    // Ends the tour at once: silences the speech and removes the overlay, reporting neither finish
    // nor cancel. Further calls do nothing more.
    void stop();

    bool isStopped() const { return m_isStopped; }
    std::optional<QString> currentTargetId() const { return m_currentTargetId; }
    TourOverlay* coachMark() const { return m_coachMark; }

    // The process's speech engine, made on first use (QTextToSpeech, silent without an engine).
    static std::shared_ptr<SpeechEngine> speechEngine();
    // Replaces the process's engine and forgets that it was set up (tests, or a host that brings
    // its own speaker).
    static void setSpeechEngine(std::shared_ptr<SpeechEngine> engine);
    static bool isSpeechEngineSetUp();

private:
    static QCoro::Task<> initTts();
    QCoro::Task<> beforeFocus(int index);
    QCoro::Task<> onNextPressed();
    void onTargetTapped(int index);
    void onClosePressed();
    void onTourEnded();
    QCoro::Task<> speak(QString text);
    void stopSpeechWithoutWaiting();

    QPointer<TourOverlay> m_coachMark;
    bool m_isStopped = false;
    bool m_stopCalled = false;
    std::optional<QString> m_currentTargetId;
    QList<TourTarget> m_targets;
    QHash<QString, QString> m_texts;
    TutorialOptions m_options;
};
