/*
 * Each window gets one host widget, a direct child found or made on demand, holding a queue of
 * snackbars and the one on screen. show builds a hidden snackbar parented to that host and queues
 * it. The host shows the first one still alive and starts its single-shot timer; on expiry it
 * deletes that snackbar and moves on. relayout places the host at the window's bottom centre,
 * shifting it above kept-clear widgets and off the focused field; it runs on window resize and
 * show, on focus change and whenever the current snackbar changes.
 */
#include "widgets/snackbar.h"

#include "theme/app_theme.h"
#include "widgets/universal_icon.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
constexpr const char* keepClearProperty = "snackbarKeepsClear";
constexpr int kMargin = 16;
constexpr int kMaxWidth = 640;
constexpr int kRadius = 16;
} // namespace

// Info, and any value not listed, falls through to the dark info colour.
QColor Snackbar::backgroundColor(SnackbarKind kind) {
    switch (kind) {
    case SnackbarKind::Error:
        return AppTheme::color(AppTheme::errorRed);
    case SnackbarKind::Success:
        return AppTheme::color(AppTheme::successGreen);
    case SnackbarKind::Warning:
        return AppTheme::color(AppTheme::warningOrange);
    case SnackbarKind::Info:
        break;
    }
    return AppTheme::color(AppTheme::infoDark);
}

Snackbar::Snackbar(const QString& text, SnackbarKind kind, char32_t icon, QWidget* parent)
    : QFrame(parent)
    , m_kind(kind) {
    // A code point of 0 means no leading icon.
    build(text,
          icon != 0 ? new UniversalIcon(IconData::material(icon), QColor(Qt::white), 24, this) : nullptr,
          false);
}

Snackbar::Snackbar(const QString& text, const SnackbarLook& look, QWidget* parent)
    : QFrame(parent)
    , m_kind(SnackbarKind::Info)
    , m_background(look.background) {
    build(text, look.emoji.isEmpty() ? nullptr : new UniversalIcon(IconData::emoji(look.emoji), {}, 24, this),
          look.boldText);
}

void Snackbar::build(const QString& text, QWidget* leading, bool bold) {
    m_bold = bold;
    setObjectName(u"snackbar"_s);
    // Off so that no style background is drawn behind the rounded shape painted in paintEvent.
    setAttribute(Qt::WA_StyledBackground, false);
    setAccessibleName(text);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(12);
    if (leading) row->addWidget(leading);
    m_label = new QLabel(text, this);
    // Plain text, so markup in a message is shown literally rather than interpreted.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setObjectName(u"snackbarLabel"_s);
    m_label->setWordWrap(true);
    m_label->setStyleSheet(bold ? u"color: white; font-size: 14px; font-weight: bold;"_s
                                : u"color: white; font-size: 14px;"_s);
    m_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(m_label, 1);
}

QString Snackbar::text() const {
    return m_label->text();
}

void Snackbar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), kRadius, kRadius);
    p.fillPath(path, background());
}

QColor Snackbar::background() const {
    // A look with a valid colour uses that colour; otherwise the kind's colour is used, which is
    // the Info colour for a look without one.
    return m_background.isValid() ? m_background : backgroundColor(m_kind);
}

Snackbar* Snackbar::show(QWidget* anyWidgetInWindow, const QString& text, SnackbarKind kind, int durationMs,
                         char32_t icon) {
    auto* host = SnackbarHost::of(anyWidgetInWindow);
    if (!host) return nullptr;
    return present(new Snackbar(text, kind, icon, host), durationMs);
}

Snackbar* Snackbar::show(QWidget* anyWidgetInWindow, const QString& text, const SnackbarLook& look,
                         int durationMs) {
    auto* host = SnackbarHost::of(anyWidgetInWindow);
    if (!host) return nullptr;
    return present(new Snackbar(text, look, host), durationMs);
}

Snackbar* Snackbar::present(Snackbar* bar, int durationMs) {
    // A duration of zero or below becomes 1 ms, so the timer still fires and the queue moves on.
    bar->m_durationMs = qMax(1, durationMs);
    bar->hide();
    // Both show paths construct the snackbar with the host as its parent, and this cast relies on
    // that.
    static_cast<SnackbarHost*>(bar->parentWidget())->add(bar);
    return bar;
}

QStringList Snackbar::messages(QWidget* anyWidgetInWindow) {
    QStringList texts;
    // create is false, so reading or clearing never adds a host to a window that has none.
    if (auto* host = SnackbarHost::of(anyWidgetInWindow, false)) {
        for (auto* bar : host->snackbars() + host->waiting())
            texts << bar->text();
    }
    return texts;
}

void Snackbar::clearAll(QWidget* anyWidgetInWindow) {
    if (auto* host = SnackbarHost::of(anyWidgetInWindow, false)) host->clear();
}

void Snackbar::keepClear(QWidget* widget) {
    if (widget) widget->setProperty(keepClearProperty, true);
}

SnackbarHost::SnackbarHost(QWidget* window)
    : QWidget(window) {
    setObjectName(u"snackbarHost"_s);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    // The window's resize and show events drive relayout through eventFilter.
    window->installEventFilter(this);
    // The snackbar moves off a field as soon as it takes the focus.
    // Queued: focus also moves while a widget tree is being destroyed, when walking it is unsafe.
    connect(
        qApp, &QApplication::focusChanged, this,
        [this] {
            if (m_current) relayout();
        },
        Qt::QueuedConnection);
}

