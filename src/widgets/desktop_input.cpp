#include "widgets/desktop_input.h"

#include "widgets/modal_overlay.h"
#include "widgets/unsaved_input.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QRadioButton>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>

namespace desktop_input {

namespace {

constexpr const char* kBackArrowProperty = "desktopBackArrow";
constexpr const char* kClosesOnEscapeProperty = "desktopClosesOnEscape";
constexpr const char* kSubmitProperty = "desktopSubmitButton";

bool goBack(QWidget* anyWidgetInWindow) {
    if (ModalOverlay::topmost(anyWidgetInWindow)) return false;
    QAbstractButton* arrow = backArrowOf(anyWidgetInWindow);
    if (!arrow) return false;
    arrow->click();
    return true;
}

// A check box or radio button ticks with Space; Enter on it is the dialog's (its default button).
bool pressesOnEnter(const QAbstractButton* button) {
    return !qobject_cast<const QCheckBox*>(button) && !qobject_cast<const QRadioButton*>(button);
}

bool takesTheWheel(const QWidget* widget) {
    return qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget);
}

class DesktopInputFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::KeyPress:
            return keyPress(widget, static_cast<QKeyEvent*>(event));
        case QEvent::MouseButtonPress:
            return static_cast<QMouseEvent*>(event)->button() == Qt::BackButton && goBack(widget);
        case QEvent::MouseButtonDblClick:
            // Qt presses a button again on the second click of a double click: a submit button sends once.
            return widget->property(kSubmitProperty).toBool();
        case QEvent::Wheel:
            return wheel(widget, event);
        case QEvent::ToolTip:
            return plainToolTip(widget, static_cast<QHelpEvent*>(event));
        case QEvent::Polish:
            unsaved_input::track(widget);
            // Qt gives combo and spin boxes the focus on a wheel turn, which would let the next turn change
            // them: they take it from a click or Tab only.
            if (takesTheWheel(widget) && widget->focusPolicy() == Qt::WheelFocus)
                widget->setFocusPolicy(Qt::StrongFocus);
            return false;
        default:
            return false;
        }
    }

private:
    // Tooltips carry people's texts (names, addresses): Qt would take one that looks like markup for rich
    // text, so such a tooltip is shown as the text it is.
    static bool plainToolTip(QWidget* widget, QHelpEvent* event) {
        const QString tip = widget->toolTip();
        if (tip.isEmpty() || !Qt::mightBeRichText(tip)) return false;
        QToolTip::showText(event->globalPos(), Qt::convertFromPlainText(tip, Qt::WhiteSpaceNormal), widget);
        return true;
    }

    static bool keyPress(QWidget* widget, QKeyEvent* event) {
        // Acts once, where the key arrives first (the focused widget), not again as it goes to the parents.
        if (widget != QApplication::focusWidget()) return false;
        unsaved_input::noteKey(widget, event->key(), event->text());
        const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
        switch (event->key()) {
        case Qt::Key_Escape:
            if (modifiers != Qt::NoModifier) return false;
            if (ModalOverlay* top = ModalOverlay::topmost(widget)) {
                top->escape();
                return true;
            }
            if (QAbstractButton* arrow = backArrowOf(widget);
                arrow && arrow->property(kClosesOnEscapeProperty).toBool()) {
                arrow->click();
                return true;
            }
            return false;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (modifiers != Qt::NoModifier) return false;
            // A closed combo box opens its list: Enter picks there, and never submits the form around it.
            if (auto* combo = qobject_cast<QComboBox*>(widget); combo && !combo->isEditable()) {
                if (!event->isAutoRepeat()) combo->showPopup();
                return true;
            }
            if (auto* button = qobject_cast<QAbstractButton*>(widget); button && pressesOnEnter(button)) {
                // Held down, the key would press it again and again.
                if (!event->isAutoRepeat() && button->isEnabled()) button->click();
                return true;
            }
            return false;
        case Qt::Key_Left:
            return modifiers == Qt::AltModifier && goBack(widget);
        default:
            return false;
        }
    }

    static bool wheel(QWidget* widget, QEvent* event) {
        // Over a spin box (or an editable combo box) the pointer is on its text field.
        QWidget* box = widget;
        if (!takesTheWheel(box) && qobject_cast<QLineEdit*>(widget)) box = widget->parentWidget();
        if (!box || !takesTheWheel(box) || box->hasFocus()) return false;
        // The turn goes to the scroll area holding the box, as if the pointer were over the page.
        const auto* turn = static_cast<QWheelEvent*>(event);
        for (QWidget* above = widget->parentWidget(); above; above = above->parentWidget()) {
            auto* area = qobject_cast<QAbstractScrollArea*>(above);
            if (!area || !area->viewport()->isAncestorOf(widget)) continue;
            QWidget* viewport = area->viewport();
            QWheelEvent page(viewport->mapFromGlobal(turn->globalPosition()), turn->globalPosition(),
                             turn->pixelDelta(), turn->angleDelta(), turn->buttons(), turn->modifiers(),
                             turn->phase(), turn->inverted(), turn->source());
            QCoreApplication::sendEvent(viewport, &page);
            break;
        }
        return true;
    }
};

QPointer<DesktopInputFilter>& theFilter() {
    static QPointer<DesktopInputFilter> filter;
    return filter;
}

} // namespace

void install() {
    if (theFilter() || !qApp) return;
    theFilter() = new DesktopInputFilter(qApp);
    qApp->installEventFilter(theFilter());
}

bool isInstalled() {
    return !theFilter().isNull();
}

void focusOnFirstShow(QWidget* page, QWidget* target) {
    if (!page || !target) return;
    // Once the page has settled on screen: the router shows it before the window holds it for good.
    class FirstShow : public QObject {
    public:
        FirstShow(QWidget* page, QWidget* target)
            : QObject(page)
            , m_target(target) {
            page->installEventFilter(this);
        }
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() != QEvent::Show) return false;
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [this, page = static_cast<QWidget*>(watched)] {
                QWidget* focused = QApplication::focusWidget();
                if (m_target && m_target->isVisible() && !(focused && page->isAncestorOf(focused)) &&
                    !ModalOverlay::topmost(page))
                    m_target->setFocus(Qt::TabFocusReason);
                deleteLater();
            });
            return false;
        }

    private:
        QPointer<QWidget> m_target;
    };
    new FirstShow(page, target);
}

void markSubmitButton(QWidget* button) {
    if (button) button->setProperty(kSubmitProperty, true);
}

void markBackArrow(QAbstractButton* arrow) {
    if (arrow) arrow->setProperty(kBackArrowProperty, true);
}

void markCloseArrow(QAbstractButton* arrow) {
    markBackArrow(arrow);
    if (arrow) arrow->setProperty(kClosesOnEscapeProperty, true);
}

QAbstractButton* backArrowOf(QWidget* anyWidgetInWindow) {
    if (!anyWidgetInWindow) return nullptr;
    const auto buttons = anyWidgetInWindow->window()->findChildren<QAbstractButton*>();
    for (QAbstractButton* button : buttons)
        if (button->property(kBackArrowProperty).toBool() && button->isVisible() && button->isEnabled())
            return button;
    return nullptr;
}

} // namespace desktop_input
