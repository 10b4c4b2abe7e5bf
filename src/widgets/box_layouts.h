#pragma once

// A widget's column or row with its spacing and margins in one call, in place of making the layout and then
// setting both (margins default to none).
//
//   QVBoxLayout* column = columnLayout(this, 12);                  // a section stacked flush with its page
//   QHBoxLayout* row = rowLayout(content, 14, {16, 12, 16, 12});   // a card's padded row

#include <QMargins>

class QHBoxLayout;
class QVBoxLayout;
class QWidget;

QVBoxLayout* columnLayout(QWidget* owner, int spacing, QMargins margins = {});
QHBoxLayout* rowLayout(QWidget* owner, int spacing, QMargins margins = {});
