/*
 * Draws one rounded bar per page, each with an activeness between 0 and 1 that sets its width and
 * colour and is animated by that bar's own QVariantAnimation. setCurrent() restarts every bar's
 * animation from where it stands, toward 1 for the new page and 0 for the others. Each animation
 * step repaints.
 */
#include "screens/auth/welcome_page_indicator.h"

#include "theme/palette.h"

#include <QPainter>
#include <QVariantAnimation>

namespace {
// An idle bar is 8 wide, the current one 24, with 4 of space on each side of every bar.
constexpr qreal barHeight = 8, shortWidth = 8, longWidth = 24, sideGap = 4;
const QColor activeColour = QColor::fromRgba(Palette::brandNavy);
// Light grey, but dark enough to stand out on the light blue of the page's lower half.
const QColor idleColour = QColor::fromRgba(Palette::pebble);

// Blends each channel linearly: t = 0 gives a, t = 1 gives b and 0.5 the midpoint; alpha is not
// blended.
QColor mix(const QColor& a, const QColor& b, qreal t) {
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t);
}
} // namespace

WelcomePageIndicator::WelcomePageIndicator(int count, QWidget* parent)
    : QWidget(parent)
    , m_count(count) {
    setObjectName(QStringLiteral("pageIndicator"));
    for (int i = 0; i < count; ++i) {
        // The first bar starts fully current, matching m_current's initial 0.
        m_activeness.append(i == 0 ? 1.0 : 0.0);
        auto* animation = new QVariantAnimation(this);
        animation->setDuration(300);
        connect(animation, &QVariantAnimation::valueChanged, this, [this, i](const QVariant& value) {
            m_activeness[i] = value.toReal();
            update();
        });
        m_animations.append(animation);
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void WelcomePageIndicator::setCurrent(int index) {
    if (index == m_current) return;
    m_current = index;
    for (int i = 0; i < m_count; ++i) {
        auto* animation = m_animations.at(i);
        animation->stop();
        // Starting from the present activeness lets a change during an earlier change continue
        // without a jump.
        animation->setStartValue(m_activeness.at(i));
        animation->setEndValue(i == index ? 1.0 : 0.0);
        animation->start();
    }
}

QSize WelcomePageIndicator::sizeHint() const {
    // With four pages: 24 + 3 × 8 + 4 × 2 × 4 = 80 wide and 8 high.
    return QSize(int(longWidth + (m_count - 1) * shortWidth + m_count * 2 * sideGap), int(barHeight));
}

void WelcomePageIndicator::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    qreal total = 0;
    // The total is summed from the present widths, so the row stays centred while bars grow and
    // shrink.
    for (const qreal a : m_activeness)
        total += shortWidth + (longWidth - shortWidth) * a + 2 * sideGap;
    qreal x = (width() - total) / 2;
    for (const qreal a : m_activeness) {
        const qreal w = shortWidth + (longWidth - shortWidth) * a;
        p.setBrush(mix(idleColour, activeColour, a));
        p.drawRoundedRect(QRectF(x + sideGap, (height() - barHeight) / 2, w, barHeight), 4, 4);
        x += w + 2 * sideGap;
    }
}
