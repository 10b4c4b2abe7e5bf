/*
 * A combo box with two grey child icons laid over it, a 16 px leading icon and a 24 px drop-down
 * arrow; resizeEvent places them again at every size, since they sit outside any layout.
 */
#include "widgets/icon_combo_box.h"

#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "theme/surface_style.h"
#include "widgets/universal_icon.h"

IconComboBox::IconComboBox(char32_t icon, QWidget* parent)
    : QComboBox(parent) {
    const QColor grey = AppTheme::color(AppTheme::textGrey);
    m_icon = new UniversalIcon(IconData::material(icon), grey, 16, this);
    m_arrow = new UniversalIcon(IconData::material(MaterialIcons::arrow_drop_down), grey, 24, this);
    for (QWidget* decoration : {static_cast<QWidget*>(m_icon), static_cast<QWidget*>(m_arrow)}) {
        // Clicks on either icon reach the combo box beneath.
        decoration->setAttribute(Qt::WA_TransparentForMouseEvents);
        decoration->resize(decoration->sizeHint()); // outside a layout nothing else sizes it
    }
    // The text starts 46 px in, clear of the leading icon centred at x = 15.
    Style::indentComboText(this, 46);
}

void IconComboBox::resizeEvent(QResizeEvent* event) {
    QComboBox::resizeEvent(event);
    // Where the text fields' leading icons sit.
    m_icon->move(15 - m_icon->width() / 2, (height() - m_icon->height()) / 2);
    m_arrow->move(width() - m_arrow->width() - 14, (height() - m_arrow->height()) / 2);
}
