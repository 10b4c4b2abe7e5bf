#pragma once

// Runs one guided tour of one screen: coach marks over the screen's targets (shading its whole window),
// one card per target, and the scroll that brings each target into view. What is spoken and when the
// tour moves on or ends is decided by its TourNarrator. "CHIUDI" and Esc close the tour. Screens do not
// use it directly: their TourHost makes one session per tour and stops it when the page goes.
//
//   session->showTutorial(page, {TourTarget::step(u"approvazioni"_s, tile, Below, title, text)},
//                         {{u"approvazioni"_s, sentence}}, {.onFinish = [this] { … }});

#include "services/tour/tour_narrator.h"
#include "widgets/tour_overlay.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>

class SpeechEngine;

class TutorialSession : public QObject {
    Q_OBJECT

public:
    static inline const QString& completionSentence = TourNarrator::completionSentence;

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

    bool isStopped() const { return m_narrator.isStopped(); }
    std::optional<QString> currentTargetId() const { return m_narrator.currentTargetId(); }
    TourOverlay* coachMark() const { return m_coachMark; }

    // The process's speech engine (see TourNarrator).
    static std::shared_ptr<SpeechEngine> speechEngine() { return TourNarrator::speechEngine(); }
    static void setSpeechEngine(std::shared_ptr<SpeechEngine> engine) {
        TourNarrator::setSpeechEngine(std::move(engine));
    }
    static bool isSpeechEngineSetUp() { return TourNarrator::isSpeechEngineSetUp(); }

private:
    QCoro::Task<> beforeFocus(int index);
    QCoro::Task<> onNextPressed();
    void onTourEnded();
    void removeOverlay();

    QPointer<TourOverlay> m_coachMark;
    QList<TourTarget> m_targets;
    QMetaObject::Connection m_pageGone;
    // Last, so it goes first: its own stop on the way out finds the overlay pointer still there.
    TourNarrator m_narrator;
};
