#pragma once

// Floating action button anchored to the bottom-right corner of its parent, above scrolling
// content: round with an icon, or extended (a pill with icon and label).

#include <QPushButton>

class FloatingActionButton : public QPushButton {
    Q_OBJECT

public:
    // Round when `label` is empty; then `tooltip` names it for screen readers.
    FloatingActionButton(char32_t materialIcon, const QString& label, QWidget* anchor,
                         const QString& tooltip = {});

    // A new icon and label (a page whose action changes with the user's role); keeps the anchor corner.
    void setContent(char32_t materialIcon, const QString& label);
    void setMargin(int margin);
    void setColors(const QColor& background, const QColor& foreground);
    void reposition();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void fitSize();

    char32_t m_icon;
    int m_margin = 16;
    QColor m_background;
    QColor m_foreground;
};
