/*
 * Builds the set-up wizard's canteen page from a heading, a module card holding the on/off switch,
 * and a card holding the daily booking deadline. The switch holds the page's state. Its toggled
 * signal and setValue both run refresh, which recolours the card's gradient, swaps its icon and
 * both texts, and shows or hides the deadline card. The deadline button keeps its value whatever
 * the switch says, so deadline() still returns it while the canteen is off. refresh uses members
 * that both build methods assign, so it can run only after both cards exist, as the constructor
 * ensures.
 */
#include "screens/admin/onboarding_canteen_page.h"

#include "screens/admin/booking_deadline_button.h"
#include "screens/admin/onboarding_heading.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "widgets/box_layouts.h"
#include "widgets/premium_card.h"
#include "widgets/themed_label.h"
#include "widgets/toggle_switch.h"
#include "widgets/universal_icon.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// The module's card: a diagonal gradient, orange while the canteen is on and grey while it is off.
class OnboardingCanteenPage::ModuleCard : public QWidget {
public:
    explicit ModuleCard(QWidget* parent)
        : QWidget(parent) {}
    // Stores the state and schedules a repaint of the gradient only; the icon and labels on the
    // card are changed by refresh.
    void setOn(bool on) {
        m_on = on;
        update();
    }

protected:
    // Fills the whole widget with a rounded rectangle of radius 24, its gradient running from the
    // top-left corner to the bottom-right; the child icon, labels and switch are drawn over it.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        gradient.setColorAt(0, AppTheme::color(m_on ? Palette::orange400 : Palette::grey300));
        gradient.setColorAt(1, AppTheme::color(m_on ? Palette::deepOrange500 : Palette::grey400));
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 24, 24);
        p.fillPath(shape, gradient);
    }

private:
    // Starts on, to match the switch, which buildModuleCard creates checked.
    bool m_on = true;
};

OnboardingCanteenPage::OnboardingCanteenPage(QWidget* parent)
    : QWidget(parent) {
    QVBoxLayout* column = onboardingColumn(
        this,
        {MaterialIcons::restaurant, u"Modulo Mensa"_s,
         u"La tua scuola offre il servizio mensa o pranzi al sacco gestiti?"_s, Palette::orange500},
        20);
    column->addWidget(buildModuleCard());
    column->addWidget(buildDeadlineCard());
    column->addStretch(1);
    // The labels are created empty, so this first refresh gives them the texts and icon for the
    // initially checked switch.
    refresh();
}

QWidget* OnboardingCanteenPage::buildModuleCard() {
    m_moduleCard = new ModuleCard(this);
    m_moduleCard->setObjectName(u"canteenModuleCard"_s);
    // The card itself holds the column, so the icon, labels and switch sit over its gradient
    // inside 24 px margins.
    auto* column = columnLayout(m_moduleCard, 10, {24, 24, 24, 24});
    m_moduleIcon = new UniversalIcon(IconData::material(MaterialIcons::restaurant_menu), QColor(Qt::white),
                                     64, m_moduleCard);
    column->addWidget(m_moduleIcon, 0, Qt::AlignHCenter);
    m_moduleTitle =
        themedLabel(QString(), AppTheme::font(TextStyle::headline), QColor(Qt::white), m_moduleCard);
    m_moduleTitle->setObjectName(u"canteenTitleLabel"_s);
    m_moduleTitle->setAlignment(Qt::AlignCenter);
    column->addWidget(m_moduleTitle);
    m_moduleLine = wrappedLabel(QString(), AppTheme::font(TextStyle::body), QColor(Qt::white), m_moduleCard);
    m_moduleLine->setAlignment(Qt::AlignCenter);
    column->addWidget(m_moduleLine);
    m_switch = new ToggleSwitch(m_moduleCard);
    m_switch->setObjectName(u"canteenSwitch"_s);
    m_switch->setAccessibleName(u"Mensa"_s);
    m_switch->setAccentColour(QColor(Qt::white));
    // Checked by default, so the module stays on unless setValue says otherwise.
    m_switch->setChecked(true);
    column->addWidget(m_switch, 0, Qt::AlignHCenter);
    connect(m_switch, &ToggleSwitch::toggled, this, &OnboardingCanteenPage::refresh);
    return m_moduleCard;
}

QWidget* OnboardingCanteenPage::buildDeadlineCard() {
    auto* content = new QWidget;
    auto* column = columnLayout(content, 8, {20, 20, 20, 20});
    BookingDeadlineButton::addHeading(
        column,
        u"Imposta l'ultimo orario utile affinché i genitori possano prenotare o "
        "disdire il pranzo per la giornata corrente."_s,
        content);
    // A setting inside the card under its heading, not a ListTile (which is a card of its own).
    auto* texts = new QWidget(content);
    auto* lines = columnLayout(texts, 2);
    lines->addWidget(themedLabel(u"Scadenza Prenotazioni"_s, AppTheme::font(TextStyle::body, QFont::Bold),
                                 AppTheme::textDark, texts));
    lines->addWidget(wrappedLabel(u"Oltre questo orario i numeri saranno definitivi."_s,
                                  AppTheme::font(TextStyle::caption), AppTheme::textGrey, texts));
    // addRow puts the texts beside the orange time button and returns the button, which setValue
    // and deadline() later use.
    m_deadlineButton = BookingDeadlineButton::addRow(column, texts, u"Scadenza Prenotazioni "_s,
                                                     AppTheme::color(Palette::orange500), 28, content);
    m_deadlineButton->setObjectName(u"deadlineButton"_s);

    // A card, not a ListTile: a heading over a setting with its time button.
    auto* card = new PremiumCard(content, this);
    card->setObjectName(u"deadlineCard"_s);
    // Kept as a member so refresh can hide the whole card when the canteen is off.
    m_deadlineCard = card;
    return card;
}

// The deadline is set whatever the flag is, so it is kept for a later switch back on.
void OnboardingCanteenPage::setValue(bool canteenEnabled, const BookingDeadline& deadline) {
    m_deadlineButton->setDeadline(deadline);
    m_switch->setChecked(canteenEnabled);
    // Called directly, so the card matches the switch whether or not setChecked emitted toggled.
    refresh();
}

bool OnboardingCanteenPage::canteenEnabled() const {
    return m_switch->isChecked();
}

void OnboardingCanteenPage::refresh() {
    const bool on = m_switch->isChecked();
    m_moduleCard->setOn(on);
    m_moduleIcon->setIcon(IconData::material(on ? MaterialIcons::restaurant_menu : MaterialIcons::no_meals));
    m_moduleTitle->setText(on ? u"Mensa Attivata"_s : u"Mensa Disattivata"_s);
    m_moduleLine->setText(
        on ? u"Genitori e staff vedranno i menù e potranno gestire le presenze al pasto."_s
           : u"Tutte le funzioni relative al cibo e alla mensa saranno nascoste dall'app."_s);
    // The card is only hidden, not cleared: the chosen deadline survives turning the canteen off.
    m_deadlineCard->setVisible(on);
}

BookingDeadline OnboardingCanteenPage::deadline() const {
    return m_deadlineButton->deadline();
}
