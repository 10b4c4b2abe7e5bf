/*
 * Builds the tour's step card as one vertical column, title, rule and text, whose margins are the
 * outer margin plus the inner padding, and paints a shadowed, bordered rounded frame inside the
 * outer margin. reserveActionsRoom() adds the controls' room once as empty spacing at the end of
 * the column and widens the card's minimum to fit it. actionsRect() works out where that spacing
 * lies from the same constants. heightForWidth() lets the overlay size the card for any width it
 * chooses.
 */
#include "widgets/tour_step_card.h"

#include "theme/app_theme.h"
#include "widgets/soft_shadow.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The outer margin is the space outside the painted frame where the shadow falls; the inner one is
// the padding inside the frame. Together they are the column's margins: 36 px at the sides, 24 px
// at top and bottom.
constexpr int outerHorizontal = 16;
constexpr int outerVertical = 8;
constexpr int innerHorizontal = 20;
constexpr int innerVertical = 16;
constexpr qreal stepCardRadius = 18;
constexpr qreal borderWidth = 1.5;
constexpr int actionsGap = 12;

} // namespace

TourStepCard::TourStepCard(const QString& title, const QString& text, QWidget* parent)
    : TourStepCard(title, text, defaultTextStyle, parent) {}

TourStepCard::TourStepCard(const QString& title, const QString& text, TextStyle textStyle, QWidget* parent)
    : QWidget(parent) {
    setObjectName(u"tourStepCard"_s);
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(outerHorizontal + innerHorizontal, outerVertical + innerVertical,
                               outerHorizontal + innerHorizontal, outerVertical + innerVertical);
    column->setSpacing(0);

    m_title = new QLabel(title, this);
    m_title->setObjectName(u"tourStepTitleLabel"_s);
    m_title->setWordWrap(true);
    QFont titleFont = AppTheme::font(17, QFont::Bold);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.3);
    m_title->setFont(titleFont);
    m_title->setStyleSheet(u"color: white; background: transparent;"_s);
    column->addWidget(m_title);
    column->addSpacing(6);

    m_rule = new QWidget(this);
    m_rule->setObjectName(u"tourStepRule"_s);
    m_rule->setFixedHeight(2); // 1.5 rounded up to whole pixels
    m_rule->setAttribute(Qt::WA_StyledBackground);
    m_rule->setStyleSheet(u"background: %1;"_s.arg(AppTheme::css(AppTheme::withOpacity(0xFFFFFFFF, 0.2))));
    column->addWidget(m_rule);
    column->addSpacing(8);

    m_text = new QLabel(text, this);
    m_text->setObjectName(u"tourStepTextLabel"_s);
    m_text->setWordWrap(true);
    // Only the body text is forced to plain text, so markup in it is shown as written.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setFont(AppTheme::font(textStyle));
    m_text->setStyleSheet(u"color: %1; background: transparent;"_s.arg(AppTheme::css(textColour)));
    column->addWidget(m_text);

    // Screen readers get the card's title as its name and its text as its description.
    setAccessibleName(title);
    setAccessibleDescription(text);
}

QString TourStepCard::title() const {
    return m_title->text();
}

QString TourStepCard::text() const {
    return m_text->text();
}

void TourStepCard::reserveActionsRoom(QSize size) {
    // Only the first call with a non-empty size counts; later calls are ignored, so the room never
    // changes once set.
    if (!m_actionsRoom.isEmpty() || size.isEmpty()) return;
    m_actionsRoom = size;
    auto* column = static_cast<QVBoxLayout*>(layout());
    column->addSpacing(actionsGap);
    column->addSpacing(size.height());
    // Never narrower than the room and its padding.
    setMinimumWidth(size.width() + 2 * (outerHorizontal + innerHorizontal));
}

QRect TourStepCard::actionsRect() const {
    // Before any room is reserved the rectangle is empty.
    if (m_actionsRoom.isEmpty()) return {};
    // Right and bottom aligned inside the padding: a 400×200 card with a 220×52 room puts it at
    // (144, 124). This matches the reserved spacing when the card has its heightForWidth height,
    // as placeCard gives it.
    return QRect(QPoint(width() - outerHorizontal - innerHorizontal - m_actionsRoom.width(),
                        height() - outerVertical - innerVertical - m_actionsRoom.height()),
                 m_actionsRoom);
}

QRect TourStepCard::frame() const {
    return rect().adjusted(outerHorizontal, outerVertical, -outerHorizontal, -outerVertical);
}

int TourStepCard::heightForWidth(int width) const {
    // The total includes the margins and the height of the wrapped labels at that width.
    return layout()->totalHeightForWidth(width);
}

void TourStepCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF shape(frame());
    // The shadow is painted first so the frame covers it, offset 8 px down with a 20 px blur.
    SoftShadow::paint(p, shape, stepCardRadius, AppTheme::withOpacity(0xFF000000, 0.4), 20, QPointF(0, 8));
    QPainterPath path;
    // Inset by half the pen width so the 1.5 px border falls wholly inside the frame.
    path.addRoundedRect(shape.adjusted(borderWidth / 2, borderWidth / 2, -borderWidth / 2, -borderWidth / 2),
                        stepCardRadius, stepCardRadius);
    p.setPen(QPen(AppTheme::withOpacity(0xFFFFFFFF, 0.25), borderWidth));
    p.setBrush(AppTheme::color(background));
    p.drawPath(path);
}
