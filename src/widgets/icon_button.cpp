/*
 * Makes a flat tool button showing one icon rendered at size × size pixels, with the label as
 * tooltip and accessible name.
 */
#include "widgets/icon_button.h"

#include "widgets/universal_icon.h"

#include <QToolButton>

QToolButton* iconButton(char32_t icon, const QString& label, const QColor& colour, int size,
                        QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setToolTip(label);
    button->setAccessibleName(label);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(UniversalIcon::toIcon(icon, colour, size));
    // The icon size matches the size it was rendered at, so it is drawn without scaling.
    button->setIconSize(QSize(size, size));
    return button;
}
