#include "widgets/menu_button.h"

#include "theme/material_icons.h"
#include "widgets/universal_icon.h"

#include <QAction>
#include <QMenu>

MenuButton::MenuButton(const QString& name, const QColor& colour, QWidget* parent, int iconSize,
                       char32_t icon)
    : QToolButton(parent)
    , m_menu(new QMenu(this)) {
    setToolTip(name);
    setAccessibleName(name);
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setIcon(UniversalIcon::toIcon(icon ? icon : MaterialIcons::more_vert, colour, iconSize));
    setIconSize(QSize(iconSize, iconSize));
    // Not the tool button's own menu, which would draw an arrow beside the dots.
    connect(this, &QToolButton::clicked, this, [this] { m_menu->popup(mapToGlobal(QPoint(0, height()))); });
}

QAction* MenuButton::addEntry(const QString& label, char32_t icon, const QColor& colour,
                              std::function<void()> run, bool bold) {
    QAction* action = m_menu->addAction(UniversalIcon::toIcon(icon, colour, 20), label);
    if (bold) {
        QFont font = action->font();
        font.setBold(true);
        action->setFont(font);
    }
    // Queued: the menu's own loop has ended before the action opens a sheet or a dialog.
    connect(
        action, &QAction::triggered, this, [run = std::move(run)] { run(); }, Qt::QueuedConnection);
    return action;
}

QAction* MenuButton::entry(const QString& label) const {
    for (QAction* action : m_menu->actions())
        if (action->text() == label) return action;
    return nullptr;
}
