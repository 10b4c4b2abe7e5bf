#pragma once

// Rows the two composers share.

#include <QString>

class QLabel;
class QVBoxLayout;
class QWidget;
class ToggleSwitch;

namespace board {

// A switch after its caption (and a grey line under the caption when given).
ToggleSwitch* switchRow(const QString& caption, const QString& subtitle, const QString& name,
                        QVBoxLayout* column, QWidget* parent);

// Where a composer reports: the sheet while it is shown, else the page beneath while that is.
QWidget* reporter(QWidget* sheet, QWidget* page);

} // namespace board
