#include "widgets/modal_overlay.h"

#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "widgets/accessible_role.h"
#include "widgets/snackbar.h"
#include "widgets/universal_icon.h"
#include "widgets/unsaved_input.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QCoroSignal>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int kMaxSheetWidth = 720;
constexpr int kDialogMargin = 24;
constexpr const char* kCancelButtonProperty = "modalCancelButton";

bool isMultiLineField(const QWidget* widget) {
    if (const auto* edit = qobject_cast<const QPlainTextEdit*>(widget)) return !edit->isReadOnly();
    if (const auto* edit = qobject_cast<const QTextEdit*>(widget)) return !edit->isReadOnly();
    return false;
}

// What a person types or picks in (a calendar's grid included), as against buttons.
bool isField(const QWidget* widget) {
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractItemView*>(widget) ||
           isMultiLineField(widget);
}

// The widget that takes the focus when `widget` is given it.
QWidget* focusTarget(QWidget* widget) {
    while (widget && widget->focusProxy())
        widget = widget->focusProxy();
    return widget;
}

// Where unsaved input of an overlay would be.
QWidget* holder(ModalOverlay* overlay) {
    return overlay->content() ? overlay->content() : overlay->panel();
}

// What the close button, a tap on the scrim and Escape do: dismiss, after asking over unsaved input.
void dismissAfterAsking(ModalOverlay* overlay) {
    unsaved_input::leaveAfterAsking(holder(overlay), [overlay = QPointer(overlay)] {
        if (overlay) overlay->dismiss();
    });
}

// The panel paints its own rounded fill and keeps clicks from reaching the scrim.
class ModalPanel : public QWidget {
public:
    ModalPanel(QColor fill, qreal radius, bool topOnly, QWidget* parent)
        : QWidget(parent)
        , m_fill(std::move(fill))
        , m_radius(radius)
        , m_topOnly(topOnly) {
        setObjectName(u"modalPanel"_s);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // While it slides in over the overlay's picture, the panel is opaque and paints what shows at its
        // corners itself: Qt then moves its pixels instead of painting its content again at every step.
        if (auto* overlay = static_cast<ModalOverlay*>(parentWidget()); overlay->isSliding()) {
            p.translate(-pos());
            overlay->paintBeneath(p, geometry());
            p.translate(pos());
        }
        if (m_fill.alpha() == 0) return;
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        const QRectF r = rect();
        if (m_topOnly) {
            // Rounded top corners; the bottom edge is square and extends past the window edge.
            path.addRoundedRect(r.adjusted(0, 0, 0, m_radius), m_radius, m_radius);
            path = path.intersected([&] {
                QPainterPath clip;
                clip.addRect(r);
                return clip;
            }());
        } else {
            path.addRoundedRect(r, m_radius, m_radius);
        }
        p.fillPath(path, m_fill);
    }
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }

private:
    QColor m_fill;
    qreal m_radius;
    bool m_topOnly;
};

// Round button with a white cross on black at 40 % opacity.
class SheetCloseButton : public QToolButton {
public:
    explicit SheetCloseButton(QWidget* parent)
        : QToolButton(parent) {
        setObjectName(u"sheetCloseButton"_s);
        setAccessibleName(u"Chiudi"_s);
        setToolTip(u"Chiudi"_s);
        setFixedSize(32, 32);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, underMouse() ? 140 : 102));
        p.drawEllipse(QRectF(rect()));
        UniversalIcon::paint(p, QRectF(6, 6, 20, 20), IconData::material(MaterialIcons::close), Qt::white);
        if (hasFocus()) {
            p.setPen(QPen(AppTheme::color(AppTheme::primary), 2));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        }
    }
};

QCoro::Task<std::optional<QVariant>> awaitResult(std::shared_ptr<ModalResult> result) {
    if (!result->isDone()) co_await qCoro(result.get(), &ModalResult::finished);
    co_return result->value();
}

} // namespace

void ModalResult::finish(std::optional<QVariant> value) {
    if (m_done) return;
    m_done = true;
    m_value = std::move(value);
    Q_EMIT finished();
}

