#pragma once

// What a page with a guided tour owns: the anchors it attaches to its controls, and the one running
// TutorialSession. The steps are data kept beside the page (a TourStep table); each step names the anchor
// of the control it highlights. A new tour stops the running one, and so does the page going away or
// being hidden by the navigation. A tour that ends with the closing sentence hands its session to the
// window, so that a page closing at the end (onFinish) does not cut the sentence short.
//
//   m_tour = new TourHost(this);
//   m_tour->attach(u"staff"_s, staffTile);                       // whenever the control is (re)made
//   connect(help, &QToolButton::clicked, this, [this] { m_tour->start(adminHomeTourSteps(true)); });
//
//   // A tour the page opens with: asked again whenever the body shows something new, until it answers.
//   m_tour->startWhen(m_body, [this]() -> std::optional<QList<TourStep>> {
//       if (!m_tour->anchor(u"alunno"_s)) return std::nullopt;
//       return classTourSteps();
//   });

#include "services/tour/tour_narrator.h"
#include "widgets/tour_overlay.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class AsyncBody;
class TutorialSession;

struct TourStep {
    QString id;     // unique within the tour; the key of its sentence
    QString target; // the anchor of the control to highlight
    TourTarget::CardSide side = TourTarget::CardSide::Below;
    QString title; // the card's two texts
    QString text;
    QString spoken; // read when the step is shown; empty: the step is shown in silence
    TextStyle textStyle = TextStyle::footnote; // the size of the card's text
};

class TourHost : public QObject {
    Q_OBJECT

public:
    explicit TourHost(QWidget* page);
    ~TourHost() override;

    // Names `control` as the anchor `name` (replacing the previous control of that name).
    void attach(const QString& name, QWidget* control);
    QWidget* anchor(const QString& name) const;

    // Stops the running tour and starts `steps` from the first. A step whose anchor is attached to no
    // control on screen ends the tour there.
    void start(const QList<TourStep>& steps, TutorialOptions options = {});

    // Answers the steps once the page can show them, nothing before.
    using Ready = std::function<std::optional<QList<TourStep>>()>;
    // Starts a tour once: `ready` is asked while the page is shown, whenever `body` shows something new
    // and when the page comes on screen, until it answers. A page without a body passes none and calls
    // contentChanged() when what it shows changes.
    void startWhen(AsyncBody* body, Ready ready, TutorialOptions options = {});
    // The common case: `steps` once `body` has left its loading state (data, empty or an error).
    void startWhenLoaded(AsyncBody* body, QList<TourStep> steps, TutorialOptions options = {});
    // Asks a waiting `ready` again (after this turn).
    void contentChanged() { scheduleCheck(); }

    // Ends the running tour at once (it reports neither finish nor cancel). Safe from within the tour's
    // own callbacks: the session goes once its call has returned.
    void stop();

    // The latest tour's session, if any (kept after it has ended).
    TutorialSession* session() const;
    bool isRunning() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void scheduleCheck();
    void checkReady();

    QPointer<QWidget> m_page;
    QHash<QString, QPointer<QWidget>> m_anchors;
    QPointer<TutorialSession> m_session;
    QPointer<AsyncBody> m_body;
    Ready m_ready;
    TutorialOptions m_readyOptions;
    bool m_checkPending = false;
};
