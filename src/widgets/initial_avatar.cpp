/*
 * Paints a fixed-size round avatar: a disc of the colour at the tint opacity, with the initial
 * centred over it in the full colour and the theme's bold title font.
 */
#include "widgets/initial_avatar.h"

#include "theme/app_theme.h"

#include <QPainter>

InitialAvatar::InitialAvatar(const QString& initial, const QColor& colour, int diameter, qreal tintOpacity,
                             QWidget* parent)
    : QWidget(parent)
    , m_initial(initial)
    , m_colour(colour)
    , m_diameter(diameter)
    , m_opacity(tintOpacity) {
    setFixedSize(diameter, diameter);
    setAccessibleName(initial);
}

void InitialAvatar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor patch = m_colour;
    // This replaces the colour's alpha, so with the default 0.15 the disc is a faint patch while
    // the letter keeps the colour's own alpha.
    patch.setAlphaF(float(m_opacity));
    p.setPen(Qt::NoPen);
    p.setBrush(patch);
    p.drawEllipse(QRectF(rect()));
    p.setPen(m_colour);
    p.setFont(AppTheme::font(TextStyle::title, QFont::Bold));
    p.drawText(rect(), Qt::AlignCenter, m_initial);
}
