#pragma once

// Multi-line text fields: Tab leaves the field instead of typing a tab, and the height is a number of lines
// of the field's font.

#include <QFont>
#include <QString>
#include <optional>

class QPlainTextEdit;
class QVBoxLayout;
class QWidget;

struct MultiLineLook {
    int lines = 2;
    std::optional<QFont> font; // the large body text when not given
    QString placeholder;
    char32_t icon = 0; // multiLineField: a material icon before the caption
};

// A bare field that assistive technology calls `accessibleName` (for a field whose caption is laid out
// apart, or that has none).
QPlainTextEdit* multiLineEdit(const QString& name, const QString& accessibleName, const MultiLineLook& look,
                              QWidget* parent);

// The field under its caption (wrapped; it names the field), both added to `column`.
QPlainTextEdit* multiLineField(const QString& caption, const QString& name, const MultiLineLook& look,
                               QVBoxLayout* column, QWidget* parent);
