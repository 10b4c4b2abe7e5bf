/*
 * Drives one guided tour from start to end. showTutorial waits for speech setup, hands the target
 * ids and texts to the narrator, then builds a TourOverlay whose hooks reach the session only
 * through a QPointer, so every hook does nothing once the session is gone. Before each target the
 * overlay awaits beforeFocus, which silences speech, scrolls the target into view and only then
 * tells the narrator which target is entered. Every way of stopping ends in the narrator's stopped
 * signal, which removes the overlay.
 */
#include "widgets/tutorial_session.h"

#include <QAbstractScrollArea>
#include <QCoroTimer>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

namespace {

// A task that completes at once, handed to the overlay when the session is gone so it still has
// something to await.
QCoro::Task<> alreadyDone() {
    co_return;
}

// The timer lives in the coroutine frame, so it outlasts the suspension; the coroutine resumes on
// its single timeout.
QCoro::Task<> pause(int msecs) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(msecs);
    co_await timer;
}

constexpr int scrollMs = 200;
// The share of the viewport's free space that goes before the target: 0.4 leaves 40% above it and
// 60% below.
constexpr qreal scrollAlignment = 0.4;

// Where a bar must stand so that an item at `leading` with `extent` sits at the alignment point.
int alignedValue(const QScrollBar* bar, int leading, int extent, int viewport) {
    // Example: leading 500, extent 100, viewport 400 gives 500 - 0.4 * 300 = 380, so the target
    // starts 120 px from the top with 180 px below it.
    const int wanted = int(std::lround(leading - scrollAlignment * (viewport - extent)));
    // An item near the start gives a wanted value below the bar's minimum, and the clamp keeps the
    // bar in its range.
    return std::clamp(wanted, bar->minimum(), bar->maximum());
}

// Scrolls the nearest scroll area holding `target` so the target comes into view; completes once
// the scroll has had its time.
QCoro::Task<> scrollIntoView(QPointer<QWidget> target) {
    QScrollArea* area = nullptr;
    // Only an area whose content widget contains the target is taken, so the walk stops at the
    // scroll area that actually scrolls it.
    for (QWidget* w = target ? target->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto* candidate = qobject_cast<QScrollArea*>(w);
            candidate && candidate->widget() && candidate->widget()->isAncestorOf(target)) {
            area = candidate;
            break;
        }
    }
    // With no target or no such area there is nothing to scroll, and the task completes at once.
    if (!area) co_return;
    // The target's offset within the content widget, which is the space the scroll bars' values
    // measure.
    const QPoint position = target->mapTo(area->widget(), QPoint(0, 0));
    const QSize viewport = area->viewport()->size();
    // Parented to the area, so the group goes with it.
    auto* group = new QParallelAnimationGroup(area);
    const std::pair<QScrollBar*, int> moves[] = {
        {area->verticalScrollBar(),
         alignedValue(area->verticalScrollBar(), position.y(), target->height(), viewport.height())},
        {area->horizontalScrollBar(),
         alignedValue(area->horizontalScrollBar(), position.x(), target->width(), viewport.width())},
    };
    for (const auto& [bar, value] : moves) {
        // A bar already in place gets no animation.
        if (bar->value() == value) continue;
        auto* animation = new QPropertyAnimation(bar, "value", group);
        animation->setDuration(scrollMs);
        animation->setEasingCurve(QEasingCurve::InOutCubic);
        animation->setStartValue(bar->value());
        animation->setEndValue(value);
        group->addAnimation(animation);
    }
    // When neither bar moves, the empty group is deleted and there is no wait.
    if (group->animationCount() == 0) {
        delete group;
        co_return;
    }
    // The group deletes itself when it stops and also goes with the area, so it is followed
    // through a QPointer.
    QPointer<QParallelAnimationGroup> scroll(group);
    group->start(QAbstractAnimation::DeleteWhenStopped);
    // A fixed wait rather than the group's signal, which never comes when the area goes away
    // meanwhile; a scroll the timer outran is brought to its end.
    co_await pause(scrollMs);
    // Jumping to the total duration sets the bars to their final values and stops the group, which
    // then deletes itself.
    if (scroll && scroll->state() == QAbstractAnimation::Running)
        scroll->setCurrentTime(scroll->totalDuration());
}

} // namespace

