#pragma once

// One tile of the parents' home: a rounded card on a two-colour gradient with a translucent circle, the icon
// in a translucent rounded box, the bold white title and the smaller subtitle. A square tile stands 160
// pixels high with the icon above the texts; a wide one 120, with icon, texts and a forward arrow in a row.
// The whole tile is one button, named by its title. The messages tile carries a red dot while there are
// unread chats.

#include <QAbstractButton>
#include <QColor>

class Badge;

class ParentTile : public QAbstractButton {
    Q_OBJECT
    // The title shows whole at the tile's present size (tests of the homes at the window's sizes).
    Q_PROPERTY(bool titleWhole READ titleWhole)

public:
    enum class Shape { square, wide };

    ParentTile(char32_t icon, const QString& title, const QString& subtitle, QRgb from, QRgb to,
               Shape shape = Shape::square, QWidget* parent = nullptr);

    QString title() const { return text(); }
    QString subtitle() const { return m_subtitle; }
    Shape shape() const { return m_shape; }
    bool titleWhole() const;

    void setUnread(bool unread);
    bool hasUnreadDot() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRectF body() const;
    QRectF iconBox() const;
    static QFont titleFont();
    QRectF titleBox() const;

    char32_t m_icon;
    QString m_subtitle;
    QColor m_from;
    QColor m_to;
    Shape m_shape;
    QWidget* m_iconHolder = nullptr; // where the unread dot sits
    Badge* m_dot = nullptr;
};
