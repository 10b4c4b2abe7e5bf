#pragma once

// An icon in its own colour on a round patch of the same colour at 10 % (the leading mark of calendar
// cards, counters and timeline rows).

#include <QColor>
#include <QWidget>

class TintedIconCircle : public QWidget {
    Q_OBJECT

public:
    TintedIconCircle(char32_t icon, const QColor& color, int diameter = 44, QWidget* parent = nullptr);

    char32_t icon() const { return m_icon; }
    QColor color() const { return m_color; }
    QSize sizeHint() const override { return {m_diameter, m_diameter}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    char32_t m_icon;
    QColor m_color;
    int m_diameter;
};
