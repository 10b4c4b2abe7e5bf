#include "widgets/outlined_icon_button.h"

#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "widgets/universal_icon.h"

#include <QPushButton>

QPushButton* outlinedIconButton(char32_t icon, const QString& text, const QString& objectName,
                                QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setIcon(UniversalIcon::toIcon(icon, AppTheme::color(AppTheme::primary), 20));
    button->setCursor(Qt::PointingHandCursor);
    Style::button(button, ButtonVariant::outlined);
    return button;
}
