#pragma once

// A stored glyph (an icon of the font or an emoji, as a class's icon) in a colour, on a round patch of that
// colour at a given strength: a class's badge on its card, or a white mark on a coloured band.

#include "widgets/universal_icon.h"

#include <QColor>
#include <QWidget>

class GlyphCircle : public QWidget {
    Q_OBJECT

public:
    GlyphCircle(const IconData& icon, const QColor& colour, int diameter, qreal tintOpacity,
                QWidget* parent = nullptr);

    IconData icon() const { return m_icon; }
    QSize sizeHint() const override { return {m_diameter, m_diameter}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    IconData m_icon;
    QColor m_colour;
    int m_diameter;
    qreal m_opacity;
};

class TextField;

// Puts `icon` in `colour` at the start of `field`, where TextField::setPrefixIcon puts a grey glyph of
// the icon font: for a glyph that may be an emoji.
void setPrefixGlyph(TextField* field, const IconData& icon, const QColor& colour);
