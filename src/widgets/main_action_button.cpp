/*
 * Builds a ProgressButton at least 50 pixels high, styled as primary in the given colour, made the
 * default button so Enter presses it, and running the given action.
 */
#include "widgets/main_action_button.h"

#include "theme/button_style.h"

ProgressButton* mainActionButton(const QString& text, const QString& objectName,
                                 ProgressButton::Action action, const QColor& colour, QWidget* parent) {
    auto* button = new ProgressButton(text, parent);
    button->setObjectName(objectName);
    button->setMinimumHeight(50);
    Style::button(button, ButtonVariant::primary, {.colour = colour});
    button->setDefault(true);
    button->setAction(std::move(action));
    return button;
}
