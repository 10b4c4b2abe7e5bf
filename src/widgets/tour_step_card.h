#pragma once

// The dark card every guided tour shows next to the highlighted control: a title, a thin rule and
// one or two sentences. It holds no state and no buttons: the tour lays its controls ("CHIUDI",
// "AVANTI") over the room the card keeps free at its foot, inside its frame. It takes the full width
// it is given and grows in height only.

#include "theme/text_style.h"

#include <QWidget>

class QLabel;

class TourStepCard : public QWidget {
    Q_OBJECT

public:
    static constexpr QRgb background = 0xFF1A237E;
    static constexpr QRgb textColour = 0xFFCDD8FF;

    // The text's size: 13 in every tour but the parents' home, which writes it larger.
    static constexpr TextStyle defaultTextStyle = TextStyle::footnote;

    TourStepCard(const QString& title, const QString& text, QWidget* parent = nullptr);
    TourStepCard(const QString& title, const QString& text, TextStyle textStyle, QWidget* parent = nullptr);

    QString title() const;
    QString text() const;
    QLabel* titleLabel() const { return m_title; }
    QLabel* textLabel() const { return m_text; }
    QWidget* rule() const { return m_rule; }

    // Keeps room of `size` at the foot of the card, right-aligned inside its frame and padding, below
    // the text; actionsRect() is where it ends up, in the card's coordinates.
    void reserveActionsRoom(QSize size);
    QRect actionsRect() const;
    // The painted frame, inside the card's outer margin.
    QRect frame() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_title;
    QWidget* m_rule;
    QLabel* m_text;
    QSize m_actionsRoom;
};
