/*
 * Declares the spinner: a fixed square of the given diameter whose colour and stroke width can be
 * changed, and which spins only while it is visible.
 */
#pragma once

// An indeterminate spinning arc (the small "progress circle" of saves and loading lists).

#include <QColor>
#include <QWidget>

class QVariantAnimation;

class ProgressCircle : public QWidget {
    Q_OBJECT

public:
    explicit ProgressCircle(int diameter = 36, QWidget* parent = nullptr);

    void setColor(const QColor& color);
    void setStrokeWidth(qreal width);
    int diameter() const { return m_diameter; }
    QSize sizeHint() const override { return {m_diameter, m_diameter}; }
    bool isSpinning() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int m_diameter;
    // Pen width in pixels. The constructor derives it from the diameter until setStrokeWidth
    // replaces it.
    qreal m_stroke;
    QColor m_color;
    QVariantAnimation* m_animation = nullptr;
    qreal m_phase = 0;
};
