/*
 * Sizes and paints one chat bubble per row. geometry is the single source of layout: it wraps the
 * text to at most three quarters of the view, measures the time footer and, for others' messages,
 * the sender line, then stacks them inside the padded bubble. sizeHint returns its row height and
 * paint draws into the same rects, so both must get the same width from viewWidthOf. Painting also
 * asks the name resolver for each other sender, and the model repaints that sender's rows once a
 * name arrives.
 */
#include "screens/shared/chat/chat_bubble_delegate.h"

#include "screens/shared/chat/chat_colors.h"
#include "screens/shared/chat/chat_message_model.h"
#include "services/data/sender_name_resolver.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int senderGap = 4;
constexpr int footerGap = 4;
constexpr int tickGap = 4;

// Lays `text` out in lines at most `width` wide, breaking long words when they do not fit; gives the
// height and the widest line.
QSizeF layOut(QTextLayout& layout, qreal width) {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    qreal y = 0;
    qreal widest = 0;
    layout.beginLayout();
    // Each line goes directly under the previous one from y 0, so the height is the sum of line
    // heights; naturalTextWidth, not the set width, tells how wide the bubble must be.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    return {widest, y};
}

// Line breaks typed in the composer become breaks of the layout.
QString layoutText(const QString& text) {
    QString copy = text;
    // QChar::LineSeparator is the character QTextLayout breaks a line at, so each typed newline
    // starts a new line.
    copy.replace(u'\n', QChar::LineSeparator);
    return copy;
}

} // namespace

ChatBubbleDelegate::ChatBubbleDelegate(SenderNameResolver* senderNames, QObject* parent)
    : QAbstractItemDelegate(parent)
    , m_senderNames(senderNames) {}

QFont ChatBubbleDelegate::textFont() {
    return AppTheme::font(TextStyle::callout);
}

QFont ChatBubbleDelegate::senderFont() {
    return AppTheme::font(TextStyle::caption, QFont::Bold);
}

QFont ChatBubbleDelegate::timeFont() {
    return AppTheme::font(TextStyle::micro);
}

int ChatBubbleDelegate::maxBubbleWidth(int viewWidth) {
    // Example: a 400-pixel view gives a share of 300 against 400 - 32 = 368, so 300; the floor of
    // 29 keeps at least one pixel of text width inside the padding on a very narrow view.
    const int share = int(viewWidth * maxWidthShare);
    return std::max(2 * paddingX + 1, std::min(share, viewWidth - 2 * sideMargin));
}

int ChatBubbleDelegate::viewWidthOf(const QStyleOptionViewItem& option) {
    // The viewport width leaves out the scroll bar and frame, so right-hand bubbles line up with
    // the visible area; option.rect is used when the delegate is not in a view.
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
        return view->viewport()->width();
    return option.rect.width();
}

ChatBubbleDelegate::Geometry ChatBubbleDelegate::geometry(const QModelIndex& index, int viewWidth) const {
    const bool own = index.data(ChatMessageModel::IsOwnRole).toBool();
    const int maxInner = maxBubbleWidth(viewWidth) - 2 * paddingX;

    QTextLayout text(layoutText(index.data(Qt::DisplayRole).toString()), textFont());
    const QSizeF textSize = layOut(text, maxInner);

    const QFontMetrics timeMetrics(timeFont());
    const int timeWidth = int(std::ceil(
        QFontMetricsF(timeFont()).horizontalAdvance(index.data(ChatMessageModel::TimeTextRole).toString())));
    // Own messages reserve room for the 14-pixel tick after a 4-pixel gap: a 30-pixel time gives a
    // 48-pixel footer.
    const int footerWidth = own ? timeWidth + tickGap + tickSize : timeWidth;
    const int footerHeight = own ? std::max(timeMetrics.height(), tickSize) : timeMetrics.height();

    int senderWidth = 0;
    int senderHeight = 0;
    if (!own) {
        // Measured in fractions and rounded up: a width rounded down elides a name that fits.
        const QFontMetricsF senderMetrics(senderFont());
        const qreal nameWidth =
            senderMetrics.horizontalAdvance(index.data(ChatMessageModel::SenderNameRole).toString());
        // Example: a name 80.3 pixels wide gets 82, never more than the inner width.
        senderWidth = std::min(maxInner, int(std::ceil(nameWidth)) + 1);
        senderHeight = int(std::ceil(senderMetrics.height()));
    }

    // The bubble is as wide as its widest part, capped at maxInner; a one-word reply under an
    // 80-pixel sender name is still 80 wide inside.
    const int inner =
        std::min(maxInner, std::max({int(std::ceil(textSize.width())), footerWidth, senderWidth}));
    const int bubbleWidth = inner + 2 * paddingX;
    int y = rowGap + paddingY;
    Geometry g;
    // Own bubbles sit against the right margin, others' against the left.
    const int left = own ? viewWidth - sideMargin - bubbleWidth : sideMargin;
    if (!own) {
        g.sender = QRect(left + paddingX, y, inner, senderHeight);
        y += senderHeight + senderGap;
    }
    g.text = QRect(left + paddingX, y, inner, int(std::ceil(textSize.height())));
    y += g.text.height() + footerGap;
    g.footer = QRect(left + paddingX, y, inner, footerHeight);
    y += footerHeight + paddingY;
    // The bubble runs from rowGap down to the bottom padding; the row adds rowGap again below, so
    // neighbouring bubbles are 8 pixels apart.
    g.bubble = QRect(left, rowGap, bubbleWidth, y - rowGap);
    g.rowHeight = y + rowGap;
    return g;
}

