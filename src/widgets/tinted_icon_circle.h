#pragma once

// An icon in its own colour on a patch of the same colour at `tintOpacity`: the leading mark of list rows,
// calendar cards, counters and timeline rows. Round by default; the settings entries use a rounded square.

#include "widgets/universal_icon.h"

#include <QColor>
#include <QWidget>

class TintedIconCircle : public QWidget {
    Q_OBJECT

public:
    // The one tint of every leading mark.
    static constexpr qreal tintOpacity = 0.12;
    enum class Shape { circle, roundedSquare };

    // A glyph of the icon font.
    TintedIconCircle(char32_t icon, const QColor& color, int diameter = 44, QWidget* parent = nullptr);
    // Any stored glyph: an emoji or an icon of the font (a class's icon).
    TintedIconCircle(const IconData& glyph, const QColor& color, int diameter = 44,
                     QWidget* parent = nullptr);

    char32_t icon() const { return m_glyph.codePoint; }
    IconData glyph() const { return m_glyph; }
    QColor color() const { return m_color; }
    void setIcon(char32_t icon, const QColor& color);
    void setGlyph(const IconData& glyph, const QColor& color);
    void setShape(Shape shape);
    // Another strength of the patch, for a mark that is not a row's (a white mark on a coloured band).
    void setTintOpacity(qreal opacity);
    Shape shape() const { return m_shape; }
    // A small round mark on the lower right edge (an account's pending clock); 0 takes it away. The mark
    // only repeats what the row says in words.
    void setCornerMark(char32_t icon, const QColor& colour);
    char32_t cornerMark() const { return m_mark; }
    QColor cornerMarkColour() const { return m_markColour; }
    QSize sizeHint() const override { return {m_diameter, m_diameter}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    IconData m_glyph;
    QColor m_color;
    int m_diameter;
    Shape m_shape = Shape::circle;
    qreal m_tint = tintOpacity;
    char32_t m_mark = 0;
    QColor m_markColour;
};
