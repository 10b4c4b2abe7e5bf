/*
 * Shows a red rounded badge, either a count or a plain dot, over the top-right corner of a target
 * widget. The badge is a child of the target and watches the target through an event filter, so it
 * moves whenever the target is resized. setCount and setDot each reset the other's state, set the
 * accessible name, resize and move the badge through reposition, and then show or hide it.
 * describing adds that spoken name to a caller's description while the badge shows.
 */
#include "widgets/badge.h"

#include "theme/app_theme.h"

#include <QEvent>
#include <QPainter>

using namespace Qt::StringLiterals;

Badge::Badge(QWidget* target)
    : QWidget(target) {
    setObjectName(u"badge"_s);
    // Clicks on the badge pass through to the target underneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Lets eventFilter see the target's resizes, so the badge stays in its corner.
    target->installEventFilter(this);
    hide();
}

Badge* Badge::attach(QWidget* target) {
    return target ? new Badge(target) : nullptr;
}

QString Badge::displayText() const {
    if (m_count <= 0) return {};
    // For example, 7 gives "7" and 150 gives "99+".
    return m_count > 99 ? u"99+"_s : QString::number(m_count);
}

void Badge::setCount(int count) {
    // A negative count is clamped to 0, which hides the badge.
    m_count = qMax(0, count);
    m_dot = false;
    setAccessibleName(displayText());
    reposition();
    setVisible(m_count > 0);
    update();
}

void Badge::setDot(bool visible) {
    m_count = 0;
    m_dot = visible;
    // A name that is already set, such as "5" from an earlier setCount(5), is kept; only an empty
    // name gets the default.
    if (accessibleName().isEmpty()) setAccessibleName(u"Messaggi non letti"_s);
    reposition();
    setVisible(visible);
    update();
}

QString Badge::describing(const QString& description) const {
    if (isHidden() || accessibleName().isEmpty()) return description;
    return description.isEmpty() ? accessibleName() : description + u", "_s + accessibleName();
}

void Badge::reposition() {
    if (m_dot) {
        resize(10, 10);
    } else {
        QFont f = AppTheme::font(10, QFont::Bold);
        // At least 18 px, which makes a circle; otherwise the text's advance plus 10 px of
        // padding, so "99+" measuring 20 px gives 30.
        const int w = qMax(18, QFontMetrics(f).horizontalAdvance(displayText()) + 10);
        resize(w, 18);
    }
    // The pill overhangs the target's right edge by 4 px and its top by 2 px, while the dot sits
    // inside the corner; with a target 40 px wide and an 18 px pill, x is 26 and y is -2. raise
    // keeps the badge above its siblings.
    if (auto* target = parentWidget()) move(target->width() - width() + (m_dot ? 0 : 4), m_dot ? 0 : -2);
    raise();
}

bool Badge::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) reposition();
    // Passing the event on to the base class means the target still gets its resize.
    return QWidget::eventFilter(watched, event);
}

void Badge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 1.5));
    p.setBrush(AppTheme::color(AppTheme::errorRed));
    // Inset by half of the 1.5 px pen so the white outline is not clipped; a radius of half the
    // height makes the ends fully round.
    const QRectF r = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    if (m_dot) return;
    p.setPen(Qt::white);
    p.setFont(AppTheme::font(10, QFont::Bold));
    p.drawText(rect(), Qt::AlignCenter, displayText());
}
