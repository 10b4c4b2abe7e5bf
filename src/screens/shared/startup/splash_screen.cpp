#include "screens/shared/startup/splash_screen.h"

#include "config/app_version.h"
#include "config/installation_settings.h"
#include "screens/shared/startup/force_update_dialog.h"
#include "screens/shared/startup/grid_paper_painter.h"
#include "screens/shared/startup/paper_plane_flight_painter.h"
#include "screens/shared/startup/splash_blur.h"
#include "services/data/startup_decision.h"
#include "services/platform/backend_client.h"
#include "services/providers/app_environment.h"
#include "services/providers/providers.h"
#include "state/provider_container.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "utils/error_log.h"
#include "utils/run_detached.h"
#include "widgets/error_handler.h"
#include "widgets/soft_shadow.h"
#include "widgets/universal_icon.h"

#include <QDebug>
#include <QEasingCurve>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QWindow>
#include <QtMath>
#include <chrono>
#include <qcorotimer.h>

using namespace Qt::StringLiterals;

namespace {

constexpr QRgb pageBackground = Palette::slate50;
constexpr QRgb skyCircle = Palette::sky100;
constexpr QRgb sandCircle = Palette::sand100;
constexpr QRgb brandBlue = Palette::lightBlue700;
constexpr QRgb titleColour = Palette::slate800;
constexpr int logoDiameter = 130;
constexpr int logoGap = 24;

// The value of a controller running from `startMs` for `durationMs`, 0..1.
qreal controller(qint64 elapsedMs, int startMs, int durationMs) {
    return qBound(0.0, qreal(elapsedMs - startMs) / durationMs, 1.0);
}

// A curve applied over the interval [begin, end] of a controller's value.
qreal interval(qreal value, qreal begin, qreal end, const QEasingCurve& curve) {
    return curve.valueForProgress(qBound(0.0, (value - begin) / (end - begin), 1.0));
}

const QEasingCurve& elasticOut() {
    static const QEasingCurve curve = [] {
        QEasingCurve c(QEasingCurve::OutElastic);
        c.setAmplitude(1.0);
        c.setPeriod(0.4);
        return c;
    }();
    return curve;
}

const QEasingCurve& easeIn() {
    static const QEasingCurve curve = [] {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(0.42, 0), QPointF(1, 1), QPointF(1, 1));
        return c;
    }();
    return curve;
}

// Text drawn with extra space between letters.
QFont spaced(QFont font, qreal spacing) {
    font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return font;
}

QCoro::Task<> initializeServices(state::ProviderContainer& container) {
    try {
        if (auto client = container.read(supabaseClientProvider)) {
            co_await client->auth().initialize();
            co_return;
        }
        auto client = createSupabaseClientFromEnv(container.read(appEnvironmentProvider));
        co_await client->auth().initialize();
        container.setState(supabaseClientProvider, client);
    } catch (const std::exception& error) {
        logError(u"Errore inizializzazione: "_s, error);
    }
}

} // namespace

