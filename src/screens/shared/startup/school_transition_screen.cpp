/*
 * Shows the school between sign-in and the role's home page. An animated glow background sits
 * under an AsyncBody bound to currentSchoolTenantProvider, which fades in through FadeInEffect.
 * When a school arrives, showSchool builds its badge and name and schedules a single move to the
 * destination after leaveDelayMs. With no school or an error, it shows a message with "Riprova",
 * which invalidates the profile and school providers, and "Esci", which signs out once. Every
 * painted part keeps its drawing in a pixmap, so the fade's frames mostly copy pixels.
 */
#include "screens/shared/startup/school_transition_screen.h"

#include "router/router.h"
#include "screens/shared/startup/fade_in_effect.h"
#include "services/platform/app_paths.h"
#include "services/providers/providers.h"
#include "state/provider_container.h"
#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "theme/material_icons.h"
#include "theme/surface_style.h"
#include "utils/run_detached.h"
#include "widgets/async_body.h"
#include "widgets/error_handler.h"
#include "widgets/network_image.h"
#include "widgets/progress_circle.h"
#include "widgets/sign_out_to_login.h"
#include "widgets/soft_shadow.h"
#include "widgets/themed_label.h"
#include "widgets/universal_icon.h"

#include <QCoroTask>
#include <QDebug>
#include <QEasingCurve>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadialGradient>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QtMath>

using namespace Qt::StringLiterals;

namespace {

constexpr QRgb nearBlack = Palette::night;
constexpr QRgb glowViolet = Palette::violet600;
constexpr QRgb blue = Palette::royal600;
constexpr QRgb indigo = Palette::iris600;
constexpr QRgb schoolIconBlue = Palette::blue900;

// Three soft coloured glows drifting over a near-black page, back and forth over 15 s each way. They move
// at most 100 pixels a sweep, so the page is painted once per pixel of movement (about seven times a
// second) and the frames between, such as those of the fade above it, copy that painting.
class AnimatedBackground : public QWidget {
public:
    explicit AnimatedBackground(QWidget* parent)
        : QWidget(parent) {
        setObjectName(u"animatedBackground"_s);
        // paintEvent covers every pixel, so Qt need not clear the background first.
        setAttribute(Qt::WA_OpaquePaintEvent);
        m_controller = new QVariantAnimation(this);
        m_controller->setStartValue(0.0);
        m_controller->setEndValue(1.0);
        m_controller->setDuration(15000);
        connect(m_controller, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            // The value from 0 to 1 is cut into 101 steps, and only a change of step repaints: 15
            // s over 100 steps is 150 ms per step.
            const int step = qRound(value.toReal() * steps);
            if (step == m_step) return;
            m_step = step;
            update();
        });
        connect(m_controller, &QVariantAnimation::finished, this, [this] {
            // Reversing and restarting at each end sweeps the glows back and forth with no jump,
            // since a backward run starts from the value where the forward run ended.
            m_controller->setDirection(m_controller->direction() == QAbstractAnimation::Forward
                                           ? QAbstractAnimation::Backward
                                           : QAbstractAnimation::Forward);
            m_controller->start();
        });
    }

protected:
    void showEvent(QShowEvent*) override {
        // Resumes after a hide or starts the first time, so the animation runs only while the page
        // is shown.
        if (m_controller->state() == QAbstractAnimation::Paused)
            m_controller->resume();
        else if (m_controller->state() == QAbstractAnimation::Stopped)
            m_controller->start();
    }
    void hideEvent(QHideEvent*) override {
        if (m_controller->state() == QAbstractAnimation::Running) m_controller->pause();
    }

