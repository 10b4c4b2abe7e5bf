/*
 * Builds the whole chip in its constructor: a tinted rounded surface holding an optional icon and
 * a bold caption label, both in the given colour. Afterwards only the label's text and the colour
 * can be read back.
 */
#include "widgets/status_chip.h"

#include "theme/app_theme.h"
#include "theme/surface_style.h"
#include "widgets/themed_label.h"
#include "widgets/universal_icon.h"

#include <QHBoxLayout>
#include <QLabel>

StatusChip::StatusChip(const QString& label, const QColor& colour, char32_t icon, qreal tintOpacity,
                       QWidget* parent)
    : QWidget(parent)
    , m_colour(colour) {
    setObjectName(QStringLiteral("statusChip"));
    QColor tint = colour;
    // Only the background is tinted. With the default 0.15, a red state gets a 15%-opaque red
    // background behind full-strength red text and icon.
    tint.setAlphaF(tintOpacity);
    Style::surface(this, {.background = tint, .radius = 12});
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 4, 10, 4);
    row->setSpacing(4);
    if (icon != 0) row->addWidget(new UniversalIcon(IconData::material(icon), colour, 14, this));
    m_label = themedLabel(label, AppTheme::font(TextStyle::caption, QFont::Bold), colour, this);
    m_label->setObjectName(QStringLiteral("statusChipLabel"));
    row->addWidget(m_label);
    setAccessibleName(label);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

QString StatusChip::text() const {
    return m_label->text();
}
