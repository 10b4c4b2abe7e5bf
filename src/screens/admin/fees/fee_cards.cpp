/*
 * Builds the widgets of the fees page's rows: the card of a fee in the two lists, the card of a
 * fee in the monthly overview, and the overview's panel of figures. Small helpers make a button
 * row, the receipt button, the confirmed line and the bin. Each card copies its fee into the
 * handlers of its buttons and reaches FeeCardActions only through them. An empty action leaves its
 * button without effect, and the confirm button is connected only when confirm is set. The delete
 * and confirm handlers take the card as their context object.
 */
#include "screens/admin/fees/fee_cards.h"

#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "theme/material_icons.h"
#include "theme/palette.h"
#include "theme/surface_style.h"
#include "utils/euro_format.h"
#include "utils/italian_date.h"
#include "widgets/box_layouts.h"
#include "widgets/icon_button.h"
#include "widgets/linear_progress.h"
#include "widgets/list_tile.h"
#include "widgets/press_once.h"
#include "widgets/themed_label.h"
#include "widgets/tinted_icon_circle.h"
#include "widgets/universal_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A bare widget with a horizontal layout of spacing 6, used as a card's end and as the confirmed
// line.
QWidget* row(QWidget* parent = nullptr) {
    auto* widget = new QWidget(parent);
    rowLayout(widget, 6);
    return widget;
}

QPushButton* receiptButton(const QString& path, const FeeCardActions& actions) {
    auto* button = new QPushButton(u"Scarica / Apri Documento"_s);
    button->setObjectName(u"receiptButton"_s);
    button->setIcon(UniversalIcon::toIcon(MaterialIcons::download, AppTheme::color(Palette::blue800), 20));
    Style::button(button, ButtonVariant::secondary,
                  {.colour = AppTheme::color(Palette::blue800), .size = ButtonSize::compact});
    // The path and the action are copied into the handler; an empty openReceipt makes the click do
    // nothing.
    QObject::connect(button, &QPushButton::clicked, button, [open = actions.openReceipt, path] {
        if (open) open(path);
    });
    return button;
}

QWidget* confirmedLine() {
    QWidget* line = row();
    line->setObjectName(u"confirmedLine"_s);
    line->layout()->addWidget(
        new UniversalIcon(IconData(MaterialIcons::check_circle), AppTheme::color(Palette::green600)));
    line->layout()->addWidget(themedLabel(u"Confermata dalla Segreteria"_s,
                                          AppTheme::font(TextStyle::body, QFont::Bold), Palette::green600));
    // The stretch keeps the icon and the text together at the left of the line.
    static_cast<QHBoxLayout*>(line->layout())->addStretch(1);
    return line;
}

// The card's bin at the end of `end`, in `colour`.
void addDeleteButton(QWidget* end, ListTile* card, const SchoolFee& fee, const FeeCardActions& actions,
                     const QColor& colour) {
    QToolButton* remove = iconButton(MaterialIcons::delete_outline, u"Elimina"_s, colour, 22, end);
    remove->setObjectName(u"deleteFeeButton"_s);
    // The fee is captured by value, so the handler always acts on the fee the card was made for.
    QObject::connect(remove, &QToolButton::clicked, card, [fee, act = actions.remove] {
        if (act) act(fee);
    });
    end->layout()->addWidget(remove);
}

} // namespace

QString childNameLine(const ChildProfile* child) {
    // A null child gets the fallback text; any other child gets its first and last name joined by
    // one space.
    if (!child) return u"Bambino sconosciuto"_s;
    return child->childInfo.firstName + u' ' + child->childInfo.lastName;
}

ListTile* feeCard(const SchoolFee& fee, const ChildProfile& child, bool verifying,
                  const FeeCardActions& actions) {
    auto* card =
        new ListTile(fee.description, {childNameLine(&child),
                                       u"Scadenza: "_s + ItalianDate::format(fee.dueDate, u"dd MMM yyyy"_s)});
    card->setObjectName(u"feeCard"_s);
    card->titleLabel()->setFont(AppTheme::font(TextStyle::bodyLarge, QFont::Bold));

    QWidget* end = row();
    QLabel* amount = themedLabel(EuroFormat::prefixed(fee.amount),
                                 AppTheme::font(TextStyle::bodyLarge, QFont::Bold), AppTheme::primary);
    amount->setObjectName(u"feeAmountLabel"_s);
    end->layout()->addWidget(amount);
    addDeleteButton(end, card, fee, actions, AppTheme::color(Palette::red500));
    card->setTrailing(end);

    auto* below = new QWidget;
    auto* column = columnLayout(below, 8, {0, 8, 0, 0});
    if (fee.receiptPath) column->addWidget(receiptButton(*fee.receiptPath, actions));
    if (verifying) {
        auto* confirm = new QPushButton(u"CONFERMA RICEZIONE BONIFICO"_s);
        confirm->setObjectName(u"confirmPaymentButton"_s);
        confirm->setIcon(UniversalIcon::toIcon(MaterialIcons::verified, Qt::white, 20));
        Style::button(confirm, ButtonVariant::primary, {.colour = AppTheme::color(Palette::green600)});
        // writeOnPress gets the card and the confirm coroutine; without a confirm action the
        // button is shown but not connected.
        if (actions.confirm) writeOnPress(confirm, card, [fee, act = actions.confirm] { return act(fee); });
        column->addWidget(confirm);
    } else if (fee.isConfirmedByAdmin) {
        column->addWidget(confirmedLine());
    }
    // The area below is attached only when something went into it. With no receipt, not verifying
    // and not confirmed it stays empty, so it is deleted rather than leaving a gap.
    if (column->count() > 0)
        card->setBelowSubtitles(below);
    else
        delete below;
    return card;
}

