#include "widgets/dialog_column.h"

#include "theme/app_theme.h"
#include "widgets/themed_label.h"
#include "widgets/universal_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

QVBoxLayout* dialogColumn(QWidget* dialog, char32_t icon, const QColor& iconColour, const QString& title) {
    dialog->setWindowTitle(title);
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(12);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(10);
    heading->addWidget(new UniversalIcon(IconData::material(icon), iconColour, 24, dialog));
    auto* titleLabel = wrappedLabel(title, AppTheme::font(TextStyle::headline), AppTheme::textDark, dialog);
    titleLabel->setObjectName(QStringLiteral("dialogTitleLabel"));
    heading->addWidget(titleLabel, 1);
    column->addLayout(heading);
    return column;
}
