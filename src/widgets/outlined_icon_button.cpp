/*
 * Builds outlined buttons with a 20-pixel primary-coloured icon before the text and a
 * pointing-hand cursor, and lays a pair of them into one row added to a column, left one first.
 */
#include "widgets/outlined_icon_button.h"

#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "widgets/universal_icon.h"

#include <QHBoxLayout>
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

std::pair<QPushButton*, QPushButton*> addOutlinedButtonPair(QBoxLayout* column,
                                                            const OutlinedButtonSpec& first,
                                                            const OutlinedButtonSpec& second,
                                                            QWidget* parent) {
    auto* row = new QHBoxLayout;
    // 12 px between the two buttons; the equal stretch factors below split the rest of the row's
    // width evenly between them.
    row->setSpacing(12);
    QPushButton* left = outlinedIconButton(first.icon, first.text, first.objectName, parent);
    QPushButton* right = outlinedIconButton(second.icon, second.text, second.objectName, parent);
    row->addWidget(left, 1);
    row->addWidget(right, 1);
    // Only the row layout goes into `column`; both buttons are returned so the caller can connect
    // them or change their text.
    column->addLayout(row);
    return {left, right};
}
