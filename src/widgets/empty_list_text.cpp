/*
 * Makes the grey, centred, wrapped body-large label that a list shows when it has nothing,
 * carrying the given object name.
 */
#include "widgets/empty_list_text.h"

#include "theme/app_theme.h"
#include "widgets/themed_label.h"

#include <QLabel>

QLabel* emptyListText(const QString& text, const QString& objectName, QWidget* parent) {
    QLabel* label = wrappedLabel(text, AppTheme::font(TextStyle::bodyLarge), AppTheme::textGrey, parent);
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignCenter);
    return label;
}
