#include "screens/admin/onboarding_heading.h"

#include "theme/app_theme.h"
#include "widgets/themed_label.h"
#include "widgets/universal_icon.h"

#include <QLabel>
#include <QVBoxLayout>

QWidget* onboardingHeading(char32_t icon, const QString& title, const QString& line, QRgb colour,
                           QWidget* parent) {
    auto* heading = new QWidget(parent);
    auto* column = new QVBoxLayout(heading);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(8);
    column->addWidget(new UniversalIcon(IconData::material(icon), AppTheme::color(colour), 56, heading), 0,
                      Qt::AlignHCenter);
    auto* titleLabel = themedLabel(title, AppTheme::font(TextStyle::titleLarge), colour, heading);
    titleLabel->setAlignment(Qt::AlignCenter);
    column->addWidget(titleLabel);
    auto* lineLabel = wrappedLabel(line, AppTheme::font(TextStyle::callout), AppTheme::textGrey, heading);
    lineLabel->setAlignment(Qt::AlignCenter);
    column->addWidget(lineLabel);
    return heading;
}
