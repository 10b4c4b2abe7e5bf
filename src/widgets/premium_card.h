#pragma once

// The white rounded card in which lists show each of their items: corners 24, a soft painted
// shadow and a 16-pixel gap below. A clickable card highlights hover and press inside its corners and is a
// push button to assistive technology (name: its accessibleName, description: its accessibleDescription;
// the press action clicks it). A flat card is only the row: no fill, shadow nor gap.

#include <QWidget>

class QTimer;
class QVBoxLayout;

class PremiumCard : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal radius = 24;
    static constexpr int bottomGap = 16;

    explicit PremiumCard(QWidget* child = nullptr, QWidget* parent = nullptr);

    // Replaces the content (the card takes ownership).
    void setChild(QWidget* child);
    QWidget* child() const { return m_child; }
    // Padding between the card's edge and its content (0 by default: content brings its own).
    void setPadding(int padding);
    void setPadding(const QMargins& padding);

    void setClickable(bool clickable);
    bool isClickable() const { return m_clickable; }
    // Holding a clickable card (or its context menu: right button, menu key) emits longPressed instead of
    // clicked.
    void setLongPressable(bool longPressable);
    static constexpr int longPressMs = 500;
    void setFillColor(const QColor& color);
    // A frame of `width` pixels inside the corners (none by default; an invalid colour removes it).
    void setOutline(const QColor& color, qreal width = 1);
    QColor outline() const { return m_outline; }
    void setCornerRadius(qreal radius);
    // No fill, shadow nor gap below: a row inside another card or a plain list.
    void setFlat(bool flat);
    bool isFlat() const { return m_flat; }

public Q_SLOTS:
    // What a click, Enter or the accessible press does (nothing unless clickable).
    void click();

public:
    // The card's surface, without the gap below.
    QRect surfaceRect() const;

Q_SIGNALS:
    void clicked();
    void longPressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QVBoxLayout* m_layout;
    QWidget* m_child = nullptr;
    QColor m_fill;
    QColor m_outline;
    qreal m_outlineWidth = 1;
    qreal m_radius = radius;
    bool m_flat = false;
    bool m_clickable = false;
    bool m_hover = false;
    bool m_pressed = false;
    QTimer* m_hold = nullptr; // set while long presses are on
};
