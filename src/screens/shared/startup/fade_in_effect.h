#pragma once

// A widget made translucent as QGraphicsOpacityEffect makes it, for a widget that fills a large page but
// draws in a small part of it: each frame renders and blends only the part its children cover (the
// widgets two levels down, the children of the view it shows), not the whole page, and keeps its layer
// from frame to frame. At full opacity it draws the widget as if it had no effect.

#include <QGraphicsEffect>
#include <QPixmap>
#include <QPointer>

class FadeInEffect : public QGraphicsEffect {
public:
    explicit FadeInEffect(QWidget* target);

    qreal opacity() const { return m_opacity; }
    void setOpacity(qreal opacity);
    // In the target's coordinates: what its views' children cover.
    QRect paintedArea() const;

protected:
    void draw(QPainter* painter) override;

private:
    QPointer<QWidget> m_target;
    qreal m_opacity = 1;
    QPixmap m_layer;
};
