#pragma once

// A thin bar showing a share of a whole (paid fees of a month): a rounded track with the filled part over
// it. Screen readers hear the share as a percentage.

#include <QColor>
#include <QWidget>

class LinearProgress : public QWidget {
    Q_OBJECT

public:
    explicit LinearProgress(int height, QWidget* parent = nullptr);

    // 0..1; values outside are clamped.
    void setValue(qreal value);
    qreal value() const { return m_value; }
    void setColors(const QColor& track, const QColor& fill);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_value = 0;
    int m_height;
    QColor m_track;
    QColor m_fill;
};
