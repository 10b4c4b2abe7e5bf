#pragma once

// Fills and frames of plain widgets (panels, strips, bars, badges, dots, notes) and the few per-widget
// looks of fields and scroll areas, so that screens write no style sheet:
//
//   Style::surface(strip, {.background = Qt::white});
//   Style::surface(box, {.background = Palette::slate100, .radius = 16, .border = Palette::slate200});
//   Style::surface(sheet, {.background = Qt::white, .radius = 28, .roundTopOnly = true});
//   Style::surface(note, {.background = Palette::orange50, .radius = 10, .text = Palette::cocoa,
//                         .padding = {10, 10, 10, 10}});                      // labels: text and room
//   Style::textColour(label, Qt::white);
//
// The rules apply to that widget alone, never to its children.

#include <QColor>
#include <QMargins>

class QLineEdit;
class QPlainTextEdit;
class QScrollArea;
class QWidget;

struct Surface {
    QColor background; // none: transparent
    int radius = 0;
    bool roundTopOnly = false;    // sheets that rise from the bottom
    QColor border;                // none: no border
    bool borderOnTopOnly = false; // a rule along the top edge (bottom bars)
    QColor text;                  // labels: the text colour
    QMargins padding;             // labels: room around the text (left, top, right, bottom)
};

namespace Style {

void surface(QWidget* widget, const Surface& surface);
// A label's text colour: in its palette while it is not yet polished (labels have no colour rule in the
// application's style sheet), in a style sheet of its own afterwards and for other widgets.
void textColour(QWidget* label, const QColor& colour);
// A one-pixel rule in the divider colour across its parent.
QWidget* dividerLine(QWidget* parent = nullptr);

// White fields on a white card would not show where to type: inside `container` they take the page colour.
void fieldsOnWhite(QWidget* container);
// A scroll area and its viewport in `colour` instead of transparent.
void scrollBackground(QScrollArea* scroll, const QColor& colour);
// A password field that hides its characters with round bullets.
void bulletPasswords(QLineEdit* field);
// A drop-down whose text starts `indent` pixels in, leaving room for an icon drawn over it.
void indentComboText(QWidget* combo, int indent);
// A multi-line field drawn as a filled, rounded box (the chat composer).
void roundedField(QPlainTextEdit* field, const QColor& background, int radius, int paddingY, int paddingX);

} // namespace Style
