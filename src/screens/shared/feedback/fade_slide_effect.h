#pragma once

// Draws a widget faded and shifted down, for an entrance that must not move the widget in its layout
// (the sheet keeps its size while its content rises into place).

#include <QGraphicsEffect>

class FadeSlideEffect : public QGraphicsEffect {
    Q_OBJECT

public:
    explicit FadeSlideEffect(QObject* parent = nullptr);

    qreal opacity() const { return m_opacity; }
    // Downward shift as a fraction of the widget's height.
    qreal offset() const { return m_offset; }
    void setState(qreal opacity, qreal offset);

protected:
    void draw(QPainter* painter) override;

private:
    qreal m_opacity = 1;
    qreal m_offset = 0;
};
