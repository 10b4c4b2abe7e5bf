/*
 * Builds the class-wide quick-action sheet: a subtitle with the number of children it applies to
 * and four square cards in a flow layout. Each card carries a ClassAction. A click closes the
 * overlay through ModalOverlay::closeWith with that action wrapped in a QVariant, which needs
 * ClassAction declared as a metatype.
 */
#include "screens/educator/class_action_sheet.h"

#include "models/event_type.h"
#include "theme/app_theme.h"
#include "widgets/box_layouts.h"
#include "widgets/flow_layout.h"
#include "widgets/premium_card.h"
#include "widgets/sheet_scaffold.h"
#include "widgets/themed_label.h"
#include "widgets/universal_icon.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// One card's data: the action it returns, plus its label, emoji and colour.
struct ActionCard {
    ClassAction action;
    QString label;
    QString emoji;
    QColor colour;
};

// The stretches above and below centre the emoji and label vertically inside the fixed 100 by 110
// tile. The fill uses 10% of the card colour and the outline 30%.
PremiumCard* actionCard(const ActionCard& card, QWidget* parent) {
    auto* content = new QWidget;
    auto* column = columnLayout(content, 6, {8, 12, 8, 12});
    column->addStretch(1);
    column->addWidget(new UniversalIcon(IconData::emoji(card.emoji), std::nullopt, 32, content), 0,
                      Qt::AlignHCenter);
    auto* label =
        themedLabel(card.label, AppTheme::font(TextStyle::body, QFont::Bold), AppTheme::textDark, content);
    label->setAlignment(Qt::AlignCenter);
    column->addWidget(label);
    column->addStretch(1);
    // A card, not a ListTile: a square tile, emoji over its name.
    auto* tile = new PremiumCard(content, parent);
    tile->setObjectName(u"classActionCard"_s);
    tile->setFixedSize(100, 110);
    tile->setFillColor(AppTheme::withOpacity(card.colour.rgba(), 0.1));
    tile->setOutline(AppTheme::withOpacity(card.colour.rgba(), 0.3));
    tile->setClickable(true);
    tile->setAccessibleName(card.label);
    return tile;
}

} // namespace

ClassActionSheet::ClassActionSheet(int selectedCount, QWidget* parent)
    : QWidget(parent) {
    setObjectName(u"ClassActionSheet"_s);
    SheetScaffold scaffold(this, u"Azioni Rapide"_s,
                           u"Applicata a "_s + QString::number(selectedCount) + u" bambini"_s);
    QVBoxLayout* column = scaffold.column();
    column->addSpacing(12);
    // The first three colours come from the event types, so the cards match those entries'
    // colours; the locker card uses deep orange.
    const QList<ActionCard> cards{
        {ClassAction::meal, u"Pappa"_s, u"🍲"_s, EventTypeExtension::color(EventType::meal)},
        {ClassAction::sleep, u"Ninna"_s, u"💤"_s, EventTypeExtension::color(EventType::sleep)},
        {ClassAction::bathroom, u"Bagno"_s, u"💩"_s, EventTypeExtension::color(EventType::bathroom)},
        {ClassAction::locker, u"Armadietto"_s, u"🎒"_s, AppTheme::color(Palette::deepOrange500)},
    };
    auto* holder = new QWidget(this);
    auto* flow = new FlowLayout(holder, 16, 16);
    for (const ActionCard& card : cards) {
        PremiumCard* tile = actionCard(card, holder);
        // The action is copied out of the loop's card and captured by value in the lambda below.
        const ClassAction action = card.action;
        connect(tile, &PremiumCard::clicked, this,
                [this, action] { ModalOverlay::closeWith(this, QVariant::fromValue(action)); });
        flow->addWidget(tile);
    }
    column->addWidget(holder);
    column->addSpacing(12);
}
