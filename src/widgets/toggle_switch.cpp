/*
 * Draws a switch whose thumb position m_position runs from 0 (off) to 1 (on). toggled calls slide,
 * which either animates the position with a QVariantAnimation or, while the widget is hidden, sets
 * it at once; each animation step stores the value and repaints. paintEvent derives the track, the
 * thumb and their colours from m_position alone, so the colours flip halfway through a slide.
 */
#include "widgets/toggle_switch.h"

#include "theme/app_theme.h"

#include <QPainter>
#include <QVariantAnimation>

namespace {

constexpr int trackWidth = 36;
constexpr int trackHeight = 14;
constexpr int thumbSize = 20;
constexpr int margin = 4; // room for the thumb's shadow and the focus ring

} // namespace

ToggleSwitch::ToggleSwitch(QWidget* parent)
    : QAbstractButton(parent)
    , m_accent(AppTheme::color(AppTheme::primary))
    , m_animation(new QVariantAnimation(this)) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_animation->setDuration(slideMs);
    m_animation->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_position = value.toReal();
        update();
    });
    connect(this, &QAbstractButton::toggled, this, &ToggleSwitch::slide);
}

void ToggleSwitch::setAccentColour(const QColor& colour) {
    m_accent = colour;
    update();
}

QSize ToggleSwitch::sizeHint() const {
    // Track plus half a thumb plus both margins: 36+10+8 = 54 wide, 20+8 = 28 high.
    return {trackWidth + thumbSize / 2 + 2 * margin, thumbSize + 2 * margin};
}

// The whole widget takes clicks, margins included, not only the track.
bool ToggleSwitch::hitButton(const QPoint& pos) const {
    return rect().contains(pos);
}

void ToggleSwitch::slide(bool on) {
    // Stopping first lets a slide that is reversed midway start again from where the thumb is.
    m_animation->stop();
    // A switch set before it is shown (a form being filled) takes its place at once.
    if (!isVisible()) {
        m_position = on ? 1 : 0;
        update();
        return;
    }
    // Starts from the current position, not from 0 or 1.
    m_animation->setStartValue(m_position);
    m_animation->setEndValue(on ? 1.0 : 0.0);
    m_animation->start();
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(margin, margin, -margin, -margin);
    // At the preferred size the inner area is 46 wide, so the thumb travels 26. The track runs
    // between the thumb's two extreme centres and reaches half its own height past each, making it
    // 40 wide.
    const qreal travel = area.width() - thumbSize;
    const QRectF track(area.left() + thumbSize / 2.0 - trackHeight / 2.0,
                       area.center().y() - trackHeight / 2.0, travel + trackHeight, trackHeight);
    const QRectF thumb(area.left() + travel * m_position, area.center().y() - thumbSize / 2.0, thumbSize,
                       thumbSize);

    const QColor offTrack = AppTheme::withOpacity(Palette::black, 0.38);
    // Half strength of the accent; the accent's own alpha is ignored.
    const QColor onTrack = QColor(m_accent.red(), m_accent.green(), m_accent.blue(), 128);
    const QColor offThumb = AppTheme::color(Palette::grey50);
    // The on colours take over once the thumb is past halfway.
    QColor trackColour = m_position >= 0.5 ? onTrack : offTrack;
    QColor thumbColour = m_position >= 0.5 ? m_accent : offThumb;
    if (!isEnabled()) {
        trackColour.setAlphaF(trackColour.alphaF() * 0.5);
        thumbColour = AppTheme::color(Palette::grey400);
    }

    p.setPen(Qt::NoPen);
    p.setBrush(trackColour);
    p.drawRoundedRect(track, trackHeight / 2.0, trackHeight / 2.0);
    // The focus halo is the thumb grown by the margin, which sizeHint leaves room for.
    if (hasFocus()) {
        p.setBrush(AppTheme::withOpacity(m_accent.rgba(), 0.15));
        p.drawEllipse(thumb.adjusted(-margin, -margin, margin, margin));
    }
    // A soft shadow: the thumb's shape, one pixel lower, under the thumb.
    p.setBrush(AppTheme::withOpacity(Palette::black, 0.2));
    p.drawEllipse(thumb.translated(0, 1));
    p.setBrush(thumbColour);
    p.drawEllipse(thumb);
}
