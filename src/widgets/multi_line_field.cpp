#include "widgets/multi_line_field.h"

#include "theme/app_theme.h"
#include "widgets/themed_label.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QVBoxLayout>

QPlainTextEdit* multiLineField(const QString& caption, const QString& name, int lines, QVBoxLayout* column,
                               QWidget* parent) {
    auto* label =
        wrappedLabel(caption, AppTheme::font(TextStyle::body, QFont::DemiBold), AppTheme::textDark, parent);
    column->addWidget(label);
    auto* field = new QPlainTextEdit(parent);
    field->setObjectName(name);
    field->setAccessibleName(caption);
    field->setTabChangesFocus(true);
    field->setFont(AppTheme::bodyLarge());
    // Lines of text plus the document margin, the style's padding (14) and border (2).
    field->setFixedHeight(QFontMetrics(field->font()).lineSpacing() * lines +
                          2 * qRound(field->document()->documentMargin()) + 2 * 14 + 2 * 2);
    label->setBuddy(field);
    column->addWidget(field);
    return field;
}
