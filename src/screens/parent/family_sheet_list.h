#pragma once

// The scrolling list under a family sheet's heading: the rows it fills, and the line shown in their
// place when there are none.

#include <QString>

class QLabel;
class QVBoxLayout;
class QWidget;

// Adds the list to `column` (taking its remaining height): `rows` (the sheet's plain SearchableList),
// with `empty` placed below them.
void addFamilySheetList(QVBoxLayout* column, QWidget* sheet, const QString& objectName, QWidget* rows,
                        QLabel* empty);