SplashScreen::SplashScreen(const ScreenContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_flight(std::make_unique<PaperPlaneFlightPainter>()) {
    setObjectName(u"SplashScreen"_s);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_clock.start();
    m_ticker = new QTimer(this);
    m_ticker->setTimerType(Qt::PreciseTimer);
    m_ticker->setInterval(16);
    connect(m_ticker, &QTimer::timeout, this, &SplashScreen::tick);
    m_ticker->start();
    // The backend client and the stored session are set up after the first frame: the decision waits
    // for the animation anyway. A page that is never painted starts a moment later all the same.
    QTimer::singleShot(250, this, &SplashScreen::beginStartUp);
}

void SplashScreen::beginStartUp() {
    if (m_started) return;
    m_started = true;
    runDetached(this, startUp());
}

SplashScreen::~SplashScreen() = default;

SplashScreen::Frame SplashScreen::frameAt(qint64 elapsedMs) {
    Frame f;
    const qreal intro = controller(elapsedMs, 0, introDurationMs);
    const qreal flight =
        elapsedMs >= flightStartMs ? controller(elapsedMs, flightStartMs, flightDurationMs) : 0;
    f.transition =
        elapsedMs >= transitionStartMs ? controller(elapsedMs, transitionStartMs, transitionDurationMs) : 0;
    f.logoScale = 0.3 + 0.7 * interval(intro, 0.0, 0.6, elasticOut());
    f.logoOpacity = interval(intro, 0.0, 0.4, easeIn());
    f.textSlide = 0.4 * (1 - interval(intro, 0.4, 1.0, QEasingCurve(QEasingCurve::OutCubic)));
    f.flight = QEasingCurve(QEasingCurve::InOutCubic).valueForProgress(flight);
    f.contentOpacity = qBound(0.0, f.logoOpacity * (1 - 1.5 * f.transition), 1.0);
    return f;
}

bool SplashScreen::isAnimationFinished() const {
    return m_clock.elapsed() >= transitionStartMs + transitionDurationMs;
}

void SplashScreen::tick() {
    update();
    // After the last frame nothing moves any more.
    if (isAnimationFinished()) m_ticker->stop();
}

void SplashScreen::resizeEvent(QResizeEvent*) {
    // Drawn for the size the first frame has, not for each size the window passes through before.
    m_layersStale = true;
}

void SplashScreen::renderStaticLayers() {
    const qreal dpr = devicePixelRatioF();
    const QSize size = this->size().isEmpty() ? QSize(1, 1) : this->size();

    // Paper and the two soft circles, blurred together. A blur this wide keeps no detail finer than a
    // few pixels, so they are drawn and blurred at a fraction of the size and stretched once: the same
    // look for a fraction of the work (whole-window images cost tens of milliseconds each).
    constexpr qreal reduction = 7.5;
    const QSize small(qMax(1, qCeil(size.width() * dpr / reduction)),
                      qMax(1, qCeil(size.height() * dpr / reduction)));
    QImage backdrop(small, QImage::Format_ARGB32_Premultiplied);
    backdrop.fill(AppTheme::color(pageBackground)); // the last row and column are only partly painted
    {
        QPainter p(&backdrop);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(dpr / reduction, dpr / reduction);
        GridPaperPainter::paint(p, size);
        p.setPen(Qt::NoPen);
        p.setBrush(AppTheme::color(skyCircle));
        p.drawEllipse(QRectF(size.width() + 40 - 280, -60, 280, 280));
        p.setBrush(AppTheme::color(sandCircle));
        p.drawEllipse(QRectF(-60, size.height() + 60 - 300, 300, 300));
    }
    const QImage blurred = SplashBlur::gaussian(backdrop, 30 * dpr / reduction);
    m_backdrop = QPixmap(size * dpr);
    m_backdrop.setDevicePixelRatio(dpr);
    {
        QPainter p(&m_backdrop);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(QPointF(0, 0), size), blurred);
    }

    if (!m_logo.isNull()) return; // the emblem does not depend on the page's size

    // The white badge with its blue-tinted shadow around the school icon.
    m_logoMargin = SoftShadow::extent(28, QPointF(0, 12));
    m_logoSize = QSizeF(logoDiameter, logoDiameter);
    const QSizeF logoBox = m_logoSize + QSizeF(2 * m_logoMargin, 2 * m_logoMargin);
    QPixmap logo((logoBox * dpr).toSize());
    logo.setDevicePixelRatio(dpr);
    logo.fill(Qt::transparent);
    {
        QPainter p(&logo);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF circle(QPointF(m_logoMargin, m_logoMargin), m_logoSize);
        SoftShadow::paint(p, circle, logoDiameter / 2.0, AppTheme::withOpacity(brandBlue, 0.18), 28,
                          QPointF(0, 12));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(circle);
        UniversalIcon::paint(p, QRectF(circle.center() - QPointF(32.5, 32.5), QSizeF(65, 65)),
                             IconData::material(MaterialIcons::school), AppTheme::color(brandBlue));
    }
    m_logo = logo;

    // "Pimbrook" over the slogan pill.
    const QFont nameFont = spaced(AppTheme::font(TextStyle::hero), 1.5);
    const QFont sloganFont = spaced(AppTheme::font(TextStyle::callout, QFont::DemiBold), 1.2);
    const QString name = u"Pimbrook"_s, slogan = u"Crescere, Insieme."_s;
    const QFontMetricsF nameMetrics(nameFont), sloganMetrics(sloganFont);
    const QSizeF nameSize(nameMetrics.horizontalAdvance(name) + 4, nameMetrics.height());
    const QSizeF pillSize(sloganMetrics.horizontalAdvance(slogan) + 36 + 2, sloganMetrics.height() + 12);
    m_titleSize = QSizeF(qMax(nameSize.width(), pillSize.width()), nameSize.height() + 8 + pillSize.height());
    QPixmap title((m_titleSize * dpr).toSize());
    title.setDevicePixelRatio(dpr);
    title.fill(Qt::transparent);
    {
        QPainter p(&title);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setFont(nameFont);
        p.setPen(AppTheme::color(titleColour));
        p.drawText(QRectF(QPointF(0, 0), QSizeF(m_titleSize.width(), nameSize.height())), Qt::AlignCenter,
                   name);
        const QRectF pill(QPointF((m_titleSize.width() - pillSize.width()) / 2, nameSize.height() + 8),
                          pillSize);
        p.setPen(Qt::NoPen);
        p.setBrush(AppTheme::withOpacity(brandBlue, 0.08));
        p.drawRoundedRect(pill, 20, 20);
        p.setFont(sloganFont);
        p.setPen(AppTheme::color(brandBlue));
        p.drawText(pill, Qt::AlignCenter, slogan);
    }
    m_title = title;
}

