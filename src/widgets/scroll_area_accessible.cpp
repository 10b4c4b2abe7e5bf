#include "widgets/scroll_area_accessible.h"

#include <QAbstractScrollArea>
#include <QAccessibleWidget>
#include <QScrollBar>

namespace {

class ScrollAreaAccessible : public QAccessibleWidget {
public:
    explicit ScrollAreaAccessible(QAbstractScrollArea* area)
        : QAccessibleWidget(area, QAccessible::Client) {}

    int childCount() const override { return int(children().size()); }

    QAccessibleInterface* child(int index) const override {
        const QWidgetList list = children();
        return index >= 0 && index < list.size() ? QAccessible::queryAccessibleInterface(list.at(index))
                                                 : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child || !child->object()) return -1;
        return int(children().indexOf(qobject_cast<QWidget*>(child->object())));
    }

private:
    QAbstractScrollArea* area() const { return static_cast<QAbstractScrollArea*>(widget()); }

    // The same children, in the same order, as Qt's scroll area: the viewport, then the containers of
    // the scroll bars and the corner widget while they are shown.
    QWidgetList children() const {
        QWidgetList list;
        if (QWidget* viewport = area()->viewport()) list.append(viewport);
        for (QScrollBar* bar : {area()->horizontalScrollBar(), area()->verticalScrollBar()})
            if (bar && bar->isVisible() && bar->parentWidget()) list.append(bar->parentWidget());
        if (QWidget* corner = area()->cornerWidget(); corner && corner->isVisible()) list.append(corner);
        return list;
    }
};

// Only the plain scroll areas: views and editors built on QAbstractScrollArea keep Qt's richer objects,
// which are asked for first under their own class names.
QAccessibleInterface* scrollAreaFactory(const QString& className, QObject* object) {
    if (className != QLatin1String("QScrollArea") && className != QLatin1String("QAbstractScrollArea"))
        return nullptr;
    auto* area = qobject_cast<QAbstractScrollArea*>(object);
    return area ? new ScrollAreaAccessible(area) : nullptr;
}

} // namespace

void installScrollAreaAccessible() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    // Factories installed later are asked first: this one comes before the widgets' own.
    QAccessible::installFactory(&scrollAreaFactory);
}
