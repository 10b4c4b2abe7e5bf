/*
 * Builds a titled row of five star buttons that each fade between a grey outline and a filled
 * amber star. Each StarButton keeps a target look (m_filled) and an animated fraction (m_fill),
 * and paintEvent uses that fraction as the opacity of the two icons. A click on star i only emits
 * starChosen(i); the stars change look only when the owner calls setRating, which fills every star
 * whose number is at most the clamped rating. Left and Right move focus through the parent's
 * star() lookup, so arrow keys work only while a star's parent widget is a StarRatingRow.
 */
#include "screens/shared/feedback/star_rating_row.h"

#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "widgets/box_layouts.h"
#include "widgets/universal_icon.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

using namespace Qt::StringLiterals;

namespace {

// The amber of rating stars.
constexpr QRgb kStarAmber = Palette::amber500;
// With the padding on each side, sizeHint gives 40 + 2 * 4 = 48 pixels square.
constexpr int kStarSize = 40;
constexpr int kStarPadding = 4;
constexpr int kLookChangeMs = 300;

} // namespace

StarButton::StarButton(int number, QWidget* parent)
    : QAbstractButton(parent)
    , m_number(number) {
    // Star 3, for example, is named "star3Button".
    setObjectName(u"star%1Button"_s.arg(number));
    setAccessibleName(StarRatingRow::starName(number));
    setToolTip(StarRatingRow::starName(number));
    setCursor(Qt::PointingHandCursor);
    // Reached with the keyboard only: a tap does not leave a focus frame around the star.
    setFocusPolicy(Qt::TabFocus);
    // The animation is a child of the button and is destroyed with it.
    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(kLookChangeMs);
    // Each animation step stores the current fraction and repaints, so the cross-fade follows the
    // animation's curve.
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_fill = value.toReal();
        update();
    });
}

void StarButton::setFilled(bool filled) {
    // Returning early keeps repeated setRating calls from restarting a fade that is already
    // running.
    if (filled == m_filled) return;
    m_filled = filled;
    m_animation->stop();
    // Starting from the current m_fill, not from 0 or 1, lets a reversed fade go back smoothly
    // from wherever it stopped.
    m_animation->setStartValue(m_fill);
    m_animation->setEndValue(filled ? 1.0 : 0.0);
    // A hidden star jumps straight to its end look, because no frames would be seen.
    if (isVisible()) {
        m_animation->start();
    } else {
        m_fill = filled ? 1.0 : 0.0;
        update();
    }
}

QSize StarButton::sizeHint() const {
    return {kStarSize + 2 * kStarPadding, kStarSize + 2 * kStarPadding};
}

void StarButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(kStarPadding, kStarPadding, -kStarPadding, -kStarPadding);
    // Cross-fade from the grey outline to the amber star.
    if (m_fill < 1.0) {
        // The two opacities always add up to 1: at m_fill 0.25 the outline is drawn at 0.75 and
        // the amber star at 0.25.
        p.setOpacity(1.0 - m_fill);
        UniversalIcon::paint(p, box, IconData::material(MaterialIcons::star_border),
                             AppTheme::withOpacity(AppTheme::textGrey, 0.6));
    }
    if (m_fill > 0.0) {
        p.setOpacity(m_fill);
        UniversalIcon::paint(p, box, IconData::material(MaterialIcons::star), StarRatingRow::starColor());
    }
    if (hasFocus()) {
        // The focus frame is drawn at full opacity, whatever opacity the last icon left on the
        // painter.
        p.setOpacity(1.0);
        p.setPen(QPen(AppTheme::color(AppTheme::primary), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 10, 10);
    }
}

void StarButton::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // click() emits clicked, which the row turns into starChosen for this star's number.
        click();
        return;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        auto* row = qobject_cast<StarRatingRow*>(parentWidget());
        // Right on star 5 gives 6, which is outside 1 to starCount, so the focus stays where it
        // is.
        const int next = m_number + (event->key() == Qt::Key_Right ? 1 : -1);
        if (row && next >= 1 && next <= StarRatingRow::starCount)
            row->star(next)->setFocus(Qt::TabFocusReason);
        return;
    }
    default:
        // Every other key, Space included, keeps the button's own handling.
        QAbstractButton::keyPressEvent(event);
    }
}

StarRatingRow::StarRatingRow(const QString& title, QWidget* parent)
    : QWidget(parent) {
    setAccessibleName(title);
    auto* column = columnLayout(this, 12);
    m_title = new QLabel(title, this);
    // Plain text, so a title containing markup characters is shown as written.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setObjectName(u"starRowTitleLabel"_s);
    m_title->setFont(AppTheme::font(TextStyle::bodyLarge, QFont::Bold));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    column->addWidget(m_title);

    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    // The stretches on both sides keep the stars centred under the title.
    row->addStretch(1);
    for (int i = 1; i <= starCount; ++i) {
        auto* star = new StarButton(i, this);
        // The two rows have stars of the same names; the row's title tells them apart.
        star->setAccessibleDescription(title);
        // i is captured by value, so each star emits its own number.
        connect(star, &QAbstractButton::clicked, this, [this, i] { Q_EMIT starChosen(i); });
        row->addWidget(star);
        // m_stars is in star order, so star number n sits at index n - 1, which star() relies on.
        m_stars << star;
    }
    row->addStretch(1);
    column->addLayout(row);
}

QString StarRatingRow::title() const {
    return m_title->text();
}

void StarRatingRow::setRating(int rating) {
    // setRating(7) becomes 5 and setRating(-1) becomes 0, which shows every star as an outline.
    m_rating = qBound(0, rating, starCount);
    for (StarButton* star : std::as_const(m_stars))
        star->setFilled(star->number() <= m_rating);
}

StarButton* StarRatingRow::star(int number) const {
    return number >= 1 && number <= m_stars.size() ? m_stars.at(number - 1) : nullptr;
}

int StarRatingRow::filledCount() const {
    int count = 0;
    // This counts the target looks, so a star still fading already counts as its end state.
    for (const StarButton* star : m_stars)
        count += star->isFilled() ? 1 : 0;
    return count;
}

QString StarRatingRow::starName(int number) {
    // Only 1 takes the singular form; starName(3) gives "3 stelle".
    return number == 1 ? u"1 stella"_s : u"%1 stelle"_s.arg(number);
}

QColor StarRatingRow::starColor() {
    return AppTheme::color(kStarAmber);
}
