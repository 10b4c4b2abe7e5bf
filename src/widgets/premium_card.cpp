/*
 * Paints a rounded card that holds one child widget in a zero-spacing vertical layout and can act
 * as a button. The widget's bottom contents margin reserves a gap for the painted shadow, and
 * surfaceRect() leaves that gap out; painting, the hit test on release and setFlat all go through
 * that rect. Hover, press and focus feed the highlight. An optional single-shot timer, started on
 * press, turns a held press into longPressed and clears the press so its release clicks nothing.
 */
#include "widgets/premium_card.h"

#include "theme/app_theme.h"
#include "widgets/accessible_role.h"
#include "widgets/soft_shadow.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

PremiumCard::PremiumCard(QWidget* child, QWidget* parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
    , m_fill(AppTheme::color(AppTheme::surface)) {
    // Translucent so that the area outside the rounded corners and the shadow gap shows what lies
    // behind the card.
    setAttribute(Qt::WA_TranslucentBackground);
    // The gap below is part of the widget so the shadow has room to fall into it.
    setContentsMargins(0, 0, 0, bottomGap);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    if (child) setChild(child);
}

void PremiumCard::setChild(QWidget* child) {
    // The previous child is only scheduled for deletion, so it still exists until control returns
    // to the event loop.
    if (m_child) m_child->deleteLater();
    m_child = child;
    if (child) m_layout->addWidget(child);
}

void PremiumCard::setPadding(int padding) {
    setPadding(QMargins(padding, padding, padding, padding));
}

void PremiumCard::setPadding(const QMargins& padding) {
    m_layout->setContentsMargins(padding);
}

void PremiumCard::setClickable(bool clickable) {
    m_clickable = clickable;
    setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // StrongFocus lets Tab reach a clickable card, and keyPressEvent then clicks it on Enter,
    // Return or Space.
    setFocusPolicy(clickable ? Qt::StrongFocus : Qt::NoFocus);
    setAttribute(Qt::WA_Hover, clickable);
    setAccessibleButton(this, clickable);
}

void PremiumCard::click() {
    // Both the mouse release and the key paths end here, so a disabled or non-clickable card never
    // emits clicked.
    if (m_clickable && isEnabled()) Q_EMIT clicked();
}

void PremiumCard::setOutline(const QColor& color, qreal width) {
    m_outline = color;
    m_outlineWidth = width;
    update();
}

void PremiumCard::setCornerRadius(qreal cornerRadius) {
    m_radius = cornerRadius;
    update();
}

void PremiumCard::setFlat(bool flat) {
    m_flat = flat;
    setContentsMargins(0, 0, 0, flat ? 0 : bottomGap);
    update();
}

void PremiumCard::setLongPressable(bool longPressable) {
    if (!longPressable) {
        delete m_hold;
        m_hold = nullptr;
        return;
    }
    // Turning long presses on again keeps the existing timer instead of adding a second timer and
    // connection.
    if (m_hold) return;
    m_hold = new QTimer(this);
    m_hold->setSingleShot(true);
    m_hold->setInterval(longPressMs);
    connect(m_hold, &QTimer::timeout, this, [this] {
        // The press is used up: its release clicks nothing.
        m_pressed = false;
        update();
        Q_EMIT longPressed();
    });
}

void PremiumCard::setFillColor(const QColor& color) {
    m_fill = color;
    update();
}

QRect PremiumCard::surfaceRect() const {
    // For example, a non-flat card 300×120 has a surface of 300×104, because the 16-pixel gap is
    // dropped.
    return m_flat ? rect() : rect().adjusted(0, 0, 0, -bottomGap);
}

void PremiumCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF surface = surfaceRect();
    QPainterPath path;
    path.addRoundedRect(surface, m_radius, m_radius);
    if (!m_flat) {
        SoftShadow::paint(p, surface, m_radius, QColor(0, 0, 0, 10), 20, QPointF(0, 8));
        p.fillPath(path, m_fill);
    }
    if (m_outline.isValid()) {
        QPainterPath frame;
        // The pen is centred on the path, so an inset of half the width keeps it inside: width 2
        // gives inset 1.
        const qreal inset = m_outlineWidth / 2;
        frame.addRoundedRect(surface.adjusted(inset, inset, -inset, -inset), m_radius, m_radius);
        p.strokePath(frame, QPen(m_outline, m_outlineWidth));
    }
    if (m_clickable && (m_hover || m_pressed || hasFocus())) {
        // Highlight stays inside the rounded corners.
        p.fillPath(path, AppTheme::withOpacity(AppTheme::primary, m_pressed ? 0.12 : 0.05));
    }
}

void PremiumCard::mousePressEvent(QMouseEvent* event) {
    // Only a left press on a clickable card is taken; every other press goes to QWidget.
    if (!m_clickable || event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    m_pressed = true;
    if (m_hold) m_hold->start();
    update();
}

void PremiumCard::mouseReleaseEvent(QMouseEvent* event) {
    // Stopped on any release, so letting go before longPressMs cancels the long press.
    if (m_hold) m_hold->stop();
    if (!m_clickable || !m_pressed) return QWidget::mouseReleaseEvent(event);
    m_pressed = false;
    update();
    // The release must land on the surface: with a 120-tall non-flat card, y = 110 lies in the gap
    // and clicks nothing.
    if (surfaceRect().contains(event->position().toPoint())) click();
}

void PremiumCard::keyPressEvent(QKeyEvent* event) {
    if (m_clickable &&
        (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
        click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PremiumCard::contextMenuEvent(QContextMenuEvent* event) {
    // When long presses are on, a context-menu request emits longPressed at once, without waiting
    // for the timer.
    if (!m_hold) return QWidget::contextMenuEvent(event);
    m_hold->stop();
    m_pressed = false;
    update();
    Q_EMIT longPressed();
}

void PremiumCard::enterEvent(QEnterEvent* event) {
    m_hover = true;
    update();
    QWidget::enterEvent(event);
}

void PremiumCard::leaveEvent(QEvent* event) {
    m_hover = false;
    update();
    QWidget::leaveEvent(event);
}
