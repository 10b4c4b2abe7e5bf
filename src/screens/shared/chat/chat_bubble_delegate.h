#pragma once

// Paints each message of a chat room as a bubble: one's own on the right in dark slate with the time
// and the read mark, other people's on the left in white with the sender's name above the text. A
// sender's name is asked for when its bubble is painted, so only senders in view are looked up.

#include <QAbstractItemDelegate>
#include <QFont>
#include <QRect>

class SenderNameResolver;

class ChatBubbleDelegate : public QAbstractItemDelegate {
    Q_OBJECT

public:
    static constexpr int sideMargin = 16;
    static constexpr int rowGap = 4; // above and below each bubble
    static constexpr int paddingX = 14;
    static constexpr int paddingY = 10;
    static constexpr qreal radius = 16;
    static constexpr qreal maxWidthShare = 0.75;
    static constexpr int tickSize = 14;

    // Where the parts of one bubble go, in the row's coordinates.
    struct Geometry {
        QRect bubble;
        QRect sender; // empty on one's own messages
        QRect text;
        QRect footer; // time and read mark, right-aligned
        int rowHeight = 0;
    };

    explicit ChatBubbleDelegate(SenderNameResolver* senderNames, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The bubble of `index` in a list `viewWidth` wide.
    Geometry geometry(const QModelIndex& index, int viewWidth) const;
    static int maxBubbleWidth(int viewWidth);

    static QFont textFont();
    static QFont senderFont();
    static QFont timeFont();

private:
    static int viewWidthOf(const QStyleOptionViewItem& option);

    SenderNameResolver* m_senderNames;
};
