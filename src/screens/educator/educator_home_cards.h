#pragma once

// The three kinds of card on the educator's home: a tool tile of the "Strumenti Rapidi" grid, the chat
// card with its unread dot, and the card of one assigned class.

#include "models/school_class.h"

#include <QAbstractButton>
#include <QColor>

class Badge;
class PremiumCard;

// A square-ish tile on a diagonal gradient: icon at the top left, title and subtitle at the bottom. Its
// height follows its width (ratio 1.1).
class EducatorToolTile : public QAbstractButton {
    Q_OBJECT
    // The title shows whole at the tile's present size (tests of the homes at the window's sizes).
    Q_PROPERTY(bool titleWhole READ titleWhole)

public:
    EducatorToolTile(char32_t icon, const QString& title, const QString& subtitle, QRgb from, QRgb to,
                     QWidget* parent = nullptr);

    QString title() const { return text(); }
    QString subtitle() const { return m_subtitle; }
    bool titleWhole() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF titleBox() const;

    char32_t m_icon;
    QString m_subtitle;
    QColor m_from;
    QColor m_to;
};

// "Chat e Messaggi" on a red-to-plum gradient; a red dot on its icon while there are unread messages.
class EducatorChatCard : public QAbstractButton {
    Q_OBJECT

public:
    explicit EducatorChatCard(QWidget* parent = nullptr);

    void setUnread(bool unread);
    bool hasUnreadDot() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Badge* m_dot = nullptr;
};

// One assigned class: its icon on a tint of its colour, its name and "Gestisci registro e presenze".
PremiumCard* educatorClassCard(const SchoolClass& schoolClass, QWidget* parent = nullptr);