    void paintEvent(QPaintEvent* event) override {
        const qreal dpr = devicePixelRatioF();
        // The cached page is repainted only on a new step or a new size or scale; otherwise the
        // exposed part is just copied.
        if (m_paintedStep != m_step || m_painted.size() != size() * dpr) {
            // The same pixels are painted over at each step: a new pixmap would cost its allocation.
            if (m_painted.size() != size() * dpr) {
                m_painted = QPixmap(size() * dpr);
                m_painted.setDevicePixelRatio(dpr);
            }
            QPainter p(&m_painted);
            paintGlows(p, qreal(m_step) / steps);
            m_paintedStep = m_step;
        }
        QPainter p(this);
        // The source rectangle is the exposed rectangle in device pixels.
        p.drawPixmap(event->rect(), m_painted,
                     QRectF(event->rect().topLeft() * dpr, event->rect().size() * dpr));
    }

private:
    // Glow positions per sweep: one step is at most one pixel of movement.
    static constexpr int steps = 100;

    void paintGlows(QPainter& p, qreal t) {
        p.fillRect(rect(), AppTheme::color(nearBlack));
        const qreal w = width(), h = height();
        const qreal dpr = p.device()->devicePixelRatio();
        // Each disc moves at most 100 pixels over a sweep, matching the 100 steps. For example, on
        // a 400 by 800 page at t = 0.5, glow 0 sits at (55, 130).
        glow(p, 0, QRectF(0.2 * w - 50 * t, 0.1 * h + 100 * t, 300, 300), glowViolet, 0.15, dpr);
        glow(p, 1, QRectF(w - (0.1 * w + 60 * t) - 350, h - (0.2 * h - 80 * t) - 350, 350, 350), blue, 0.15,
             dpr);
        glow(p, 2, QRectF(w - (0.4 * w + 50 * t) - 250, 0.4 * h - 50 * t, 250, 250), indigo, 0.10, dpr);
    }

    // A disc seen through a strong blur: full colour in the middle, fading well past its edge. Each glow
    // is drawn once and then moved, as a gradient costs several times what copying its pixels does; and
    // only its top left quarter is drawn, the others being that quarter mirrored.
    void glow(QPainter& p, int index, const QRectF& disc, QRgb colour, qreal opacity, qreal dpr) {
        // The gradient runs 160 pixels past the disc's edge: a 300-pixel disc reaches 310.
        const qreal reach = disc.width() / 2 + 160;
        QImage& image = m_glows[index];
        // Each index always gets the same disc size, so only a change of scale needs a rebuild.
        if (image.isNull() || image.devicePixelRatio() != dpr) {
            // At scale 2, a 310 reach gives a 620-pixel quarter and a 1240-pixel square image.
            const int side = qCeil(reach * dpr);
            QImage quarter(side, side, QImage::Format_ARGB32_Premultiplied);
            quarter.setDevicePixelRatio(dpr);
            quarter.fill(Qt::transparent);
            QPainter painter(&quarter);
            painter.setRenderHint(QPainter::Antialiasing);
            // The centre is the quarter's bottom right corner, so the quarter holds the gradient's
            // top left quarter.
            const QPointF centre(side / dpr, side / dpr);
            QRadialGradient gradient(centre, reach);
            const QColor c = AppTheme::withOpacity(colour, opacity);
            QColor clear = c;
            clear.setAlphaF(0);
            gradient.setColorAt(0, c);
            gradient.setColorAt(0.35, AppTheme::withOpacity(colour, opacity * 0.8));
            gradient.setColorAt(1, clear);
            painter.setPen(Qt::NoPen);
            painter.setBrush(gradient);
            painter.drawEllipse(centre, reach, reach);
            painter.end();
            image = QImage(2 * side, 2 * side, QImage::Format_ARGB32_Premultiplied);
            QPainter whole(&image);
            // Source mode copies the quarters without blending; together they cover the whole
            // unfilled image.
            whole.setCompositionMode(QPainter::CompositionMode_Source);
            // At scale 1 the quarters are placed in device pixels, matching the side offsets.
            quarter.setDevicePixelRatio(1);
            whole.drawImage(0, 0, quarter);
            whole.drawImage(side, 0, quarter.mirrored(true, false));
            whole.drawImage(0, side, quarter.mirrored(false, true));
            whole.drawImage(side, side, quarter.mirrored(true, true));
            whole.end();
            image.setDevicePixelRatio(dpr);
        }
        const QPointF corner = disc.center() - QPointF(image.width(), image.height()) / (2 * dpr);
        // The corner is rounded to whole device pixels so the image is copied without resampling.
        p.drawImage(QPointF(qRound(corner.x() * dpr) / dpr, qRound(corner.y() * dpr) / dpr), image);
    }

