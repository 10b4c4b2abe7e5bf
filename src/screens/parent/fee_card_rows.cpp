/*
 * Builds the widgets a fee's card is made of: a heading row with the wrapped description and the
 * euro amount, a due-date row coloured by whether the fee is overdue at the given time, and a
 * tinted Notice box for the fee's state. Each builder returns a new widget under `parent`, with
 * fixed object names on its parts so they can be looked up.
 */
#include "screens/parent/fee_card_rows.h"

#include "services/rules/parent_fees.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "utils/euro_format.h"
#include "utils/italian_date.h"
#include "widgets/box_layouts.h"
#include "widgets/notice.h"
#include "widgets/themed_label.h"
#include "widgets/universal_icon.h"

#include <QHBoxLayout>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace feecard {

QWidget* headingRow(const SchoolFee& fee, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = rowLayout(row, 12);
    auto* description = wrappedLabel(fee.description, AppTheme::font(TextStyle::bodyLarge, QFont::Bold),
                                     AppTheme::textDark, row);
    description->setObjectName(u"feeDescriptionLabel"_s);
    // The description takes the spare width and wraps, while the amount keeps its size and stays
    // at the top when the description runs over several lines.
    layout->addWidget(description, 1);
    auto* amount = themedLabel(EuroFormat::prefixed(fee.amount), AppTheme::font(TextStyle::title),
                               AppTheme::primary, row);
    amount->setObjectName(u"feeAmountLabel"_s);
    layout->addWidget(amount, 0, Qt::AlignTop);
    return row;
}

QWidget* dueRow(const SchoolFee& fee, const QDateTime& now, QWidget* parent) {
    // Overdue is decided against the `now` passed in, not the clock, so every row built with the
    // same `now` agrees.
    const bool overdue = parentFees::isOverdue(fee, now);
    const QColor colour = AppTheme::color(overdue ? Palette::red500 : AppTheme::textGrey);
    auto* row = new QWidget(parent);
    auto* layout = rowLayout(row, 6);
    layout->addWidget(new UniversalIcon(IconData::material(MaterialIcons::event), colour, 16, row));
    // The due date is turned to local time before formatting, so a stored instant near midnight
    // shows the local day.
    auto* due =
        themedLabel(u"Scadenza: "_s + ItalianDate::format(fee.dueDate.toLocalTime(), u"dd MMM yyyy"_s),
                    AppTheme::font(TextStyle::body, overdue ? QFont::Bold : QFont::Normal), colour, row);
    due->setObjectName(u"feeDueLabel"_s);
    // The flag is kept as a property so the overdue state can be read back without comparing
    // colours or fonts.
    due->setProperty("overdue", overdue);
    layout->addWidget(due, 1);
    return row;
}

QWidget* stateBox(char32_t icon, const QColor& colour, const QString& text, QWidget* trailing,
                  QWidget* parent) {
    // Fill and border are the same colour at 10% and 30% opacity; icon and text use it at full
    // strength.
    QColor fill = colour;
    fill.setAlphaF(0.1);
    QColor border = colour;
    border.setAlphaF(0.3);
    auto* box = new Notice(text,
                           {.background = fill,
                            .border = border,
                            .icon = colour,
                            .text = colour,
                            .textStyle = TextStyle::body,
                            .textWeight = QFont::Bold,
                            .radius = 12,
                            .margins = {12, 10, 12, 10}},
                           parent);
    box->setObjectName(u"feeStateBox"_s);
    box->setIcon(icon, 22);
    box->textLabel()->setObjectName(u"feeStateLabel"_s);
    if (trailing) box->setTrailing(trailing);
    return box;
}

} // namespace feecard
