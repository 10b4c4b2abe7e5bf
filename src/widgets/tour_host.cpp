/*
 * Runs guided tours on a page. Controls are attached under names, and each step's target is looked
 * up by that name when a tour starts. start turns the steps into TutorialSession targets and runs
 * the session; stop hands the current one to deleteLater. startWhen keeps a readiness callback and
 * checks it again, one queued check at a time, whenever the page is shown or the watched body
 * changes state or gains a child. The first time the callback gives steps while the page is
 * visible, the tour starts, and only once. The host is the page's child and filters the page's
 * events.
 */
#include "widgets/tour_host.h"

#include "utils/run_detached.h"
#include "widgets/async_body.h"
#include "widgets/tutorial_session.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

TourHost::TourHost(QWidget* page)
    : QObject(page)
    , m_page(page) {
    setObjectName(QStringLiteral("tourHost"));
    page->installEventFilter(this);
}

TourHost::~TourHost() {
    if (isRunning()) m_session->stop();
}

void TourHost::attach(const QString& name, QWidget* control) {
    m_anchors.insert(name, control);
}

QWidget* TourHost::anchor(const QString& name) const {
    return m_anchors.value(name);
}

TutorialSession* TourHost::session() const {
    return m_session;
}

bool TourHost::isRunning() const {
    return m_session && !m_session->isStopped();
}

void TourHost::start(const QList<TourStep>& steps, TutorialOptions options) {
    // One tour at a time: any earlier session is stopped first. A step whose target was never
    // attached gets a null anchor.
    stop();
    QList<TourTarget> targets;
    QHash<QString, QString> spoken;
    for (const TourStep& step : steps) {
        targets.append(
            TourTarget::step(step.id, anchor(step.target), step.side, step.title, step.text, step.textStyle));
        if (!step.spoken.isEmpty()) spoken.insert(step.id, step.spoken);
    }
    auto* session = new TutorialSession(this);
    m_session = session;
    // When the tour finishes, the session moves to the page's top-level window if that differs
    // from the page, and then the caller's onFinish runs. The QPointers skip the move once the
    // page or the session is gone.
    if (options.playCompletionSound) {
        QPointer<QWidget> page = m_page;
        QPointer<TutorialSession> finished = session;
        options.onFinish = [page, finished, onFinish = std::move(options.onFinish)] {
            QWidget* window = page ? page->window() : nullptr;
            if (finished && window && window != page) finished->setParent(window);
            if (onFinish) onFinish();
        };
    }
    runDetached(this,
                session->showTutorial(m_page, std::move(targets), std::move(spoken), std::move(options)));
}

void TourHost::startWhen(AsyncBody* body, Ready ready, TutorialOptions options) {
    // Only one body is watched: the previous one's filter and connections are removed first.
    if (m_body) {
        m_body->removeEventFilter(this);
        disconnect(m_body, nullptr, this, nullptr);
    }
    m_body = body;
    m_ready = std::move(ready);
    m_readyOptions = std::move(options);
    if (m_body) {
        m_body->installEventFilter(this);
        connect(m_body, &AsyncBody::stateChanged, this, &TourHost::scheduleCheck);
    }
    // One check right away, in case the body is already ready.
    scheduleCheck();
}

void TourHost::startWhenLoaded(AsyncBody* body, QList<TourStep> steps, TutorialOptions options) {
    QPointer<AsyncBody> watched = body;
    startWhen(
        body,
        [watched, steps = std::move(steps)]() -> std::optional<QList<TourStep>> {
            // Ready once the body has left its loading state, whatever it moved to; a deleted body
            // never becomes ready.
            if (!watched || watched->state() == AsyncBody::State::loading) return std::nullopt;
            return steps;
        },
        std::move(options));
}

void TourHost::stop() {
    if (!m_session) return;
    TutorialSession* session = m_session;
    // Cleared first, so isRunning reports false from here on.
    m_session = nullptr;
    session->stop();
    session->deleteLater();
}

void TourHost::scheduleCheck() {
    // Any number of triggers in one turn give a single check.
    if (!m_ready || m_checkPending) return;
    m_checkPending = true;
    // After the turn that made the new view, once it is laid out.
    QTimer::singleShot(0, this, [this] {
        m_checkPending = false;
        checkReady();
    });
}

void TourHost::checkReady() {
    // Nothing happens while the page is hidden; the next Show schedules the check again.
    if (!m_ready || !m_page || !m_page->isVisible()) return;
    std::optional<QList<TourStep>> steps = m_ready();
    if (!steps) return;
    // Cleared before start, so a later trigger cannot start the tour a second time.
    m_ready = nullptr;
    start(*steps, std::move(m_readyOptions));
}

bool TourHost::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_page) {
        // A minimised window hides its pages too (spontaneously): the tour waits for it.
        if (event->type() == QEvent::Hide && !event->spontaneous() && isRunning()) stop();
        // A page shown again may now be ready.
        if (event->type() == QEvent::Show) scheduleCheck();
    } else if (watched == m_body && event->type() == QEvent::ChildAdded) {
        // A child added to the body (its new view) may mean it has become ready.
        scheduleCheck();
    }
    // The base filter returns false, so every event still reaches its target.
    return QObject::eventFilter(watched, event);
}
