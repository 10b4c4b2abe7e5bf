/*
 * Launches a burst of flying copies of an emoji from the centre of a widget's window. show picks a
 * random direction, distance and turn for each copy and parents a FlyingEmoji to the window. Each
 * FlyingEmoji drives itself with a QVariantAnimation running from 0 to 1. Every step stores the
 * progress, moves the fixed-size box and repaints it, and paintEvent derives opacity, rotation and
 * scale from that same progress. When its animation finishes, a copy calls its callback and
 * schedules its own deletion.
 */
#include "widgets/emoji_explosion.h"

#include "theme/app_theme.h"

#include <QEasingCurve>
#include <QPainter>
#include <QRandomGenerator>
#include <QVariantAnimation>
#include <QtMath>

using namespace Qt::StringLiterals;

namespace {
constexpr int kBox = 160;       // room for a 40-point glyph at up to ~2.2× scale, turned
constexpr qreal kFontSize = 40; // the glyph's size before scaling
} // namespace

void EmojiExplosion::show(QWidget* context, const QString& emoji, int count) {
    if (!context || count <= 0) return;
    QWidget* overlay = context->window();
    // A single generator is seeded from the system source for each burst, so the copies within a
    // burst scatter independently.
    QRandomGenerator random(QRandomGenerator::system()->generate());
    const QPointF start(overlay->width() / 2.0, overlay->height() / 2.0);
    for (int i = 0; i < count; ++i) {
        const qreal u1 = random.generateDouble();
        const qreal u2 = random.generateDouble();
        const qreal u3 = random.generateDouble();
        const qreal angle = u1 * 2 * M_PI;
        // The angle covers the full circle, and the distance from the centre is uniform in 50..250
        // pixels.
        const qreal distance = u2 * 200 + 50;
        const QPointF end = start + QPointF(qCos(angle) * distance, qSin(angle) * distance);
        // The final turn is up to one full revolution; no completion callback is passed from here.
        auto* copy = new FlyingEmoji(emoji, start, end, u3 * 2 * M_PI, {}, overlay);
        copy->show();
        copy->raise();
    }
}

FlyingEmoji::FlyingEmoji(const QString& emoji, QPointF start, QPointF end, qreal rotation,
                         std::function<void()> onDone, QWidget* overlay)
    : QWidget(overlay)
    , m_emoji(emoji)
    , m_start(start)
    , m_end(end)
    , m_rotation(rotation)
    , m_onDone(std::move(onDone)) {
    setObjectName(u"flyingEmoji"_s);
    // Clicks pass through to the page below, and only the glyph is drawn, with no box background.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    resize(kBox, kBox);
    m_animation = new QVariantAnimation(this);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    // Each copy ends at a slightly different time.
    m_animation->setDuration(800 + int(QRandomGenerator::global()->bounded(400)));
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { setProgress(v.toReal()); });
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        // Still shown: report and take this copy off the overlay.
        if (m_onDone) m_onDone();
        deleteLater();
    });
    // Placing the box at progress 0 before starting makes the first paint appear at the start
    // point.
    setProgress(0);
    m_animation->start();
}

int FlyingEmoji::durationMs() const {
    return m_animation->duration();
}

QPointF FlyingEmoji::positionAt(qreal t) const {
    // OutCubic covers most of the way early and slows near the end; at t = 1 the point is exactly
    // m_end.
    const qreal k = QEasingCurve(QEasingCurve::OutCubic).valueForProgress(t);
    return m_start + (m_end - m_start) * k;
}

qreal FlyingEmoji::opacityAt(qreal t) {
    // Opacity stays full for the first half. The second half is then remapped to 0..1, so t = 0.75
    // becomes 0.5, OutQuad gives 0.75, and the opacity is 0.25.
    if (t <= 0.5) return 1.0;
    return 1.0 - QEasingCurve(QEasingCurve::OutQuad).valueForProgress((t - 0.5) / 0.5);
}

qreal FlyingEmoji::scaleAt(qreal t) {
    // Scale runs from 0.5 at t = 0 to 2.0 at t = 1. OutBack overshoots past 1 before settling, so
    // the glyph briefly grows beyond 2.0.
    return 0.5 + 1.5 * QEasingCurve(QEasingCurve::OutBack).valueForProgress(t);
}

void FlyingEmoji::setProgress(qreal t) {
    m_t = t;
    // The glyph's top-left corner sits at (x - 20, y - 20); the box is centred on the glyph.
    const QPointF pos = positionAt(t);
    // With kFontSize at 40 the two offsets cancel, so the glyph centre is the path point itself.
    // The box's top-left corner is then that point minus 80 on each axis.
    const QPointF glyphCentre = pos - QPointF(20, 20) + QPointF(kFontSize / 2, kFontSize / 2);
    move(qRound(glyphCentre.x() - kBox / 2.0), qRound(glyphCentre.y() - kBox / 2.0));
    update();
}

void FlyingEmoji::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setOpacity(opacityAt(m_t));
    p.translate(kBox / 2.0, kBox / 2.0);
    // The turn grows linearly with progress and reaches m_rotation at the end.
    p.rotate(qRadiansToDegrees(m_rotation * m_t));
    const qreal s = scaleAt(m_t);
    p.scale(s, s);
    p.setFont(AppTheme::emojiFont(kFontSize));
    // After the translate, the origin is the middle of the box. The 80-wide text rect is centred
    // on it, so scaling and rotation happen about the glyph's centre.
    p.drawText(QRectF(-kFontSize, -kFontSize, 2 * kFontSize, 2 * kFontSize), Qt::AlignCenter, m_emoji);
}
