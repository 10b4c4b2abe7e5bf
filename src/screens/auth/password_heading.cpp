/*
 * Builds a centred column holding a 56 px icon in the theme's primary colour, the title in the
 * large title style and the text as a centred note. The box is parented to `parent` and returned
 * for the caller to place.
 */
#include "screens/auth/password_heading.h"

#include "theme/app_theme.h"
#include "widgets/box_layouts.h"
#include "widgets/themed_label.h"
#include "widgets/universal_icon.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

QWidget* passwordHeading(char32_t icon, const QString& title, const QString& text, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* column = columnLayout(box, 10);
    column->addWidget(
        new UniversalIcon(IconData::material(icon), AppTheme::color(AppTheme::primary), 56, box), 0,
        Qt::AlignHCenter);
    auto* titleLabel = themedLabel(title, AppTheme::titleLarge(), AppTheme::textDark, box);
    titleLabel->setObjectName(u"headingTitleLabel"_s);
    titleLabel->setAlignment(Qt::AlignCenter);
    column->addWidget(titleLabel);
    column->addWidget(centredNote(text, u"headingTextLabel"_s, TextStyle::bodyLarge));
    return box;
}
