/*
 * Paints the home's cards. The tool tile and the chat card are buttons whose gradient body, soft
 * shadow and pressed darkening come from paintGradientCard. The tool tile paints everything itself
 * and sizes its height from its width and its title's fit, while the chat card lays out child
 * widgets and carries a badge dot on its icon disc. The class card is a configured ListTile.
 */
#include "screens/educator/educator_home_cards.h"

#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "widgets/badge.h"
#include "widgets/box_layouts.h"
#include "widgets/list_tile.h"
#include "widgets/premium_card.h"
#include "widgets/soft_shadow.h"
#include "widgets/themed_label.h"
#include "widgets/tile_grid.h"
#include "widgets/tile_title.h"
#include "widgets/universal_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QtMath>

using namespace Qt::StringLiterals;

namespace {

// One corner radius serves both gradients and both focus rings.
constexpr qreal cardRadius = 24;
// Space kept inside a tool tile's rect for its shadow. toolBody trims half of it at the top, left
// and right and all of it at the bottom.
constexpr int shadowRoom = 10;

QColor whiteAt(qreal opacity) {
    return AppTheme::withOpacity(Palette::white, opacity);
}

// The shadow takes the end colour at 35% alpha, with a blur of 12 and an offset of 4 down.
// Pressing darkens both gradient ends by 10% (darker(110)).
void paintGradientCard(QPainter& p, const QRectF& body, const QColor& from, const QColor& to, bool pressed) {
    QColor shadow = to;
    shadow.setAlphaF(0.35);
    SoftShadow::paint(p, body, cardRadius, shadow, 12, QPointF(0, 4));
    QLinearGradient gradient(body.topLeft(), body.bottomRight());
    gradient.setColorAt(0, pressed ? from.darker(110) : from);
    gradient.setColorAt(1, pressed ? to.darker(110) : to);
    QPainterPath path;
    path.addRoundedRect(body, cardRadius, cardRadius);
    p.fillPath(path, gradient);
}

// For example, a 160×176 tile gives a body from (5,5) to (155,166), which is 150×161.
QRectF toolBody(const QRect& tile) {
    return QRectF(tile).adjusted(shadowRoom / 2, shadowRoom / 2, -shadowRoom / 2, -shadowRoom);
}

// A 44 px square inset 16 from the body's top-left corner. For the body above it ends at y = 65.
QRectF toolIconBox(const QRectF& body) {
    return {body.left() + 16, body.top() + 16, 44, 44};
}

const QString chatCardSubtitle = u"Messaggia direttamente con le famiglie e i colleghi"_s;

QFont toolTitleFont() {
    return AppTheme::font(TextStyle::bodyLarge, QFont::Bold);
}

// A round holder for an icon: the badge needs a widget to sit on.
class CardIconDisc : public QWidget {
public:
    // The disc ignores the mouse so that clicks fall through to the card beneath.
    CardIconDisc(char32_t icon, int size, QWidget* parent)
        : QWidget(parent) {
        setFixedSize(size, size);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new UniversalIcon(IconData::material(icon), QColor(Qt::white), size * 0.55, this),
                          0, Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(whiteAt(0.2));
        p.drawEllipse(rect());
    }
};

} // namespace

EducatorToolTile::EducatorToolTile(char32_t icon, const QString& title, const QString& subtitle, QRgb from,
                                   QRgb to, QWidget* parent)
    : QAbstractButton(parent)
    , m_icon(icon)
    , m_subtitle(subtitle)
    , m_from(QColor::fromRgba(from))
    , m_to(QColor::fromRgba(to)) {
    TileGrid::setUpTile(this, title);
    setAccessibleDescription(subtitle);
}

// Between the icon and the subtitle, the title's lines stand on the subtitle.
QRectF EducatorToolTile::titleBox() const {
    const QRectF body = toolBody(rect());
    const QRectF iconBox = toolIconBox(body);
    const QRectF textBox = body.adjusted(16, 0, -12, -14);
    const qreal subtitleHeight = QFontMetricsF(AppTheme::font(TextStyle::caption)).height();
    // With the 150×161 body above, the text box runs from x 21 to 143 and down to y 152. The title
    // box starts at 69, 4 below the icon, and is 81 − h tall for a subtitle line height h, which
    // leaves a gap of 2 above the subtitle.
    return {textBox.left(), iconBox.bottom() + 4, textBox.width(),
            textBox.bottom() - subtitleHeight - 2 - iconBox.bottom() - 4};
}

// Fits the title into the present title box and reports whether it shows without being cut.
bool EducatorToolTile::titleWhole() const {
    return tileTitle::fit(text(), toolTitleFont(), titleBox().size()).whole;
}

// Square-ish, or taller where the title needs more lines than the square holds.
int EducatorToolTile::heightForWidth(int width) const {
    // The width minus the 10 px of shadow room and the text box's 16 + 12 insets, so 160 gives
    // 122, the same width titleBox yields.
    const qreal titleWidth = width - shadowRoom - 28;
    const QFont font = tileTitle::fitWidth(text(), toolTitleFont(), titleWidth).font;
    const qreal subtitleHeight = QFontMetricsF(AppTheme::font(TextStyle::caption)).height();
    // The fixed vertical parts: 15 px of shadow room (5 top + 10 bottom), the 16 px inset, the 44
    // px icon, gaps of 4 and 2, the subtitle line and the 14 px bottom inset.
    const qreal chrome = shadowRoom * 1.5 + 16 + 44 + 4 + 2 + subtitleHeight + 14;
    // At a width of 160 the square-ish height is qRound(145.45) = 145. With a subtitle line of 16
    // and a wrapped title of 40, the chrome comes to 111 and the content to 151, so the tile grows
    // to 151.
    return qMax(qRound(width / 1.1), qCeil(chrome + tileTitle::wrappedHeight(text(), font, titleWidth)));
}

