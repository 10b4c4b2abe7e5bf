/*
 * Gives plain widgets an accessible role, or a pressable-button interface, through dynamic
 * properties that a Qt accessibility factory reads. The two setters install the factory once and
 * then store the role or the pressable flag on the widget. When Qt asks for an interface, withRole
 * builds a PressableWidget for flagged widgets or a QAccessibleWidget with the stored role.
 * Otherwise it returns null, and Qt's other factories and defaults apply. Changing the pressable
 * flag deletes the cached interface so that the next query builds a new one.
 */
#include "widgets/accessible_role.h"

#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMetaObject>
#include <QVariant>
#include <QWidget>

namespace {

// These property names are the only link between the setters below and the factory.
constexpr const char* roleProperty = "pimbrookAccessibleRole";
constexpr const char* pressableProperty = "pimbrookAccessiblePressable";

// A plain widget that acts as a button: the press action goes to its click() slot (or is an Enter key).
class PressableWidget : public QAccessibleWidget {
public:
    explicit PressableWidget(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::Button) {}

    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == pressAction()) {
            if (!widget()->isEnabled()) return;
            // The slot is looked up first, so a widget without click() gets the Enter key path
            // instead of a failed invocation.
            if (widget()->metaObject()->indexOfMethod("click()") >= 0) {
                QMetaObject::invokeMethod(widget(), "click", Qt::DirectConnection);
                return;
            }
            // A widget without click() acts on Enter, as its keyboard users press it.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
            QCoreApplication::sendEvent(widget(), &press);
            QCoreApplication::sendEvent(widget(), &release);
            return;
        }
        QAccessibleWidget::doAction(action);
    }
    QStringList keyBindingsForAction(const QString& action) const override {
        if (action == pressAction()) return {QStringLiteral("Return"), QStringLiteral("Space")};
        return QAccessibleWidget::keyBindingsForAction(action);
    }
};

QAccessibleInterface* withRole(const QString&, QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    // The pressable flag takes precedence over any stored role.
    if (object->property(pressableProperty).toBool()) return new PressableWidget(widget);
    const QVariant role = object->property(roleProperty);
    if (!role.isValid()) return nullptr;
    return new QAccessibleWidget(widget, QAccessible::Role(role.toInt()));
}

void installFactory() {
    // The initialiser of a static local runs only once, so repeated calls never install the
    // factory twice.
    static const bool installed = [] {
        QAccessible::installFactory(&withRole);
        return true;
    }();
    Q_UNUSED(installed)
}

// An interface made before the property changed would keep answering with the old role.
void forgetInterface(QWidget* widget) {
    if (const QAccessible::Id id = QAccessible::uniqueId(QAccessible::queryAccessibleInterface(widget)))
        QAccessible::deleteAccessibleInterface(id);
}

} // namespace

void setAccessibleRole(QWidget* widget, QAccessible::Role role) {
    installFactory();
    widget->setProperty(roleProperty, int(role));
}

void setAccessibleButton(QWidget* widget, bool pressable) {
    installFactory();
    // An unchanged flag returns early and leaves the existing interface in place.
    if (widget->property(pressableProperty).toBool() == pressable) return;
    widget->setProperty(pressableProperty, pressable);
    forgetInterface(widget);
}