ModalOverlay::ModalOverlay(QWidget* anyWidgetInWindow, Options options)
    : QWidget(anyWidgetInWindow ? anyWidgetInWindow->window() : nullptr)
    , m_options(std::move(options))
    , m_window(anyWidgetInWindow ? anyWidgetInWindow->window() : nullptr)
    , m_result(std::make_shared<ModalResult>()) {
    setObjectName(m_options.placement == Placement::BottomSheet ? u"modalBottomSheet"_s : u"modalDialog"_s);
    setFocusPolicy(Qt::StrongFocus);
    const bool sheet = m_options.placement == Placement::BottomSheet;
    // Announced as a dialog, so a screen reader says that the page beneath is out of reach.
    setAccessibleRole(this, QAccessible::Dialog);
    nameAfterContent();
    setAccessibleDescription(
        m_options.escapeCloses.value_or(m_options.dismissible) ? u"Premi Esc per chiudere"_s : QString());
    // Nothing of the page beneath shows through a sheet or dialog: a see-through fill lies on the surface.
    const QColor surface = AppTheme::color(AppTheme::surface);
    QColor fill = m_options.backgroundColor.value_or(surface);
    if (fill.alphaF() < 1.0) {
        const float a = fill.alphaF();
        fill = QColor::fromRgbF(fill.redF() * a + surface.redF() * (1 - a),
                                fill.greenF() * a + surface.greenF() * (1 - a),
                                fill.blueF() * a + surface.blueF() * (1 - a));
    }
    const qreal radius = m_options.cornerRadius.value_or(sheet ? 28.0 : 20.0);
    m_panel = new ModalPanel(fill, radius, sheet, this);
    auto* layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(0, 0, 0, 0);
    if (sheet && m_options.closeButton) {
        m_closeButton = new SheetCloseButton(m_panel);
        connect(m_closeButton, &QToolButton::clicked, this, [this] { dismissAfterAsking(this); });
    }
    if (QWidget* focused = QApplication::focusWidget();
        focused && m_window && m_window->isAncestorOf(focused))
        m_opener = focused;
    if (m_window) {
        m_window->installEventFilter(this);
        setGeometry(m_window->rect());
    }
    m_animation = new QPropertyAnimation(this, "slideProgress", this);
    m_animation->setDuration(220);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QPropertyAnimation::finished, this, &ModalOverlay::showBeneathLive);
}

void ModalOverlay::showBeneathLive() {
    // From here on the scrim lets the pages beneath show as they change.
    if (m_beneath.isNull()) return;
    m_beneath = QPixmap();
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    m_panel->setAttribute(Qt::WA_OpaquePaintEvent, false);
    update();
}

void ModalOverlay::paintBeneath(QPainter& painter, const QRect& area) const {
    if (!m_beneath.isNull()) {
        const qreal ratio = m_beneath.devicePixelRatio();
        painter.drawPixmap(QRectF(area), m_beneath,
                           QRectF(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio));
    }
    painter.fillRect(area, QColor(0, 0, 0, qRound(138 * m_slide)));
}

ModalOverlay::~ModalOverlay() {
    m_result->finish(std::nullopt);
}

void ModalOverlay::setContent(QWidget* content) {
    if (m_content) m_content->deleteLater();
    m_content = content;
    if (content) {
        content->setParent(m_panel);
        static_cast<QVBoxLayout*>(m_panel->layout())->addWidget(content);
        content->installEventFilter(this);
    }
    m_panel->installEventFilter(this);
    if (m_closeButton) m_closeButton->raise();
    relayout();
    if (m_window && m_window->isVisible() && !isVisible()) {
        m_beneath = m_window->grab();
        setAttribute(Qt::WA_OpaquePaintEvent, true);
        m_panel->setAttribute(Qt::WA_OpaquePaintEvent, true);
    }
    show();
    raise();
    // Messages stay readable above any sheet.
    if (auto* host = SnackbarHost::of(this, false)) host->raise();
    nameAfterContent();
    focusFirstControl();
    m_animation->start();
}

void ModalOverlay::nameAfterContent() {
    const QString title = m_content ? m_content->windowTitle() : QString();
    if (!title.isEmpty())
        setAccessibleName(title);
    else
        setAccessibleName(m_options.placement == Placement::BottomSheet ? u"Pannello"_s
                                                                        : u"Finestra di dialogo"_s);
}

