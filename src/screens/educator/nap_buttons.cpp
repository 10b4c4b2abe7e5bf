/*
 * Creates the two nap buttons as outlined ProgressButtons in the sleep event colour, each at least
 * 96 pixels high with a 32-pixel icon. They sit side by side in a new row added to the given
 * column. The returned struct hands both buttons to the caller, who connects their clicks.
 */
#include "screens/educator/nap_buttons.h"

#include "models/event_type.h"
#include "theme/button_style.h"
#include "theme/material_icons.h"
#include "widgets/progress_button.h"
#include "widgets/progress_circle.h"
#include "widgets/universal_icon.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

ProgressButton* napButton(const QString& text, char32_t icon, const QColor& colour, const QString& name,
                          QWidget* parent) {
    auto* button = new ProgressButton(text, parent);
    button->setObjectName(name);
    button->setIcon(UniversalIcon::toIcon(icon, colour, 32));
    button->setIconSize(QSize(32, 32));
    button->setMinimumHeight(96);
    button->setCursor(Qt::PointingHandCursor);
    Style::button(button, ButtonVariant::outlined, {.colour = colour});
    // The busy circle takes the same colour as the outline and the icon.
    button->progressCircle()->setColor(colour);
    return button;
}

} // namespace

NapButtons addNapButtons(QVBoxLayout* column, QWidget* parent, const QString& startName,
                         const QString& endName) {
    const QColor colour = EventTypeExtension::color(EventType::sleep);
    auto* row = new QHBoxLayout;
    row->setSpacing(16);
    NapButtons buttons{napButton(u"Inizio"_s, MaterialIcons::bedtime, colour, startName, parent),
                       napButton(u"Fine"_s, MaterialIcons::wb_sunny, colour, endName, parent)};
    // An equal stretch of 1 gives each button half the row's width.
    row->addWidget(buttons.start, 1);
    row->addWidget(buttons.end, 1);
    column->addLayout(row);
    return buttons;
}