    QImage m_glows[3];
    QVariantAnimation* m_controller;
    int m_step = 0;
    // -1 matches no step, so the first paint always renders.
    int m_paintedStep = -1;
    QPixmap m_painted;
};

// A widget's own painting, kept until its size, its scale or what it shows changes: the page fades in
// over the first second, and each frame paints the widgets under the fade again.
class PaintCache {
public:
    void draw(QWidget* widget, const QString& key, const std::function<void(QPainter&)>& paint) {
        const qreal dpr = widget->devicePixelRatioF();
        const QSize pixels = (QSizeF(widget->size()) * dpr).toSize();
        // A changed key, size or scale reallocates and repaints; otherwise only the kept pixmap is
        // drawn.
        if (key != m_key || m_picture.size() != pixels || m_picture.devicePixelRatio() != dpr) {
            m_key = key;
            m_picture = QPixmap(pixels);
            m_picture.setDevicePixelRatio(dpr);
            m_picture.fill(Qt::transparent);
            QPainter painter(&m_picture);
            paint(painter);
        }
        QPainter(widget).drawPixmap(0, 0, m_picture);
    }

private:
    QString m_key;
    QPixmap m_picture;
};

// Text with a soft dark shadow under it.
class ShadowedLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent*) override {
        const QColor colour = palette().color(QPalette::WindowText);
        // The key joins text, font and colour, so a change to any of them repaints.
        m_cache.draw(this, text() + font().toString() + colour.name(QColor::HexArgb), [&](QPainter& p) {
            p.setRenderHint(QPainter::TextAntialiasing);
            p.setFont(font());
            const int flags = Qt::AlignCenter | Qt::TextWordWrap;
            // Three shadow copies offset down by 4, 3 and 2 pixels, each black at alpha 40, stack
            // darker near the text.
            for (int i = 3; i >= 1; --i) {
                p.setPen(AppTheme::color(Palette::withAlpha(Palette::black, 40)));
                p.drawText(rect().translated(0, i + 1), flags, text());
            }
            p.setPen(colour);
            p.drawText(rect(), flags, text());
        });
    }

private:
    PaintCache m_cache;
};

// The white round badge with the school's logo, or the school icon when there is none.
class LogoBadge : public QWidget {
public:
    static constexpr int diameter = 160;
    static constexpr int margin = 24;

    LogoBadge(const QString& logoUrl, QWidget* parent)
        : QWidget(parent)
        , m_iconOnly(logoUrl.isEmpty()) {
        // Same name as the main shell's logo button: the badge lands there.
        setObjectName(u"school_logo_badge"_s);
        // 208 pixels square: the 160-pixel circle with 24 pixels on each side.
        setFixedSize(diameter + 2 * margin, diameter + 2 * margin);
        if (!m_iconOnly) {
            auto* image = new NetworkImage(this);
            image->setObjectName(u"schoolLogoImage"_s);
            image->setCircle(true);
            image->setPlaceholderIcon(MaterialIcons::school);
            // A failed load shows the school placeholder icon.
            image->setPlaceholderOnFailure(true);
            image->setGeometry(margin, margin, diameter, diameter);
            image->setUrl(QUrl(logoUrl));
        }
    }
    bool showsIcon() const { return m_iconOnly; }

protected:
    void paintEvent(QPaintEvent*) override {
        // An empty key means the badge is repainted only on a change of size or scale; the image
        // child paints over the white circle by itself.
        m_cache.draw(this, {}, [this](QPainter& p) {
            p.setRenderHint(QPainter::Antialiasing);
            const QRectF circle(margin, margin, diameter, diameter);
            SoftShadow::paint(p, circle, diameter / 2.0,
                              AppTheme::color(Palette::withAlpha(Palette::black, 90)), 20, QPointF(0, 10));
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            p.drawEllipse(circle);
            if (m_iconOnly)
                UniversalIcon::paint(p, QRectF(circle.center() - QPointF(40, 40), QSizeF(80, 80)),
                                     IconData::material(MaterialIcons::school),
                                     AppTheme::color(schoolIconBlue));
        });
    }

private:
    PaintCache m_cache;
    bool m_iconOnly;
};

} // namespace