ListTile* monthFeeCard(const SchoolFee& fee, const ChildProfile* child, const FeeCardActions& actions) {
    const bool confirmed = fee.isConfirmedByAdmin;
    // One tone drives both the icon and the outline: green with a check when confirmed, orange
    // with a clock otherwise.
    const QColor tone = AppTheme::color(confirmed ? Palette::green600 : Palette::orange500);
    auto* card =
        new ListTile(childNameLine(child),
                     {fee.description, u"Scadenza: "_s + fee.dueDate.toLocalTime().toString(u"dd/MM/yyyy"_s) +
                                           u"  •  "_s + EuroFormat::prefixed(fee.amount)});
    card->setObjectName(u"monthFeeCard"_s);
    card->titleLabel()->setFont(AppTheme::font(TextStyle::bodyLarge, QFont::Bold));
    card->setLeadingIcon(confirmed ? MaterialIcons::check : MaterialIcons::schedule, tone, 40);
    card->setOutline(tone, 1.5);

    QWidget* end = row();
    // The PDF button appears only when the fee has a receipt path.
    if (fee.receiptPath) {
        QToolButton* pdf = iconButton(MaterialIcons::picture_as_pdf, u"Fattura PDF"_s,
                                      AppTheme::color(Palette::red500), 22, end);
        pdf->setObjectName(u"invoicePdfButton"_s);
        QObject::connect(pdf, &QToolButton::clicked, card,
                         [path = *fee.receiptPath, open = actions.openReceipt] {
                             if (open) open(path);
                         });
        end->layout()->addWidget(pdf);
    }
    // The bin is grey here, where feeCard's is red.
    addDeleteButton(end, card, fee, actions, AppTheme::color(AppTheme::textGrey));
    card->setTrailing(end);
    return card;
}

QWidget* monthFiguresPanel(const feeBoard::MonthFigures& figures) {
    auto* panel = new QWidget;
    panel->setObjectName(u"monthFiguresPanel"_s);
    Style::surface(panel, {.background = AppTheme::color(Palette::blue800), .radius = 20});
    auto* column = columnLayout(panel, 12, {20, 18, 20, 18});

    auto* numbers = new QHBoxLayout;
    numbers->setSpacing(8);
    // Each figure has an object name, a caption, a value and a colour; the three become
    // equal-stretch columns in this order.
    const struct {
        const char* name;
        QString label;
        int value;
        QRgb colour;
    } stats[] = {{"totalFigure", u"Totale"_s, figures.total, Palette::white},
                 {"paidFigure", u"Pagate"_s, figures.paid, Palette::green200},
                 {"toPayFigure", u"Da Pagare"_s, figures.toPay(), Palette::orange200}};
    for (const auto& stat : stats) {
        auto* figure = new QWidget(panel);
        auto* lines = columnLayout(figure, 2);
        QLabel* number = themedLabel(QString::number(stat.value),
                                     AppTheme::font(TextStyle::titleLarge, QFont::Bold), stat.colour, figure);
        number->setObjectName(QString::fromLatin1(stat.name));
        number->setAlignment(Qt::AlignCenter);
        QLabel* label = themedLabel(stat.label, AppTheme::font(TextStyle::caption), stat.colour, figure);
        label->setAlignment(Qt::AlignCenter);
        lines->addWidget(number);
        lines->addWidget(label);
        numbers->addWidget(figure, 1);
    }
    column->addLayout(numbers);

    auto* bar = new LinearProgress(10, panel);
    bar->setObjectName(u"paidProgress"_s);
    bar->setColors(AppTheme::withOpacity(Palette::white, 0.25), AppTheme::color(Palette::green500));
    // The bar shows figures.progress(), with a white track at 25% opacity and a green fill.
    bar->setValue(figures.progress());
    column->addWidget(bar);

    // The last line is the figures' own summary text, centred under the bar.
    QLabel* line = themedLabel(figures.line(), AppTheme::font(TextStyle::footnote), Palette::white, panel);
    line->setObjectName(u"monthSummaryLabel"_s);
    line->setAlignment(Qt::AlignCenter);
    column->addWidget(line);
    return panel;
}
