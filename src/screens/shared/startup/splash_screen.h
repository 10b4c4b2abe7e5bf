#pragma once

// The first page of every start ("/splash"). It initialises the backend client from ".env" (once per
// process: a client already in the container is only initialised), plays the intro (logo and name over
// squared paper, then a paper plane that flies, grows and bursts into a pale circle, about 4 s), and at
// 3.9 s, once the initialisation is over, runs the start-up decision (StartupDecision): the forced-update
// dialog or a `go` to where the user lands.
//
// The static layers (paper, soft circles, blur, the logo and the name) are rendered once per size, for
// the frame after the first (which shows the paper's plain colour, the logo not yet visible); a timer
// owned by the page repaints while the animation runs.

#include "widgets/screen_context.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <memory>

class PaperPlaneFlightPainter;
class QTimer;

class SplashScreen : public QWidget {
    Q_OBJECT

public:
    static constexpr int introDurationMs = 1400;
    static constexpr int flightStartMs = 1200;
    static constexpr int flightDurationMs = 2600;
    static constexpr int transitionStartMs = 3200;
    static constexpr int transitionDurationMs = 800;
    static constexpr int decisionAtMs = 3900;

    explicit SplashScreen(const ScreenContext& context, QWidget* parent = nullptr);
    ~SplashScreen() override;

    // The animated values at `elapsedMs` since the page was set up.
    struct Frame {
        qreal logoScale = 0.3;
        qreal logoOpacity = 0;
        qreal textSlide = 0.4; // fraction of the text block's height below its place
        qreal flight = 0;      // eased flight position
        qreal transition = 0;
        qreal contentOpacity = 0; // logo opacity × (1 − 1.5 × transition), clamped
    };
    static Frame frameAt(qint64 elapsedMs);

    // Whether the timeline has reached its end (the page then stays on its pale view).
    bool isAnimationFinished() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void tick();
    void renderStaticLayers();
    QCoro::Task<> startUp();
    void beginStartUp();

    ScreenContext m_context;
    QTimer* m_ticker = nullptr;
    QElapsedTimer m_clock;
    std::unique_ptr<PaperPlaneFlightPainter> m_flight;
    QPixmap m_backdrop;          // paper, circles and blur for the current size
    bool m_layersStale = true;   // rendered a frame after a paint, once the page has its size
    bool m_renderQueued = false; // that rendering is on its way
    bool m_started = false;      // the services are being set up
    QPixmap m_logo;              // the white badge with its shadow and the school icon
    QPixmap m_title;             // the name and the slogan pill
    QSizeF m_logoSize, m_titleSize;
    qreal m_logoMargin = 0;
};
