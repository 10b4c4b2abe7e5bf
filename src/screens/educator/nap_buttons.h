#pragma once

// The nap sheets' two large buttons, "Inizio" (moon) and "Fine" (sun), side by side in the nap colour,
// for one child's sleep sheet and the class's nap sheet.

#include <QString>

class ProgressButton;
class QVBoxLayout;
class QWidget;

struct NapButtons {
    ProgressButton* start = nullptr;
    ProgressButton* end = nullptr;
};

NapButtons addNapButtons(QVBoxLayout* column, QWidget* parent, const QString& startName,
                         const QString& endName);