void ModalOverlay::focusFirstControl() {
    // Keyboard focus starts inside the panel, so Escape, Enter and Tab act on it: on the first field (what
    // the person came to type), else on the default button, else on the first control.
    QWidget* firstField = nullptr;
    QWidget* firstControl = nullptr;
    for (QWidget* w = m_panel->nextInFocusChain(); w && w != m_panel; w = w->nextInFocusChain()) {
        // The content's controls: the sheet's round close button only when it has none.
        if (!m_content || !m_content->isAncestorOf(w) || !w->isVisibleTo(m_panel) || !w->isEnabled() ||
            !(w->focusPolicy() & Qt::TabFocus))
            continue;
        if (!firstControl) firstControl = w;
        if (isField(w)) {
            firstField = w;
            break;
        }
    }
    QWidget* target = firstField ? firstField : defaultButton();
    if (!target) target = firstControl ? firstControl : m_closeButton;
    if (!target) target = this;
    target->setFocus(Qt::PopupFocusReason);
}

QPushButton* ModalOverlay::defaultButton() const {
    const auto buttons = m_panel->findChildren<QPushButton*>();
    for (QPushButton* button : buttons)
        if (button->isDefault() && button->isEnabled() && button->isVisibleTo(m_panel)) return button;
    return nullptr;
}

bool ModalOverlay::pressDefault() {
    if (isClosing() || isMultiLineField(QApplication::focusWidget())) return false;
    QPushButton* button = defaultButton();
    if (!button) return false;
    button->click();
    return true;
}

void ModalOverlay::markCancelButton(QAbstractButton* button) {
    if (button) button->setProperty(kCancelButtonProperty, true);
}

void ModalOverlay::escape() {
    if (isClosing()) return;
    const auto buttons = m_panel->findChildren<QAbstractButton*>();
    for (QAbstractButton* button : buttons) {
        if (!button->property(kCancelButtonProperty).toBool() || !button->isVisibleTo(m_panel)) continue;
        if (button->isEnabled())
            unsaved_input::leaveAfterAsking(holder(this), [button = QPointer(button)] {
                if (button && button->isEnabled()) button->click();
            });
        return;
    }
    if (m_options.escapeCloses.value_or(m_options.dismissible)) dismissAfterAsking(this);
}

void ModalOverlay::closeWith(const QVariant& value) {
    finish(value);
}

void ModalOverlay::dismiss() {
    finish(std::nullopt);
}

void ModalOverlay::finish(std::optional<QVariant> value) {
    if (m_result->isDone()) return;
    m_result->finish(std::move(value));
    hide();
    // The keyboard goes on where it was before the overlay opened.
    if (m_opener && m_opener->isVisible() && m_opener->isEnabled()) m_opener->setFocus(Qt::PopupFocusReason);
    Q_EMIT closed();
    deleteLater();
}

QCoro::Task<std::optional<QVariant>> ModalOverlay::result() {
    return awaitResult(m_result);
}

ModalOverlay* ModalOverlay::of(const QWidget* widget) {
    for (QObject* o = widget ? widget->parent() : nullptr; o; o = o->parent()) {
        if (auto* overlay = qobject_cast<ModalOverlay*>(o)) return overlay;
    }
    return nullptr;
}

void ModalOverlay::closeWith(const QWidget* widget, const QVariant& value) {
    if (auto* overlay = of(widget)) overlay->closeWith(value);
}

void ModalOverlay::dismiss(const QWidget* widget) {
    if (auto* overlay = of(widget)) overlay->dismiss();
}

ModalOverlay* ModalOverlay::topmost(QWidget* anyWidgetInWindow) {
    if (!anyWidgetInWindow) return nullptr;
    ModalOverlay* top = nullptr;
    const auto children = anyWidgetInWindow->window()->children();
    for (QObject* child : children) { // children are in stacking order, topmost last
        auto* overlay = qobject_cast<ModalOverlay*>(child);
        // A layer stepped aside for a page over it (a gallery over a sheet) is not on top.
        if (overlay && !overlay->isClosing() && !overlay->isHidden()) top = overlay;
    }
    return top;
}

