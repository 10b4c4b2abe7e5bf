/*
 * Builds the widgets of the school feedback page: a row of five star icons, a summary card with
 * the average score, and one card per rating. Both cards use starRow. The summary takes its stars
 * and average text from feedback::FeedbackSummary, and a single rating turns its score into stars
 * through feedback::ratingStars. Each card is a PremiumCard around a column of themed labels, with
 * object names set so tests and assistive tools can find its parts.
 */
#include "screens/admin/feedback_cards.h"

#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "theme/surface_style.h"
#include "widgets/box_layouts.h"
#include "widgets/list_tile.h"
#include "widgets/premium_card.h"
#include "widgets/themed_label.h"
#include "widgets/tinted_icon_circle.h"
#include "widgets/universal_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr QRgb amber = Palette::amber500;

// The final return covers values outside the three enum cases.
char32_t glyphOf(feedback::Star star) {
    switch (star) {
    case feedback::Star::full:
        return MaterialIcons::star;
    case feedback::Star::half:
        return MaterialIcons::star_half;
    case feedback::Star::empty:
        return MaterialIcons::star_border;
    }
    return MaterialIcons::star_border;
}

// Gives the object names "fullStar", "halfStar" and "emptyStar". A value outside the enum gives
// plain "Star".
QString kindName(feedback::Star star) {
    switch (star) {
    case feedback::Star::full:
        return u"full"_s;
    case feedback::Star::half:
        return u"half"_s;
    case feedback::Star::empty:
        return u"empty"_s;
    }
    return {};
}

} // namespace

// The accessible name carries the spoken score, because the row itself holds only glyph icons. The
// layout spacing of 2 keeps the five stars close together.
QWidget* starRow(const std::array<feedback::Star, 5>& stars, int size, const QColor& emptyColour,
                 const QString& accessibleName, QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setObjectName(u"starRow"_s);
    row->setAccessibleName(accessibleName);
    auto* layout = rowLayout(row, 2);
    for (feedback::Star star : stars) {
        // Full and half stars are always amber; only empty stars use `emptyColour`. The rating
        // card passes amber, so there an empty star differs from a full one by its outline glyph
        // alone.
        const QColor colour = star == feedback::Star::empty ? emptyColour : AppTheme::color(amber);
        auto* icon = new UniversalIcon(IconData::material(glyphOf(star)), colour, size, row);
        // Tests and assistive tools read the kind of each star without looking at glyphs.
        icon->setObjectName(kindName(star) + u"Star"_s);
        layout->addWidget(icon);
    }
    return row;
}

PremiumCard* feedbackSummaryCard(const feedback::FeedbackSummary& summary, const QString& period,
                                 QWidget* parent) {
    auto* content = new QWidget;
    auto* column = columnLayout(content, 8, {24, 24, 24, 24});
    // Secondary text is white at 75% opacity, so the average stays the brightest text on the
    // indigo fill.
    const QColor light = AppTheme::withOpacity(Palette::white, 0.75);

    auto* heading = themedLabel(u"Gradimento Scuola"_s, AppTheme::font(TextStyle::bodyLarge, QFont::DemiBold),
                                light, content);
    column->addWidget(heading, 0, Qt::AlignHCenter);

    auto* scoreRow = new QHBoxLayout;
    scoreRow->setSpacing(6);
    scoreRow->addStretch(1);
    auto* average = themedLabel(summary.averageText(), AppTheme::font(TextStyle::hero, QFont::Bold),
                                QColor(Qt::white), content);
    average->setObjectName(u"averageLabel"_s);
    // Baseline alignment keeps the hero-sized average and the smaller "/ 5.0" on one text line,
    // with the stretches on both sides centring the pair.
    scoreRow->addWidget(average, 0, Qt::AlignBaseline);
    auto* outOf =
        themedLabel(u"/ 5.0"_s, AppTheme::font(TextStyle::headline, QFont::DemiBold), light, content);
    scoreRow->addWidget(outOf, 0, Qt::AlignBaseline);
    scoreRow->addStretch(1);
    column->addLayout(scoreRow);

    column->addWidget(starRow(summary.stars(), 32, AppTheme::withOpacity(Palette::white, 0.3),
                              summary.averageText() + u" stelle su 5"_s, content),
                      0, Qt::AlignHCenter);

    auto* count = themedLabel(QString::number(summary.count) + u" valutazioni totali"_s,
                              AppTheme::font(TextStyle::body), light, content);
    count->setObjectName(u"ratingCountLabel"_s);
    column->addWidget(count, 0, Qt::AlignHCenter);
    // The period line is added only when a period is given.
    if (!period.isEmpty()) {
        auto* covered = themedLabel(period, AppTheme::font(TextStyle::caption), light, content);
        covered->setObjectName(u"summaryPeriodLabel"_s);
        column->addWidget(covered, 0, Qt::AlignHCenter);
    }

    // A card, not a ListTile: a centred score and stars, no row.
    auto* card = new PremiumCard(content, parent);
    card->setObjectName(u"feedbackSummaryCard"_s);
    card->setFillColor(AppTheme::color(Palette::indigo700));
    return card;
}

