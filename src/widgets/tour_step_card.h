#pragma once

// The dark card every guided tour shows next to the highlighted control: a title, a thin rule and
// one or two sentences. It holds no state and no buttons; it takes the full width it is given and
// grows in height only.

#include <QWidget>

class QLabel;

class TourStepCard : public QWidget {
    Q_OBJECT

public:
    static constexpr QRgb background = 0xFF1A237E;
    static constexpr QRgb textColour = 0xFFCDD8FF;

    TourStepCard(const QString& title, const QString& text, QWidget* parent = nullptr);

    QString title() const;
    QString text() const;
    QLabel* titleLabel() const { return m_title; }
    QLabel* textLabel() const { return m_text; }
    QWidget* rule() const { return m_rule; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_title;
    QWidget* m_rule;
    QLabel* m_text;
};
