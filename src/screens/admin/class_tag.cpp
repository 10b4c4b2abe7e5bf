/*
 * Builds a fixed-size chip for a class from its colour, icon and name, and keeps the class id and
 * name so callers can read which class it shows.
 */
#include "screens/admin/class_tag.h"

#include "theme/app_theme.h"
#include "theme/surface_style.h"
#include "widgets/box_layouts.h"
#include "widgets/themed_label.h"
#include "widgets/universal_icon.h"

#include <QHBoxLayout>

using namespace Qt::StringLiterals;

ClassTag::ClassTag(const SchoolClass& schoolClass, QWidget* parent)
    : QWidget(parent)
    , m_classId(schoolClass.id)
    , m_text(schoolClass.name) {
    setObjectName(u"classTag"_s);
    setAccessibleName(schoolClass.name);
    // The fill is the class colour at 10% opacity, while the 14-pixel icon and the bold caption
    // keep it at full strength.
    QColor pale = schoolClass.color;
    pale.setAlphaF(0.1f);
    Style::surface(this, {.background = pale, .radius = 12});
    auto* row = rowLayout(this, 4, {8, 4, 10, 4});
    row->addWidget(new UniversalIcon(IconData::from(schoolClass.icon), schoolClass.color, 14, this));
    row->addWidget(themedLabel(schoolClass.name, AppTheme::font(TextStyle::caption, QFont::Bold),
                               schoolClass.color, this));
    // Fixed in both directions, so the chip keeps its content's size instead of stretching across
    // the row.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}