SchoolTransitionScreen::SchoolTransitionScreen(QString role, const ScreenContext& context, QWidget* parent)
    : QWidget(parent)
    , m_role(std::move(role))
    , m_context(context) {
    setObjectName(u"SchoolTransitionScreen"_s);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    // The background and the body share cell 0,0, so the body lies on top of it.
    grid->addWidget(new AnimatedBackground(this), 0, 0);

    // The page's own views: white on the dark background, with "Riprova" and "Esci" after a failure.
    m_body = new AsyncBody(
        context, currentSchoolTenantProvider,
        [this](const std::optional<SchoolTenant>& tenant) { return showSchool(tenant); },
        // Until the school is shown, a value being recomputed may still be the previous account's school.
        {.errorPrefix = QString(),
         .loading =
             [] {
                 auto* box = new QWidget;
                 auto* spinner = new ProgressCircle(40, box);
                 spinner->setObjectName(u"transitionLoading"_s);
                 spinner->setColor(Qt::white);
                 auto* layout = new QVBoxLayout(box);
                 layout->addWidget(spinner, 0, Qt::AlignCenter);
                 return box;
             },
         .error =
             [this](const QString& text, const std::function<void()>&) {
                 qDebug().noquote() << u"Errore caricamento scuola: "_s + text;
                 return buildMessage(u"Errore"_s, AppTheme::color(AppTheme::errorRed), true);
             },
         .settledFirst = true},
        this);
    grid->addWidget(m_body, 0, 0);

    // Over the whole page, an opacity effect would render and blend the whole page at every frame.
    auto* opacity = new FadeInEffect(m_body);
    // The body starts fully transparent.
    opacity->setOpacity(0);
    m_body->setGraphicsEffect(opacity);
    m_fade = new QVariantAnimation(this);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    m_fade->setDuration(fadeDurationMs);
    // InQuad starts slowly and speeds up toward full opacity.
    m_fade->setEasingCurve(QEasingCurve::InQuad);
    connect(m_fade, &QVariantAnimation::valueChanged, opacity,
            [opacity](const QVariant& value) { opacity->setOpacity(value.toReal()); });
    // Once visible the effect only costs painting time.
    connect(m_fade, &QVariantAnimation::finished, m_body, [this] { m_body->setGraphicsEffect(nullptr); });
    m_fade->start();
}

SchoolTransitionScreen::~SchoolTransitionScreen() = default;

QString SchoolTransitionScreen::destination() const {
    // Falls back to the login page when the role has no home.
    return AppPaths::roleHome(m_role).value_or(AppPaths::login);
}

SchoolTransitionScreen::Content SchoolTransitionScreen::content() const {
    switch (m_body->state()) {
    case AsyncBody::State::loading:
        return Content::Loading;
    case AsyncBody::State::error:
        return Content::Error;
    default:
        // A loaded body can hold an empty value, which only m_hasSchool, set by showSchool, tells
        // apart.
        return m_hasSchool ? Content::School : Content::NoSchool;
    }
}

