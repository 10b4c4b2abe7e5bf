#pragma once

// Horizontal pages that slide: by animateTo() (the welcome page's timer), by dragging with the mouse,
// or with the Left and Right keys. Sliding from one page to a far one passes over the pages between.

#include <QWidget>

class QVariantAnimation;

class WelcomeCarousel : public QWidget {
    Q_OBJECT

public:
    static constexpr int slideDurationMs = 600;

    explicit WelcomeCarousel(QWidget* parent = nullptr);

    void addPage(QWidget* page);
    int count() const { return int(m_pages.size()); }
    int currentIndex() const { return m_current; }
    // Slides to `index` over `durationMs` with an ease-in-out cubic curve; 0 jumps.
    void animateTo(int index, int durationMs = slideDurationMs);
    // Position of the strip, in pages (1.5 = halfway between the second and the third page).
    qreal position() const { return m_position; }

Q_SIGNALS:
    void currentChanged(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setPosition(qreal position);
    void setCurrent(int index);

    QList<QWidget*> m_pages;
    QVariantAnimation* m_slide;
    qreal m_position = 0;
    int m_current = 0;
    bool m_dragging = false;
    qreal m_dragStartX = 0;
    qreal m_dragStartPosition = 0;
};