void ModalOverlay::setSlideProgress(qreal progress) {
    m_slide = progress;
    relayout();
    if (!isSliding()) {
        update();
        return;
    }
    // The scrim around the panel darkens; the panel's own pixels move with it, only its corners change.
    update(QRegion(rect()) - m_panel->geometry());
    constexpr int cornerBand = 32; // the largest corner radius, with room for its antialiasing
    m_panel->update(QRect(0, 0, m_panel->width(), cornerBand));
    m_panel->update(QRect(0, m_panel->height() - cornerBand, m_panel->width(), cornerBand));
}

int ModalOverlay::panelHeight(int width) const {
    const int windowHeight = height();
    if (m_options.heightFactor) return qRound(windowHeight * qBound(0.0, *m_options.heightFactor, 1.0));
    int wanted = 0;
    if (m_content) {
        wanted = m_content->hasHeightForWidth() ? m_content->heightForWidth(width)
                                                : m_content->sizeHint().height();
        wanted = std::max({wanted, m_content->minimumSizeHint().height(), m_content->minimumHeight()});
    }
    const int maxHeight = m_options.placement == Placement::Centered
                              ? windowHeight - 2 * kDialogMargin
                              : (m_options.isScrollControlled ? windowHeight : windowHeight * 9 / 16);
    return qBound(0, wanted, qMax(0, maxHeight));
}

void ModalOverlay::relayout() {
    if (m_window) setGeometry(m_window->rect());
    if (m_options.placement == Placement::BottomSheet) {
        const int w = qMin(width(), kMaxSheetWidth);
        const int h = panelHeight(w);
        const int y = height() - qRound(h * m_slide);
        m_panel->setGeometry((width() - w) / 2, y, w, h);
    } else {
        // Wider than asked only when its buttons need it: a row of them is never cut.
        const int least = m_content ? m_panel->contentsMargins().left() + m_panel->contentsMargins().right() +
                                          m_content->minimumSizeHint().width()
                                    : 0;
        const int w = qMin(qMax(m_options.dialogWidth, least), width() - 2 * kDialogMargin);
        const int h = panelHeight(w);
        const int shift = qRound((1.0 - m_slide) * 24);
        m_panel->setGeometry((width() - w) / 2, (height() - h) / 2 + shift, w, h);
    }
    if (m_closeButton) {
        m_closeButton->move(m_panel->width() - 10 - m_closeButton->width(), 10);
        m_closeButton->raise();
    }
}

void ModalOverlay::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    paintBeneath(p, event->rect());
}

void ModalOverlay::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (m_options.dismissible && !m_panel->geometry().contains(event->position().toPoint()))
        dismissAfterAsking(this);
}

void ModalOverlay::keyPressEvent(QKeyEvent* event) {
    // Keys no control inside took arrive here.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        escape();
        return;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && pressDefault()) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool ModalOverlay::focusNextPrevChild(bool next) {
    QWidget* start = QApplication::focusWidget();
    if (!start || !m_panel->isAncestorOf(start)) start = m_panel;
    // The focus chain runs through the whole window; walk it until it comes back into the panel.
    // A control whose focus goes to an inner widget (a spin box's text) comes before that widget in the
    // chain: stepping back onto it would put the focus where it already is.
    QWidget* const current = focusTarget(start);
    QWidget* candidate = start;
    do {
        candidate = next ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
        if (m_panel->isAncestorOf(candidate) && candidate->isVisible() && candidate->isEnabled() &&
            (candidate->focusPolicy() & Qt::TabFocus) && focusTarget(candidate) != current) {
            candidate->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    } while (candidate && candidate != start);
    return true; // nothing focusable inside: focus stays where it is
}

bool ModalOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window && event->type() == QEvent::Resize) {
        showBeneathLive();
        relayout();
    }
    if ((watched == m_content || watched == m_panel) && event->type() == QEvent::LayoutRequest) relayout();
    if (watched == m_content && event->type() == QEvent::WindowTitleChange) nameAfterContent();
    return QWidget::eventFilter(watched, event);
}