QSize EducatorToolTile::sizeHint() const {
    return {160, heightForWidth(160)};
}

void EducatorToolTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF body = toolBody(rect());
    paintGradientCard(p, body, m_from, m_to, isDown());

    // A 20% white bubble, 55% of the body's width, hangs off the top-right corner. It is clipped
    // to the card's rounded shape so it never spills past the corners.
    QPainterPath clip;
    clip.addRoundedRect(body, cardRadius, cardRadius);
    p.save();
    p.setClipPath(clip);
    p.setPen(Qt::NoPen);
    p.setBrush(whiteAt(0.12));
    const qreal circle = body.width() * 0.55;
    p.drawEllipse(QRectF(body.right() - circle * 0.6, body.top() - circle * 0.4, circle, circle));
    p.restore();

    const QRectF iconBox = toolIconBox(body);
    QPainterPath square;
    square.addRoundedRect(iconBox, 12, 12);
    p.fillPath(square, whiteAt(0.22));
    // The 10 px inset leaves a 24 px glyph inside the 44 px box.
    UniversalIcon::paint(p, iconBox.adjusted(10, 10, -10, -10), IconData::material(m_icon), Qt::white);

    const QFont subtitleFont = AppTheme::font(TextStyle::caption);
    const qreal subtitleHeight = QFontMetricsF(subtitleFont).height();
    const QRectF textBox = body.adjusted(16, 0, -12, -14);
    p.setPen(whiteAt(0.85));
    p.setFont(subtitleFont);
    // The subtitle is kept to a single line on the bottom edge of the text box.
    p.drawText(QRectF(textBox.left(), textBox.bottom() - subtitleHeight, textBox.width(), subtitleHeight),
               Qt::AlignLeft | Qt::AlignVCenter, m_subtitle);
    p.setPen(Qt::white);
    const QRectF titleBox = this->titleBox();
    // The title is bottom-aligned so its last line sits on the subtitle, however many lines the
    // fit produced.
    tileTitle::paint(p, titleBox, text(), tileTitle::fit(text(), toolTitleFont(), titleBox.size()),
                     Qt::AlignLeft | Qt::AlignBottom);
    if (hasFocus()) {
        p.setPen(QPen(whiteAt(0.9), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(body.adjusted(2, 2, -2, -2), cardRadius - 2, cardRadius - 2);
    }
}

EducatorChatCard::EducatorChatCard(QWidget* parent)
    : QAbstractButton(parent) {
    const QString title = u"Chat e Messaggi"_s;
    setText(title);
    setAccessibleName(title);
    setObjectName(u"chatCard"_s);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The fixed height matches sizeHint, so the card never stretches vertically.
    setFixedHeight(104);

    // Laid by hand, not a ListTile: a home's tile of fixed height with the unread dot on its disc.
    auto* row = rowLayout(this, 16, {24, 18, 24, 22});
    auto* disc = new CardIconDisc(MaterialIcons::chat_bubble, 52, this);
    disc->setObjectName(u"chatIcon"_s);
    // The badge sits on the disc, not on the card, so the dot appears on the icon.
    m_dot = Badge::attach(disc);
    m_dot->setObjectName(u"unreadChatsDot"_s);
    row->addWidget(disc);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* heading = themedLabel(title, AppTheme::font(TextStyle::title), QColor(Qt::white), this);
    auto* subtitle = wrappedLabel(chatCardSubtitle, AppTheme::font(TextStyle::footnote), whiteAt(0.85), this);
    setAccessibleDescription(chatCardSubtitle);
    // The labels let mouse events through so that the whole card acts as the button.
    for (QLabel* label : {heading, subtitle}) {
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(label);
    }
    row->addLayout(texts, 1);
    auto* arrow =
        new UniversalIcon(IconData::material(MaterialIcons::arrow_forward_ios), QColor(Qt::white), 20, this);
    arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(arrow);
}

// The accessible description is rebuilt through the badge from the subtitle, so it follows the
// dot's state.
void EducatorChatCard::setUnread(bool unread) {
    m_dot->setDot(unread);
    setAccessibleDescription(m_dot->describing(chatCardSubtitle));
}

bool EducatorChatCard::hasUnreadDot() const {
    return m_dot->isVisible();
}

QSize EducatorChatCard::sizeHint() const {
    return {320, 104};
}

void EducatorChatCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The body is inset 2 px at the sides and top and 8 px at the bottom, leaving room for the
    // shadow's 4 px offset.
    const QRectF body = QRectF(rect()).adjusted(2, 2, -2, -8);
    paintGradientCard(p, body, QColor::fromRgba(Palette::red500), QColor::fromRgba(Palette::purple900),
                      isDown());
    if (hasFocus()) {
        p.setPen(QPen(whiteAt(0.9), 2));
        p.drawRoundedRect(body.adjusted(2, 2, -2, -2), cardRadius - 2, cardRadius - 2);
    }
}

// A ListTile returned as PremiumCard, with a single subtitle line, the class's icon tinted in the
// class's colour at 48 px, and a chevron.
PremiumCard* educatorClassCard(const SchoolClass& schoolClass, QWidget* parent) {
    auto* card = new ListTile(schoolClass.name, {u"Gestisci registro e presenze"_s}, parent);
    card->setObjectName(u"classCard"_s);
    card->titleLabel()->setObjectName(u"classNameLabel"_s);
    card->setLeadingIcon(IconData::from(schoolClass.icon), schoolClass.color, 48);
    card->setRowPadding(QMargins(16, 14, 16, 14));
    card->setChevron(true);
    return card;
}
