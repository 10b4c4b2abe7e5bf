/*
 * Builds the card marks: pills of coloured text on a tinted rounded background, an audience pill
 * whose colour depends on the audience, and a document-type badge. It also builds a document's
 * title and upload line stacked in a column. The colour and icon are chosen by TargetAudience and
 * by documentKind(fileType). Each builder returns a new widget, or a layout, parented or handed to
 * the caller.
 */
#include "screens/shared/board/board_marks.h"

#include "services/rules/board_files.h"
#include "services/rules/board_visibility.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "theme/surface_style.h"
#include "utils/italian_date.h"
#include "widgets/themed_label.h"
#include "widgets/tinted_icon_circle.h"

#include <QLabel>
#include <QVBoxLayout>

namespace board {

QLabel* pill(const QString& text, const QColor& colour, const QColor& background, QWidget* parent) {
    auto* label = themedLabel(text, AppTheme::font(TextStyle::caption, QFont::Bold), colour, parent);
    label->setObjectName(QStringLiteral("pillLabel"));
    // The background, text colour, radius of 8 and padding of 8 by 3 all come from Style::surface
    // rather than from the label's palette.
    Style::surface(label, {.background = background, .radius = 8, .text = colour, .padding = {8, 3, 8, 3}});
    return label;
}

QLabel* pill(const QString& text, const QColor& colour, QWidget* parent) {
    QColor background = colour;
    // Example: a blue500 text colour gives a blue500 background at alpha 0.1, the same hue at 10 %
    // opacity.
    background.setAlphaF(0.1);
    return pill(text, colour, background, parent);
}

QLabel* audiencePill(TargetAudience audience, const std::optional<QString>& classId,
                     const QList<SchoolClass>& classes, QWidget* parent) {
    // Grey is kept for "all" and for a class audience whose class audienceClass cannot find among
    // `classes`.
    QColor colour = AppTheme::color(Palette::grey600);
    if (audience == TargetAudience::educators)
        colour = AppTheme::color(Palette::orange500);
    else if (audience == TargetAudience::parents)
        colour = AppTheme::color(Palette::blue500);
    else if (const auto schoolClass = audienceClass(audience, classId, classes))
        colour = schoolClass->color;
    // The text comes from audienceLabel with the same classId and classes, so the pill's label and
    // colour agree about the class.
    QLabel* label = pill(audienceLabel(audience, classId, classes), colour, parent);
    // Replaces the "pillLabel" name that pill() set, so tests can tell audience pills apart.
    label->setObjectName(QStringLiteral("audiencePillLabel"));
    return label;
}

TintedIconCircle* documentTypeBadge(const QString& fileType, QWidget* parent) {
    char32_t icon = MaterialIcons::insert_drive_file;
    QColor colour = AppTheme::color(Palette::grey600);
    // documentKind maps the stored fileType string; DocumentKind::other keeps the generic file
    // icon in grey.
    switch (documentKind(fileType)) {
    case DocumentKind::pdf:
        icon = MaterialIcons::picture_as_pdf;
        colour = AppTheme::color(Palette::red500);
        break;
    case DocumentKind::text:
        icon = MaterialIcons::description;
        colour = AppTheme::color(Palette::blue500);
        break;
    case DocumentKind::other:
        break;
    }
    auto* badge = new TintedIconCircle(icon, colour, 48, parent);
    badge->setShape(TintedIconCircle::Shape::roundedSquare);
    badge->setObjectName(QStringLiteral("documentTypeBadge"));
    return badge;
}

QString uploadLine(const SchoolDocument& document) {
    QString line = QStringLiteral("Caricato il: ") +
                   ItalianDate::format(document.uploadDate, QStringLiteral("dd/MM/yyyy"));
    // authorName is optional; when it is absent the line ends after the date.
    if (document.authorName) line += QStringLiteral(" • Da: ") + *document.authorName;
    return line;
}

QVBoxLayout* documentTexts(const SchoolDocument& document, int spacing, QWidget* parent) {
    // Created without a parent: the caller has to add it to a layout to own it, while the labels
    // are parented to `parent`.
    auto* texts = new QVBoxLayout;
    texts->setSpacing(spacing);
    auto* title = wrappedLabel(document.title, AppTheme::font(TextStyle::bodyLarge, QFont::Bold),
                               AppTheme::textDark, parent);
    title->setObjectName(QStringLiteral("documentTitleLabel"));
    texts->addWidget(title);
    auto* line =
        wrappedLabel(uploadLine(document), AppTheme::font(TextStyle::caption), AppTheme::textGrey, parent);
    line->setObjectName(QStringLiteral("documentUploadLabel"));
    texts->addWidget(line);
    return texts;
}

} // namespace board