SnackbarHost* SnackbarHost::of(QWidget* anyWidgetInWindow, bool create) {
    if (!anyWidgetInWindow) return nullptr;
    QWidget* window = anyWidgetInWindow->window();
    // Only direct children are searched, since the host is always made as a child of the window
    // itself.
    if (auto* host = window->findChild<SnackbarHost*>(QString(), Qt::FindDirectChildrenOnly)) return host;
    return create ? new SnackbarHost(window) : nullptr;
}

QList<Snackbar*> SnackbarHost::snackbars() const {
    if (m_current && !m_current->isHidden()) return {m_current.data()};
    return {};
}

QList<Snackbar*> SnackbarHost::waiting() const {
    QList<Snackbar*> bars;
    for (const auto& bar : m_waiting)
        if (bar) bars << bar.data();
    return bars;
}

void SnackbarHost::add(Snackbar* snackbar) {
    m_waiting.append(snackbar);
    if (!m_current) showNext();
}

void SnackbarHost::showNext() {
    m_current = nullptr;
    // Entries whose snackbar was deleted while waiting are null pointers and are skipped.
    while (!m_waiting.isEmpty() && !m_current)
        m_current = m_waiting.takeFirst();
    if (!m_current) {
        // With the queue empty, relayout hides the host.
        relayout();
        return;
    }
    Snackbar* bar = m_current;
    m_layout->addWidget(bar);
    bar->setVisible(true);
    relayout();
    // Its time counts from when it shows, not from when it was asked for.
    auto* timer = new QTimer(bar);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this, bar] { expire(bar); });
    timer->start(bar->m_durationMs);
}

void SnackbarHost::expire(Snackbar* snackbar) {
    Q_EMIT snackbar->expired();
    snackbar->hide();
    snackbar->deleteLater();
    // Only the snackbar on screen advances the queue; an expiry for any other snackbar does not.
    if (snackbar == m_current) showNext();
}

void SnackbarHost::clear() {
    for (auto* bar : waiting())
        bar->deleteLater();
    m_waiting.clear();
    if (m_current) {
        m_current->hide();
        m_current->deleteLater();
        m_current = nullptr;
    }
    relayout();
}

void SnackbarHost::relayout() {
    QWidget* window = parentWidget();
    if (!window) return;
    if (!m_current || m_current->isHidden()) {
        hide();
        return;
    }
    // For example, an 800 px window gives a width of 640 and a left edge of 80; a 400 px window
    // gives a width of 368 and a left edge of 16.
    const int width = qMin(window->width() - 2 * kMargin, kMaxWidth);
    // A result of 0 or below (no height-for-width) falls back to the size hint's height.
    const int height = m_current->heightForWidth(width) > 0 ? m_current->heightForWidth(width)
                                                            : m_current->sizeHint().height();
    const int left = (window->width() - width) / 2;
    const int bottom =
        bottomLimit(window->height() - kMargin - height, window->height() - kMargin, left, left + width);
    // bottomLimit first lifts the band above kept-clear widgets and the top is kept at 0 or below;
    // clearOfFocus then moves it off the focused field.
    const int top = clearOfFocus(qMax(0, bottom - height), height, left, left + width);
    setGeometry(left, top, width, height);
    setVisible(true);
    raise();
}

int SnackbarHost::clearOfFocus(int top, int height, int left, int right) const {
    QWidget* window = parentWidget();
    QWidget* focused = QApplication::focusWidget();
    // There is no shift when nothing has focus, or when the focus is in another window, hidden, or
    // inside the snackbar itself (its selectable label).
    if (!focused || focused->window() != window || isAncestorOf(focused) || !focused->isVisible()) return top;
    const QRect field(focused->mapTo(window, QPoint(0, 0)), focused->size());
    // A field or a button; a focused list or page is too large to stand clear of.
    if (field.height() > window->height() / 3) return top;
    const auto covers = [&](int y) { return QRect(left, y, right - left, height).intersects(field); };
    if (!covers(top)) return top;
    // Just above the field when there is room, else just under it, else at the top of the window.
    const int above = field.top() - 8 - height;
    // Example: in a window 600 high, a 48 px snackbar and a field at 520 to 551: the usual top of
    // 536 overlaps the field, and above = 520 − 8 − 48 = 464, which fits.
    if (above >= kMargin) return above;
    const int below = field.bottom() + 1 + 8;
    if (below + height <= window->height() - kMargin) return below;
    return kMargin;
}

int SnackbarHost::bottomLimit(int stackTop, int stackBottom, int left, int right) const {
    QWidget* window = parentWidget();
    int bottom = stackBottom;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        // Only widgets marked through keepClear and currently visible are considered.
        if (!widget->property(keepClearProperty).toBool() || !widget->isVisible()) continue;
        const QRect area(widget->mapTo(window, QPoint(0, 0)), widget->size());
        // Only what the stack would cover at its usual place: a bar higher up the page stays under it.
        if (area.bottom() < stackTop || area.top() > stackBottom || area.right() < left ||
            area.left() > right)
            continue;
        // When several bars overlap the band, the bottom ends 8 px above the highest of them.
        bottom = qMin(bottom, area.top() - 8);
    }
    return bottom;
}

bool SnackbarHost::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        relayout();
    // The event is never consumed, so the window still handles it as usual.
    return QWidget::eventFilter(watched, event);
}