void SplashScreen::paintEvent(QPaintEvent*) {
    if (!m_started) QTimer::singleShot(0, this, &SplashScreen::beginStartUp);
    // The layers are rendered a frame after this one, not before it: the first frame shows the paper's
    // colour (its blur is all but that colour) while the logo is still transparent, so the window
    // appears without waiting for the blur, the fonts and the icon.
    if (m_layersStale && !m_renderQueued) {
        m_renderQueued = true;
        QTimer::singleShot(m_ticker->interval(), this, [this] {
            m_renderQueued = false;
            m_layersStale = false;
            renderStaticLayers();
            update();
        });
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_backdrop.isNull())
        p.fillRect(rect(), AppTheme::color(pageBackground));
    else if (m_backdrop.deviceIndependentSize().toSize() == size())
        p.drawPixmap(0, 0, m_backdrop);
    else
        p.drawPixmap(rect(), m_backdrop); // the previous size's, until this size's is rendered

    const Frame f = frameAt(m_clock.elapsed());
    if (f.contentOpacity > 0 && !m_logo.isNull()) {
        const qreal columnHeight = m_logoSize.height() + logoGap + m_titleSize.height();
        const qreal top = (height() - columnHeight) / 2;
        const QPointF logoCentre(width() / 2.0, top + m_logoSize.height() / 2);
        p.save();
        p.setOpacity(f.contentOpacity);
        p.translate(logoCentre);
        p.scale(f.logoScale, f.logoScale);
        const QSizeF box = m_logoSize + QSizeF(2 * m_logoMargin, 2 * m_logoMargin);
        p.drawPixmap(QRectF(QPointF(-box.width() / 2, -box.height() / 2), box), m_logo,
                     QRectF(m_logo.rect()));
        p.restore();

        p.save();
        p.setOpacity(f.contentOpacity);
        const QPointF titleTopLeft((width() - m_titleSize.width()) / 2,
                                   top + m_logoSize.height() + logoGap + f.textSlide * m_titleSize.height());
        p.drawPixmap(QRectF(titleTopLeft, m_titleSize), m_title, QRectF(m_title.rect()));
        p.restore();
    }

    m_flight->setProgress(f.flight);
    m_flight->setTransition(f.transition);
    m_flight->paint(p, size());
}

QCoro::Task<> SplashScreen::startUp() {
    QPointer<SplashScreen> self(this);
    state::ProviderContainer& container = m_context.container();
    const ScreenContext context = m_context;
    const QElapsedTimer clock = m_clock;

    co_await initializeServices(container);
    const qint64 remaining = decisionAtMs - clock.elapsed();
    if (remaining > 0) co_await QCoro::sleepFor(std::chrono::milliseconds(remaining));
    if (!self) co_return;

    const auto stillShown = [self] { return !self.isNull(); };
    const StartupOutcome outcome = co_await StartupDecision::run(container.read(supabaseClientProvider),
                                                                 AppVersion::installed(), stillShown);
    if (!self) co_return;
    switch (outcome.kind) {
    case StartupOutcome::Kind::Navigate:
        context.go(outcome.location);
        break;
    case StartupOutcome::Kind::ForceUpdate:
        ForceUpdateDialog::show(self,
                                InstallationSettings::storePageUrl(container.read(appEnvironmentProvider)));
        break;
    case StartupOutcome::Kind::Stop:
        break;
    }
}
