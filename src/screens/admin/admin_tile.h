#pragma once

// One management tile of the administrator's home: a white rounded card with a soft shadow in its accent
// colour and, centred, the icon in a circle tinted with that colour above the bold label. Its height
// follows its width (0.9 as wide as tall); the label is its accessible name.

#include <QAbstractButton>
#include <QColor>

class AdminTile : public QAbstractButton {
    Q_OBJECT
    // The label shows whole at the tile's present size (tests of the homes at the window's sizes).
    Q_PROPERTY(bool titleWhole READ titleWhole)

public:
    AdminTile(char32_t icon, const QString& label, QRgb accent, QWidget* parent = nullptr);

    QColor accent() const { return m_accent; }
    bool titleWhole() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    static QFont titleFont();
    QRectF card() const;
    QRectF circleRect() const;
    QRectF titleBox() const;
    qreal titleHeight(qreal width) const;

    char32_t m_icon;
    QColor m_accent;
    bool m_hover = false;
};
