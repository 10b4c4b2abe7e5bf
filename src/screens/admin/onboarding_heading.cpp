/*
 * Builds each wizard page's skeleton: a heading widget with a centred 56 px icon, the title in the
 * page's colour and a grey centred line under it. The heading is the first item of a column layout
 * set on the page itself. Callers add their own widgets to the returned layout.
 */
#include "screens/admin/onboarding_heading.h"

#include "theme/app_theme.h"
#include "widgets/box_layouts.h"
#include "widgets/themed_label.h"
#include "widgets/universal_icon.h"

#include <QLabel>
#include <QVBoxLayout>

QVBoxLayout* onboardingColumn(QWidget* page, const OnboardingHeading& top, int spacing) {
    auto* heading = new QWidget(page);
    auto* column = columnLayout(heading, 8, {0, 0, 0, 8});
    column->addWidget(
        new UniversalIcon(IconData::material(top.icon), AppTheme::color(top.colour), 56, heading), 0,
        Qt::AlignHCenter);
    auto* titleLabel = themedLabel(top.title, AppTheme::font(TextStyle::titleLarge), top.colour, heading);
    titleLabel->setAlignment(Qt::AlignCenter);
    column->addWidget(titleLabel);
    auto* lineLabel = wrappedLabel(top.line, AppTheme::font(TextStyle::callout), AppTheme::textGrey, heading);
    lineLabel->setAlignment(Qt::AlignCenter);
    column->addWidget(lineLabel);

    // The caller's spacing applies between the heading and everything the page adds below it.
    auto* pageColumn = columnLayout(page, spacing, {24, 24, 24, 24});
    pageColumn->addWidget(heading);
    return pageColumn;
}
