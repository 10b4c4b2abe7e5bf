/*
 * Builds plain-text fields whose height is a set number of lines of their own font, either bare or
 * under a caption that names them. multiLineField makes the caption (in a row with an icon when
 * the look has one), then gets the field from multiLineEdit, makes the caption its buddy and adds
 * both to the caller's column, caption first.
 */
#include "widgets/multi_line_field.h"

#include "theme/app_theme.h"
#include "widgets/box_layouts.h"
#include "widgets/themed_label.h"
#include "widgets/universal_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QVBoxLayout>

QPlainTextEdit* multiLineEdit(const QString& name, const QString& accessibleName, const MultiLineLook& look,
                              QWidget* parent) {
    auto* field = new QPlainTextEdit(parent);
    field->setObjectName(name);
    field->setAccessibleName(accessibleName);
    field->setPlaceholderText(look.placeholder);
    field->setTabChangesFocus(true);
    // The font has to be set before the height, which is measured from it: a line spacing of 20
    // with two lines and a document margin of 4 gives 40 + 8 + 28 + 4 = 80 pixels.
    field->setFont(look.font.value_or(AppTheme::bodyLarge()));
    // Lines of text plus the document margin, the style's padding (14) and border (2).
    field->setFixedHeight(QFontMetrics(field->font()).lineSpacing() * look.lines +
                          2 * qRound(field->document()->documentMargin()) + 2 * 14 + 2 * 2);
    return field;
}

QPlainTextEdit* multiLineField(const QString& caption, const QString& name, const MultiLineLook& look,
                               QVBoxLayout* column, QWidget* parent) {
    auto* label =
        wrappedLabel(caption, AppTheme::font(TextStyle::body, QFont::DemiBold), AppTheme::textDark, parent);
    // A non-zero icon puts the caption in a row behind a 20-pixel grey icon; the label is moved
    // into that row so the row holds and lays it out.
    if (look.icon) {
        auto* captionRow = new QWidget(parent);
        QHBoxLayout* row = rowLayout(captionRow, 8);
        row->addWidget(new UniversalIcon(IconData::material(look.icon), AppTheme::color(AppTheme::textGrey),
                                         20, captionRow));
        label->setParent(captionRow);
        row->addWidget(label, 1);
        column->addWidget(captionRow);
    } else {
        column->addWidget(label);
    }
    // The caption also serves as the field's accessible name, so the field is named even where the
    // label's buddy link is not used.
    QPlainTextEdit* field = multiLineEdit(name, caption, look, parent);
    // A mnemonic in the caption moves the focus to the field.
    label->setBuddy(field);
    column->addWidget(field);
    return field;
}