TutorialSession::TutorialSession(QObject* parent)
    : QObject(parent) {
    // Whatever ends the tour (stop, cancel, the page going), the overlay is removed here.
    connect(&m_narrator, &TourNarrator::stopped, this, &TutorialSession::removeOverlay);
}

TutorialSession::~TutorialSession() {
    // Stops the narrator, whose stopped signal then removes the overlay.
    stop();
}

QCoro::Task<> TutorialSession::showTutorial(QWidget* context, QList<TourTarget> targets,
                                            QHash<QString, QString> texts, TutorialOptions options) {
    QPointer<TutorialSession> self(this);
    QPointer<QWidget> host(context);
    co_await TourNarrator::setUpSpeech();
    // Setting up speech may outlast the session or the page; either gone means no tour is shown.
    if (!self || !host) co_return;

    QStringList ids;
    for (const TourTarget& target : targets)
        ids.append(target.id);
    // The narrator gets the ids in target order, so an overlay index also indexes them.
    m_narrator.begin(ids, std::move(texts), std::move(options));
    // An overlay from an earlier tour is closed before a new one takes its place.
    if (m_coachMark) m_coachMark->close();
    // Kept as a copy because `targets` is moved into the overlay below, while beforeFocus still
    // needs each target's key.
    m_targets = targets;

    auto* controls = new TourControls;
    connect(controls, &TourControls::nextClicked, this, [this] { onNextPressed(); });
    // Close and skip both cancel the tour through the narrator.
    connect(controls, &TourControls::closeClicked, &m_narrator, &TourNarrator::cancel);
    connect(controls, &TourControls::skipClicked, &m_narrator, &TourNarrator::cancel);

    TourOverlay::Hooks hooks;
    hooks.beforeFocus = [self](int index) { return self ? self->beforeFocus(index) : alreadyDone(); };
    hooks.targetTapped = [self](int index) {
        if (self) self->m_narrator.targetTapped(index);
    };
    // Tapping the shade only cuts the speech short; the tour stays where it is.
    hooks.shadeTapped = [self](int) {
        if (self) self->m_narrator.stopSpeechWithoutWaiting();
    };
    hooks.finished = [self] {
        if (self) self->onTourEnded();
    };
    hooks.closeRequested = [self] {
        if (self) self->m_narrator.cancel();
    };
    m_coachMark = new TourOverlay(host, std::move(targets), TourOverlay::Options{}, std::move(hooks));
    m_coachMark->setControls(controls);
    m_coachMark->start();
    // The overlay stands over the page's window, not inside the page: a page that goes takes its
    // running tour with it.
    disconnect(m_pageGone);
    // The old page's connection is dropped first so that only the current page can stop the tour.
    // The connection's context is the session, so it goes when the session does.
    m_pageGone = connect(host, &QObject::destroyed, this, [this] {
        if (!isStopped()) stop();
    });
}

void TutorialSession::stop() {
    m_narrator.stop();
}

void TutorialSession::removeOverlay() {
    if (m_coachMark) m_coachMark->close();
    m_coachMark = nullptr;
}

// Runs in a fixed order: silence, then scroll, then enter. Entering before the scroll ends would
// start speaking about a target that is not yet in view.
QCoro::Task<> TutorialSession::beforeFocus(int index) {
    QPointer<TutorialSession> self(this);
    // A stopped tour or an index outside the targets completes at once.
    if (m_narrator.isStopped() || index < 0 || index >= m_targets.size()) co_return;
    // Taken before any await, since a new tour may replace m_targets meanwhile.
    const QPointer<QWidget> key = m_targets.at(index).key;
    co_await m_narrator.silence();
    if (!self) co_return;
    // A target without a live widget is not scrolled but is still entered.
    if (key) co_await scrollIntoView(key);
    if (!self) co_return;
    m_narrator.enterTarget(index);
}

QCoro::Task<> TutorialSession::onNextPressed() {
    QPointer<TutorialSession> self(this);
    // The narrator decides. False leaves the overlay on the same target.
    const bool advance = co_await m_narrator.nextRequested();
    if (!self || !advance) co_return;
    if (m_coachMark) m_coachMark->next();
}

void TutorialSession::onTourEnded() {
    // After stop or cancel, the overlay has already been handled through stopped, and there is
    // nothing to finish.
    if (m_narrator.isStopped()) return;
    // The overlay removes itself once it has run out of targets.
    m_coachMark = nullptr;
    m_narrator.finish();
}
