#pragma once

// The painted title of a home's tile. It wraps between words; where a word is wider than the tile (a narrow
// column, a long Italian word: "Comunicazioni"), or the lines are more than the box holds, it takes a
// smaller size, down to `smallestPixels`, so that the whole title shows. Only past that does a word break.
// A tile whose height follows its width grows with its title instead (fitWidth, wrappedHeight).
//
//   const tileTitle::Fitted title = tileTitle::fit(text(), AppTheme::font(TextStyle::bodyLarge, QFont::Bold),
//                                                  titleBox().size());
//   tileTitle::paint(p, titleBox(), text(), title, Qt::AlignLeft | Qt::AlignBottom);

#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

namespace tileTitle {

constexpr int smallestPixels = 12;

struct Fitted {
    QFont font;
    // Every word on one line and every line inside the box: nothing cut, no word broken.
    bool whole = true;
};

// Whether `text` in `font`, wrapped between words at the box's width, shows whole in `box`.
bool fits(const QString& text, const QFont& font, const QSizeF& box);
// The largest size, from `font`'s own down to smallestPixels, at which `text` fits `box`.
Fitted fit(const QString& text, const QFont& font, const QSizeF& box);
// The size at which every word fits `width`, however many lines: a tile that grows with its title sizes
// its height from it (wrappedHeight).
Fitted fitWidth(const QString& text, const QFont& font, qreal width);
// The height of `text` in `font` wrapped at `width`.
qreal wrappedHeight(const QString& text, const QFont& font, qreal width);
void paint(QPainter& painter, const QRectF& box, const QString& text, const Fitted& fitted,
           Qt::Alignment alignment);

} // namespace tileTitle
