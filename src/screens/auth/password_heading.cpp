#include "screens/auth/password_heading.h"

#include "theme/app_theme.h"
#include "widgets/universal_icon.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

QWidget* passwordHeading(char32_t icon, const QString& title, const QString& text, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(
        new UniversalIcon(IconData::material(icon), AppTheme::color(AppTheme::primary), 56, box), 0,
        Qt::AlignHCenter);
    auto* titleLabel = new QLabel(title, box);
    titleLabel->setObjectName(u"headingTitleLabel"_s);
    titleLabel->setFont(AppTheme::titleLarge());
    titleLabel->setAlignment(Qt::AlignCenter);
    titleLabel->setStyleSheet(u"color: %1;"_s.arg(AppTheme::css(AppTheme::textDark)));
    column->addWidget(titleLabel);
    auto* textLabel = new QLabel(text, box);
    textLabel->setObjectName(u"headingTextLabel"_s);
    textLabel->setWordWrap(true);
    textLabel->setAlignment(Qt::AlignCenter);
    textLabel->setFont(AppTheme::bodyLarge());
    textLabel->setStyleSheet(u"color: %1;"_s.arg(AppTheme::css(AppTheme::textGrey)));
    column->addWidget(textLabel);
    return box;
}
