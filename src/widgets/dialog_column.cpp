/*
 * Builds the body of a hand-laid dialog. dialogColumn sets the window title, puts a column layout
 * on the dialog and fills the column's first row with an optional icon (bare, or centred on a
 * round patch) and a wrapped title label. addDialogActions appends a right-aligned row of cancel
 * and confirm buttons. The intended order is dialogColumn first, then the dialog's controls into
 * the column it returns, then addDialogActions so the buttons land last.
 */
#include "widgets/dialog_column.h"

#include "theme/app_theme.h"
#include "theme/surface_style.h"
#include "widgets/modal_overlay.h"
#include "widgets/themed_label.h"
#include "widgets/universal_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

QVBoxLayout* dialogColumn(QWidget* dialog, const QString& title, const DialogHeading& heading) {
    dialog->setWindowTitle(title);
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(heading.margins);
    column->setSpacing(heading.spacing);
    auto* row = new QHBoxLayout;
    // The gap between icon and title is wider when the icon sits on a circle: 12 against 10.
    row->setSpacing(heading.circle.isValid() ? 12 : 10);
    // An icon of 0 leaves the title alone in the row; the title label always takes the remaining
    // width (stretch 1).
    if (heading.icon != 0) {
        auto* icon =
            new UniversalIcon(IconData::material(heading.icon), heading.iconColour, heading.iconSize);
        if (heading.circle.isValid()) {
            auto* circle = new QWidget(dialog);
            circle->setFixedSize(heading.circleDiameter, heading.circleDiameter);
            // A radius of half the diameter makes the patch round: the default 48 gives a radius
            // of 24.
            Style::surface(circle, {.background = heading.circle, .radius = heading.circleDiameter / 2});
            auto* centre = new QVBoxLayout(circle);
            centre->setContentsMargins(0, 0, 0, 0);
            centre->addWidget(icon, 0, Qt::AlignCenter);
            row->addWidget(circle);
        } else {
            // Without a circle the icon goes straight into the row, owned by the dialog.
            icon->setParent(dialog);
            row->addWidget(icon);
        }
    }
    const QColor colour =
        heading.titleColour.isValid() ? heading.titleColour : AppTheme::color(AppTheme::textDark);
    auto* titleLabel = wrappedLabel(title, AppTheme::font(heading.titleStyle), colour, dialog);
    titleLabel->setObjectName(heading.titleObjectName);
    row->addWidget(titleLabel, 1);
    column->addLayout(row);
    return column;
}

QVBoxLayout* dialogColumn(QWidget* dialog, char32_t icon, const QColor& iconColour, const QString& title) {
    return dialogColumn(dialog, title, {.icon = icon, .iconColour = iconColour});
}

void addDialogActions(QVBoxLayout* column, QPushButton* cancel, QPushButton* confirm,
                      const DialogActionsLook& look) {
    Style::button(cancel, ButtonVariant::text, {.colour = look.cancelColour, .size = look.size});
    // The modal overlay's Escape presses the cancel button marked here, and its Enter presses the
    // button made default below.
    ModalOverlay::markCancelButton(cancel);
    Style::button(confirm, ButtonVariant::primary, {.colour = look.colour, .size = look.size});
    confirm->setDefault(true);
    auto* row = new QHBoxLayout;
    // The stretch pushes both buttons to the right edge, with cancel before confirm.
    row->addStretch(1);
    row->addWidget(cancel);
    row->addWidget(confirm);
    column->addLayout(row);
}
