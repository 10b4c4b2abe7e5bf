#pragma once

// The scrolling list under a family sheet's heading: the rows it fills, and the line shown in their
// place when there are none.

#include <QString>

class QLabel;
class QVBoxLayout;
class QWidget;

// Adds the list to `column` (taking its remaining height) and returns the layout its rows go in;
// `empty` is placed below them.
QVBoxLayout* addFamilySheetList(QVBoxLayout* column, QWidget* sheet, const QString& objectName,
                                QLabel* empty);
