/*
 * Builds the switch row the composers share and picks the widget that receives their error
 * reports. switchRow adds a captioned ToggleSwitch to the given column and returns the switch.
 * reporter prefers the sheet while it is visible, then the page beneath.
 */
#include "screens/shared/board/composer_parts.h"

#include "theme/app_theme.h"
#include "widgets/themed_label.h"
#include "widgets/toggle_switch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace board {

ToggleSwitch* switchRow(const QString& caption, const QString& subtitle, const QString& name,
                        QVBoxLayout* column, QWidget* parent) {
    // Laid by hand, not a ListTile: a setting inside a form, without a card's frame, ended by its switch.
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(
        wrappedLabel(caption, AppTheme::font(TextStyle::callout, QFont::DemiBold), AppTheme::textDark, row));
    if (!subtitle.isEmpty())
        texts->addWidget(
            wrappedLabel(subtitle, AppTheme::font(TextStyle::footnote), AppTheme::textGrey, row));
    // A stretch of 1 gives the texts all spare width and pushes the switch to the row's end.
    layout->addLayout(texts, 1);
    auto* toggle = new ToggleSwitch(row);
    toggle->setObjectName(name);
    // The caption doubles as the switch's accessible name.
    toggle->setAccessibleName(caption);
    layout->addWidget(toggle);
    column->addWidget(row);
    return toggle;
}

QWidget* reporter(QWidget* sheet, QWidget* page) {
    if (sheet && sheet->isVisible()) return sheet;
    if (page && page->isVisible()) return page;
    // Null when neither the sheet nor the page is visible.
    return nullptr;
}

} // namespace board
