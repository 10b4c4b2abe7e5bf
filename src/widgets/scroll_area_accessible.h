#pragma once

// The accessible object of a plain scroll area, as Qt's own (viewport, shown scroll bars, corner
// widget) but safe when a screen reader asks for a child by an index it learnt before the scroll bars
// changed: Qt 6.4 reads past its list there (a page switch hides the bars), and the reader's next
// question crashes the application.
//
//   installScrollAreaAccessible();   // once, after the QApplication exists

void installScrollAreaAccessible();
