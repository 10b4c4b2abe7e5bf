#pragma once

// One picture of the gallery: loaded from its address through the process's image cache, zoomed
// with the wheel (or pinch) and panned by dragging; a double click fits it again.

#include <QImage>
#include <QUrl>
#include <QWidget>

class ProgressCircle;
class QLabel;

class GalleryPicturePage : public QWidget {
    Q_OBJECT

public:
    enum class State { Loading, Loaded, Failed };
    static constexpr qreal maxZoom = 5.0;

    explicit GalleryPicturePage(const QString& url, QWidget* parent = nullptr);

    State state() const { return m_state; }
    qreal zoom() const { return m_zoom; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setState(State state);
    QRectF imageRect() const;
    void clampPan();

    State m_state = State::Loading;
    QImage m_image;
    qreal m_zoom = 1.0;
    QPointF m_pan;
    QPointF m_dragFrom;
    ProgressCircle* m_progress;
    QWidget* m_failure;
};
