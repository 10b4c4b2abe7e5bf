#pragma once

// A captioned multi-line text field `lines` lines high, added to `column` under its caption (wrapped; it
// names the field to assistive technology). Tab leaves the field instead of typing a tab.

#include <QString>

class QPlainTextEdit;
class QVBoxLayout;
class QWidget;

QPlainTextEdit* multiLineField(const QString& caption, const QString& name, int lines, QVBoxLayout* column,
                               QWidget* parent);