QSize ChatBubbleDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const int width = viewWidthOf(option);
    return {width, geometry(index, width).rowHeight};
}

void ChatBubbleDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    const bool own = index.data(ChatMessageModel::IsOwnRole).toBool();
    // Asking here limits lookups to rows being painted; own messages show no name and need none.
    if (!own && m_senderNames) m_senderNames->request(index.data(ChatMessageModel::SenderIdRole).toString());

    const Geometry g = geometry(index, viewWidthOf(option));
    painter->save();
    painter->translate(option.rect.topLeft());
    painter->setRenderHint(QPainter::Antialiasing);

    // Rounded on every corner but the one at the bottom on the sender's side.
    const QRectF bubble(g.bubble);
    QPainterPath shape;
    shape.setFillRule(Qt::WindingFill);
    shape.addRoundedRect(bubble, radius, radius);
    // The added square fills the rounded corner at the bottom on the sender's side, leaving it
    // sharp; WindingFill keeps the overlap filled rather than cancelling it.
    const QPointF corner = own ? QPointF(bubble.right() - radius, bubble.bottom() - radius)
                               : QPointF(bubble.left(), bubble.bottom() - radius);
    shape.addRect(QRectF(corner, QSizeF(radius, radius)));
    // The shadow is the same shape one pixel lower, filled first so only its bottom edge shows.
    if (!own) painter->fillPath(shape.translated(0, 1), AppTheme::color(ChatColors::bubbleShadow));
    painter->fillPath(shape, AppTheme::color(own ? ChatColors::ownBubble : ChatColors::otherBubble));

    if (!own) {
        painter->setFont(senderFont());
        painter->setPen(AppTheme::color(ChatColors::senderName));
        const QString name = index.data(ChatMessageModel::SenderNameRole).toString();
        // Elision only bites when the name is wider than maxInner, since geometry already gave the
        // name its full measured width up to that cap.
        painter->drawText(g.sender, Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(senderFont()).elidedText(name, Qt::ElideRight, g.sender.width()));
    }

    QTextLayout text(layoutText(index.data(Qt::DisplayRole).toString()), textFont());
    // Laid out again at the inner width, which is at least the widest line of the measuring pass,
    // so lines break where they did there and fill g.text.
    layOut(text, g.text.width());
    painter->setPen(AppTheme::color(own ? ChatColors::ownText : ChatColors::otherText));
    text.draw(painter, g.text.topLeft());

    QRect timeArea = g.footer;
    const auto mark = index.data(ChatMessageModel::ReadMarkRole).value<ChatMessageModel::ReadMark>();
    // The mark is none on others' messages, so only own messages get a tick; the time is then
    // right-aligned in the space left of it.
    if (mark != ChatMessageModel::ReadMark::none) {
        const QRect tick(g.footer.right() - tickSize + 1, g.footer.center().y() - tickSize / 2, tickSize,
                         tickSize);
        painter->setFont(AppTheme::iconFont(tickSize));
        painter->setPen(AppTheme::color(mark == ChatMessageModel::ReadMark::read ? ChatColors::readTick
                                                                                 : ChatColors::unreadTick));
        // The tick is a glyph of the icon font, drawn centred in its square.
        painter->drawText(tick, Qt::AlignCenter, QString(QChar(char16_t(MaterialIcons::done_all))));
        timeArea.setRight(tick.left() - tickGap);
    }
    painter->setFont(timeFont());
    painter->setPen(AppTheme::color(own ? ChatColors::ownTime : ChatColors::otherTime));
    painter->drawText(timeArea, Qt::AlignRight | Qt::AlignVCenter,
                      index.data(ChatMessageModel::TimeTextRole).toString());
    painter->restore();
}