QWidget* SchoolTransitionScreen::showSchool(const std::optional<SchoolTenant>& tenant) {
    m_hasSchool = tenant.has_value();
    if (!tenant) return buildMessage(u"Nessun dato scuola"_s, Qt::white, true);
    // However often the school is rebuilt, only one leave is scheduled, and it is not cancelled.
    if (!m_leaveScheduled) {
        m_leaveScheduled = true;
        QTimer::singleShot(leaveDelayMs, this, &SchoolTransitionScreen::leave);
    }
    return buildSchool(*tenant);
}

QWidget* SchoolTransitionScreen::buildSchool(const SchoolTenant& tenant) {
    auto* box = new QWidget;
    box->setObjectName(u"transitionSchool"_s);
    auto* layout = new QVBoxLayout(box);
    layout->setSpacing(8);
    layout->addStretch(1);
    layout->addWidget(new LogoBadge(tenant.logoUrl.value_or(QString()), box), 0, Qt::AlignHCenter);
    layout->addSpacing(8);

    // A school row without a name shows a fixed placeholder name.
    auto* name = new ShadowedLabel(tenant.name.value_or(u"Pimbrook School"_s), box);
    name->setObjectName(u"transitionSchoolName"_s);
    name->setFont(AppTheme::font(TextStyle::displayLarge, QFont::Bold));
    Style::textColour(name, Qt::white);
    name->setAlignment(Qt::AlignCenter);
    name->setWordWrap(true);
    name->setMinimumHeight(44);
    layout->addWidget(name);

    auto* status = themedLabel(u"Accesso in corso..."_s, AppTheme::font(TextStyle::bodyLarge),
                               AppTheme::withOpacity(Palette::white, 0.8), box);
    status->setObjectName(u"transitionStatus"_s);
    status->setAlignment(Qt::AlignCenter);
    layout->addWidget(status);
    layout->addStretch(1);
    return box;
}

QWidget* SchoolTransitionScreen::buildMessage(const QString& text, const QColor& colour, bool withActions) {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setSpacing(20);
    layout->addStretch(1);
    auto* label = themedLabel(text, AppTheme::font(TextStyle::headline), colour, box);
    label->setObjectName(u"transitionMessage"_s);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    if (withActions) {
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        row->addStretch(1);
        auto* retry = new QPushButton(u"Riprova"_s, box);
        retry->setObjectName(u"transitionRetry"_s);
        retry->setAccessibleName(u"Riprova"_s);
        Style::button(retry, ButtonVariant::primary);
        connect(retry, &QPushButton::clicked, this, &SchoolTransitionScreen::retry);
        auto* exit = new QPushButton(u"Esci"_s, box);
        exit->setObjectName(u"transitionExit"_s);
        exit->setAccessibleName(u"Esci"_s);
        Style::button(exit, ButtonVariant::outlined, {.colour = Qt::white});
        connect(exit, &QPushButton::clicked, this, &SchoolTransitionScreen::signOut);
        row->addWidget(retry);
        row->addWidget(exit);
        row->addStretch(1);
        layout->addLayout(row);
    }
    layout->addStretch(1);
    return box;
}

void SchoolTransitionScreen::leave() {
    m_context.go(destination());
}

void SchoolTransitionScreen::retry() {
    // The profile too: a profile that could not be read counts as none, and the school follows it.
    m_context.container().invalidate(currentUserProfileProvider);
    // The school provider is invalidated as well, so a retry reloads it even when the profile does
    // not change.
    m_context.container().invalidate(currentSchoolTenantProvider);
}

void SchoolTransitionScreen::signOut() {
    // The flag is never cleared, so a screen signs out at most once, however often "Esci" is
    // tapped.
    if (m_signingOut) return;
    m_signingOut = true;
    runDetached(this, signOutFromPage(this, m_context.container(), m_context.router()));
}
