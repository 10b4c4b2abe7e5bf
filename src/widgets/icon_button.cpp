#include "widgets/icon_button.h"

#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "widgets/universal_icon.h"

#include <QPushButton>
#include <QToolButton>

QToolButton* iconButton(char32_t icon, const QString& label, const QColor& colour, int size,
                        QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setToolTip(label);
    button->setAccessibleName(label);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(UniversalIcon::toIcon(icon, colour, size));
    button->setIconSize(QSize(size, size));
    return button;
}

QPushButton* outlinedIconButton(char32_t icon, const QString& text, const QString& objectName,
                                QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setIcon(UniversalIcon::toIcon(icon, AppTheme::color(AppTheme::primary), 20));
    button->setCursor(Qt::PointingHandCursor);
    Style::button(button, ButtonVariant::outlined);
    return button;
}