PremiumCard* feedbackRatingCard(const SchoolFeedback& rating, QWidget* parent) {
    auto* content = new QWidget;
    auto* column = columnLayout(content, 10, {16, 16, 16, 12});

    // Only the exact role "GENITORE" gets the family icon in blue. Any other role, including an
    // empty one, gets the school icon in purple and the name "staffAvatar".
    const bool parentRole = rating.userRole == u"GENITORE"_s;
    auto* head = new ListTile(rating.userName, {rating.userRole}, content);
    head->setFlat(true);
    head->setRowPadding({});
    head->setLeadingIcon(parentRole ? MaterialIcons::family_restroom : MaterialIcons::school,
                         AppTheme::color(parentRole ? Palette::blue900 : Palette::purple900))
        ->setObjectName(parentRole ? u"parentAvatar"_s : u"staffAvatar"_s);
    head->titleLabel()->setObjectName(u"authorLabel"_s);
    // The tile was given exactly one subtitle line, the role, so its first label is that line.
    QLabel* role = head->subtitleLabels().constFirst();
    role->setObjectName(u"roleLabel"_s);
    role->setFont(AppTheme::font(TextStyle::caption));
    // The stars' accessible name uses the raw rating number, for example 4 gives "4 stelle su 5".
    head->setTrailing(starRow(feedback::ratingStars(rating.rating), 20, AppTheme::color(amber),
                              QString::number(rating.rating) + u" stelle su 5"_s, nullptr));
    column->addWidget(head);

    // An absent or empty comment adds nothing. Otherwise the comment is shown in quotes, in
    // italics, in its own grey box.
    if (rating.comment && !rating.comment->isEmpty()) {
        auto* comment = wrappedLabel(QChar(u'"') + *rating.comment + QChar(u'"'),
                                     AppTheme::font(TextStyle::body), AppTheme::textDark, content);
        QFont italic = comment->font();
        italic.setItalic(true);
        comment->setFont(italic);
        comment->setObjectName(u"commentLabel"_s);
        Style::surface(comment, {.background = AppTheme::color(Palette::grey100),
                                 .radius = 12,
                                 .border = AppTheme::color(Palette::grey300),
                                 .padding = {12, 10, 12, 10}});
        column->addWidget(comment);
    }

    // The stored time is converted to the device's local time before formatting as day/month/year
    // and hours:minutes.
    auto* when = themedLabel(rating.createdAt.toLocalTime().toString(u"dd/MM/yyyy HH:mm"_s),
                             AppTheme::font(TextStyle::caption), AppTheme::textGrey, content);
    when->setObjectName(u"timeLabel"_s);
    column->addWidget(when, 0, Qt::AlignRight);

    // A card, not a ListTile: under its ListTile head the quoted comment and the time run across it.
    auto* card = new PremiumCard(content, parent);
    card->setObjectName(u"feedbackCard"_s);
    // The author's name becomes the card's accessible name, so assistive tools announce each
    // rating by its author.
    card->setAccessibleName(rating.userName);
    return card;
}
