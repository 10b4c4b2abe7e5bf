/*
 * Paints a floating action button kept at the bottom-right corner of its anchor widget. The
 * constructor sizes the button, installs itself as an event filter on the anchor and places
 * itself. From then on, every anchor resize or child addition moves it back and raises it. Its
 * widget rect includes 8 px on each side for the painted shadow: fitSize adds that room, and
 * reposition and paintEvent take it back out.
 */
#include "widgets/floating_action_button.h"

#include "theme/app_theme.h"
#include "widgets/soft_shadow.h"
#include "widgets/universal_icon.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

FloatingActionButton::FloatingActionButton(char32_t materialIcon, const QString& label, QWidget* anchor,
                                           const QString& tooltip)
    : QPushButton(label, anchor)
    , m_icon(materialIcon)
    , m_background(AppTheme::color(AppTheme::primary))
    , m_foreground(Qt::white) {
    setCursor(Qt::PointingHandCursor);
    // With no label the tooltip becomes the accessible name, so a round button is still named for
    // screen readers.
    setAccessibleName(label.isEmpty() ? tooltip : label);
    if (!tooltip.isEmpty()) setToolTip(tooltip);
    setFont(AppTheme::font(15, QFont::Bold));
    fitSize();
    if (anchor) anchor->installEventFilter(this);
    reposition();
    raise();
}

void FloatingActionButton::setContent(char32_t materialIcon, const QString& label) {
    m_icon = materialIcon;
    setText(label);
    // An empty label keeps the accessible name the button already had.
    if (!label.isEmpty()) setAccessibleName(label);
    fitSize();
    reposition();
    update();
}

void FloatingActionButton::fitSize() {
    const int shadowRoom = 8;
    if (text().isEmpty()) {
        setFixedSize(56 + shadowRoom * 2, 56 + shadowRoom * 2);
    } else {
        // Left padding 20 px, icon 24, gap 10, label, right padding 24. A 60 px label gives 138
        // px, and with 16 px of shadow room a 154 px wide button.
        const int width = 20 + 24 + 10 + QFontMetrics(font()).horizontalAdvance(text()) + 24;
        setFixedSize(width + shadowRoom * 2, 56 + shadowRoom * 2);
    }
}

void FloatingActionButton::setMargin(int margin) {
    m_margin = margin;
    reposition();
}

void FloatingActionButton::setColors(const QColor& background, const QColor& foreground) {
    m_background = background;
    m_foreground = foreground;
    update();
}

void FloatingActionButton::reposition() {
    // With no parent there is nothing to anchor to. With a 400 px wide parent, a 72 px wide round
    // button and margin 16, x is 400-72-16+8 = 320, so the painted body runs from 328 to 384, 16
    // px from the right edge.
    if (!parentWidget()) return;
    // The painted shadow takes 8 px around the button; the margin is measured from the button itself.
    move(parentWidget()->width() - width() - m_margin + 8,
         parentWidget()->height() - height() - m_margin + 8);
    raise();
}

bool FloatingActionButton::eventFilter(QObject* watched, QEvent* event) {
    // ChildAdded also triggers, so a widget added to the anchor later does not stay above the
    // button: reposition raises it again.
    if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded))
        reposition();
    return QPushButton::eventFilter(watched, event);
}

void FloatingActionButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // 8 px is left at each side, 6 above and 10 below, so the shadow, offset 3 px downward, has
    // room at the bottom.
    const QRectF body = QRectF(rect()).adjusted(8, 6, -8, -10);
    // A round button uses half the height, which makes a circle; an extended one uses a fixed 18
    // px corner.
    const qreal radius = text().isEmpty() ? body.height() / 2 : 18;
    SoftShadow::paint(p, body, radius, QColor(0, 0, 0, 50), 10, QPointF(0, 3));
    QPainterPath path;
    path.addRoundedRect(body, radius, radius);
    // A disabled button takes the divider colour. Pressed darkens the fill by factor 115, and
    // hover lightens it by factor 108.
    QColor fill = isEnabled() ? m_background : AppTheme::color(AppTheme::divider);
    if (isDown())
        fill = fill.darker(115);
    else if (underMouse())
        fill = fill.lighter(108);
    p.fillPath(path, fill);
    if (text().isEmpty()) {
        UniversalIcon::paint(p, QRectF(body.center() - QPointF(12, 12), QSizeF(24, 24)),
                             IconData::material(m_icon), m_foreground);
        return;
    }
    UniversalIcon::paint(p, QRectF(body.left() + 20, body.center().y() - 12, 24, 24),
                         IconData::material(m_icon), m_foreground);
    p.setPen(m_foreground);
    p.setFont(font());
    // The text starts after padding, icon and gap (54 px) and stops 20 px before the right end,
    // vertically centred.
    p.drawText(body.adjusted(20 + 24 + 10, 0, -20, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
}
