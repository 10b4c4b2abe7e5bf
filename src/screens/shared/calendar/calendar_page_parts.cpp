/*
 * Builds the white explanatory strip both calendar pages share: a primary-coloured info icon
 * beside grey footnote text that wraps.
 */
#include "screens/shared/calendar/calendar_page_parts.h"

#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "theme/surface_style.h"
#include "widgets/box_layouts.h"
#include "widgets/themed_label.h"
#include "widgets/universal_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace calendarView {

QWidget* infoStrip(const QString& text, QWidget* parent) {
    auto* strip = new QWidget(parent);
    strip->setObjectName(u"infoStrip"_s);
    Style::surface(strip, {.background = Qt::white});
    auto* row = rowLayout(strip, 12, {16, 12, 16, 12});
    // The icon gets stretch 0 and top alignment, so it stays beside the first line when the text
    // wraps; the label's stretch of 1 takes the rest of the width.
    row->addWidget(new UniversalIcon(IconData::material(MaterialIcons::info_outline),
                                     AppTheme::color(AppTheme::primary), 22, strip),
                   0, Qt::AlignTop);
    auto* label = wrappedLabel(text, AppTheme::font(TextStyle::footnote), AppTheme::textGrey, strip);
    label->setObjectName(u"infoStripText"_s);
    row->addWidget(label, 1);
    return strip;
}

} // namespace calendarView
