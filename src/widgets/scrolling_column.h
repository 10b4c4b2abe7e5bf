#pragma once

// The scrolling body of a page: a frameless vertical scroll area over `content`, which fills a narrow window
// and keeps a readable centred column of at most `maxWidth` pixels in a wide one (0: always the full width).

class QScrollArea;
class QWidget;

inline constexpr int readableColumnWidth = 1100;

QScrollArea* scrollingColumn(QWidget* content, int maxWidth = readableColumnWidth, QWidget* parent = nullptr);
