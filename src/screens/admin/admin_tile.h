#pragma once

// One management tile of the administrator's home: a white rounded card with a soft shadow in its accent
// colour and, centred, the icon in a circle tinted with that colour above the bold label. Its height
// follows its width (0.9 as wide as tall); the label is its accessible name.

#include <QAbstractButton>
#include <QColor>

class AdminTile : public QAbstractButton {
    Q_OBJECT

public:
    AdminTile(char32_t icon, const QString& label, QRgb accent, QWidget* parent = nullptr);

    QColor accent() const { return m_accent; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    char32_t m_icon;
    QColor m_accent;
    bool m_hover = false;
};
