/*
 * Builds the canteen day's summary widget: the total card, the extra-meal button, a list of class
 * cards made as the page nears them, and the card for children without a class. The constructor
 * lays out every fixed part and then calls setMeals, which is where the numbers and lists are
 * filled in, so the first reading and every later one take the same path. The class list builds
 * one ClassMealsCard per batch; its updateRow hook lets an existing card take new meals through
 * follow, which refuses when the class no longer compares equal. The reading helpers at the end
 * find built widgets by object name and by the className property, so they only see cards and rows
 * that already exist.
 */
#include "screens/admin/canteen_day_summary.h"

#include "services/rules/class_pupils.h"
#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "theme/material_icons.h"
#include "widgets/box_layouts.h"
#include "widgets/initial_avatar.h"
#include "widgets/list_tile.h"
#include "widgets/premium_card.h"
#include "widgets/searchable_list.h"
#include "widgets/section_header.h"
#include "widgets/status_chip.h"
#include "widgets/themed_label.h"
#include "widgets/tinted_icon_circle.h"
#include "widgets/universal_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Key of the property that tags each class card with its class name; readInClass matches cards on
// the same key, so both must stay in step.
const char* classNameProperty = "className";
// One gap for both the card's column and its list of child rows, so the heading and the rows are
// spaced alike.
constexpr int rowSpacing = 6;

// A sticky-note icon and the wrapped note text, both in cocoa; the label's object name is what
// notesOf searches for.
QWidget* noteLine(const QString& notes, QWidget* parent) {
    auto* line = new QWidget(parent);
    auto* row = rowLayout(line, 6, {0, 2, 0, 0});
    const QColor colour = AppTheme::color(Palette::cocoa);
    row->addWidget(new UniversalIcon(IconData::material(MaterialIcons::sticky_note_2), colour, 16, line), 0,
                   Qt::AlignTop);
    auto* text = wrappedLabel(notes, AppTheme::font(TextStyle::footnote, QFont::DemiBold), colour, line);
    text->setObjectName(u"bookingNotesLabel"_s);
    row->addWidget(text, 1);
    return line;
}

// `colour` is the class colour, used for the avatar tint; the row fill depends only on whether the
// booking has a note worth showing.
ListTile* childRow(const canteen::BookedChild& booked, const QColor& colour) {
    auto* row = new ListTile(booked.child.childInfo.fullName());
    row->setObjectName(u"bookedChildRow"_s);
    row->setLeading(new InitialAvatar(pupils::pupilInitial(booked.child.childInfo), colour, 36, 0.2));
    row->setRowPadding(QMargins(12, 8, 12, 8));
    row->setCornerRadius(12);
    // An absent note becomes an empty string, so the one trimmed check below covers both none and
    // whitespace: "  " gives a plain grey row, "senza glutine" gives the amber row with the note
    // line and the note as accessible description.
    const QString notes = booked.booking.notes.value_or(QString());
    if (!notes.trimmed().isEmpty()) {
        row->setFillColor(AppTheme::color(Palette::amber50));
        row->setOutline(AppTheme::color(Palette::amber200));
        row->setBelowSubtitles(noteLine(notes, row));
        row->setAccessibleDescription(notes);
    } else {
        row->setFillColor(AppTheme::color(Palette::grey100));
    }
    return row;
}

StatusChip* mealCountChip(qsizetype count, const QColor& colour) {
    auto* chip = new StatusChip(QString::number(count), colour, 0, 0.2);
    chip->setObjectName(u"classMealsCount"_s);
    return chip;
}

// A class's card: its heading with the count, then its children as a list of their own, whose rows are
// made as they come near the view (a class of a hundred meals far down the page holds none at first).
class ClassMealsCard : public PremiumCard {
public:
    // Keeps the class for follow's comparison and tags the card with the class name for
    // readInClass.
    explicit ClassMealsCard(const canteen::ClassMeals& meals)
        : m_class(meals.schoolClass) {
        setObjectName(u"classMealsCard"_s);
        setProperty(classNameProperty, meals.schoolClass.name);
        const QColor colour = meals.schoolClass.color;
        auto* content = new QWidget;
        auto* column = columnLayout(content, rowSpacing, {16, 14, 16, 8});
        m_heading = new ListTile(meals.schoolClass.name, {}, content);
        m_heading->setObjectName(u"classMealsHeading"_s);
        m_heading->setFlat(true);
        m_heading->setRowPadding(QMargins(0, 0, 0, 6));
        m_heading->setLeadingIcon(IconData::from(meals.schoolClass.icon), colour, 40);
        // The chip shows how many children this class has booked, e.g. three booked children show
        // "3".
        m_heading->setTrailing(mealCountChip(meals.children.size(), colour));
        column->addWidget(m_heading);
        // Child rows are keyed by child id; makeRow captures the colour by value, so rows made
        // later still use the class colour taken here.
        m_rows = new SearchableList<canteen::BookedChild>(
            {.id = [](const canteen::BookedChild& booked) { return booked.child.id; },
             .makeRow = [colour](const canteen::BookedChild& booked) { return childRow(booked, colour); },
             .look = {.spacing = rowSpacing}},
            content);
        m_rows->setObjectName(u"classMealsRows"_s);
        m_rows->setItems(meals.children);
        column->addWidget(m_rows);
        setChild(content);
    }

    // The same class with other meals: its rows follow them; another look of the class is a new card.
    bool follow(const canteen::ClassMeals& meals) {
        // A class that does not compare equal to the one the card was made for is refused, and the
        // caller gets false.
        if (!(meals.schoolClass == m_class)) return false;
        // Compared against the rows held before setItems replaces them, so this test must come
        // first: 4 held and 5 new gives a new chip "5"; 4 and 4 keeps the chip even when the
        // children differ.
        if (meals.children.size() != m_rows->items().size())
            m_heading->setTrailing(mealCountChip(meals.children.size(), m_class.color));
        m_rows->setItems(meals.children);
        return true;
    }

private:
    // Used both for the equality test and for the chip colour when the count changes.
    SchoolClass m_class;
    ListTile* m_heading;
    SearchableList<canteen::BookedChild>* m_rows;
};

} // namespace

CanteenDaySummary::CanteenDaySummary(const canteen::MealsOfDay& meals, std::function<void()> addExtraMeal,
                                     QWidget* parent)
    : QWidget(parent) {
    setObjectName(u"canteenDaySummary"_s);
    auto* column = columnLayout(this, 12);

    m_totalCard = new ListTile(u"Pasti da Preparare"_s, {}, this);
    m_totalCard->setObjectName(u"mealsTotalCard"_s);
    m_totalCard->setLeadingIcon(MaterialIcons::restaurant, AppTheme::color(Palette::orange500), 52);
    m_total =
        themedLabel(QString(), AppTheme::font(TextStyle::displayLarge), AppTheme::textDark, m_totalCard);
    m_total->setObjectName(u"mealsTotalLabel"_s);
    m_totalCard->setTrailing(m_total);
    column->addWidget(m_totalCard);

    m_extra = new QPushButton(u"Aggiungi Pasto Extra"_s, this);
    m_extra->setObjectName(u"addExtraMealButton"_s);
    m_extra->setIcon(UniversalIcon::toIcon(MaterialIcons::add, QColor(Qt::white), 20));
    m_extra->setMinimumHeight(50);
    Style::button(m_extra, ButtonVariant::primary, {.colour = AppTheme::color(Palette::orange500)});
    // `addExtraMeal` is copied into the slot; when it is empty a click does nothing.
    connect(m_extra, &QPushButton::clicked, this, [addExtraMeal] {
        if (addExtraMeal) addExtraMeal();
    });
    column->addWidget(m_extra);

    column->addWidget(new SectionHeader(u"Riepilogo per Classe"_s, this));
    m_nothingBooked = centredNote(u"Nessuna prenotazione per questa data."_s, u"noBookingsLabel"_s);
    m_nothingBooked->setContentsMargins(0, 16, 0, 0);
    column->addWidget(m_nothingBooked);
    // A class's card is a screen or more: one is made at a time, as the page nears it.
    m_classes = new SearchableList<canteen::ClassMeals>(
        {.id = [](const canteen::ClassMeals& meals) { return meals.schoolClass.id; },
         .makeRow = [](const canteen::ClassMeals& meals) -> QWidget* { return new ClassMealsCard(meals); },
         .updateRow =
             [](QWidget* card, const canteen::ClassMeals& meals) {
                 // The static_cast relies on this list's makeRow building every row as a
                 // ClassMealsCard.
                 return static_cast<ClassMealsCard*>(card)->follow(meals);
             },
         .look = {.spacing = 12, .batch = 1}},
        this);
    column->addWidget(m_classes);

    m_withoutClass = new ListTile(u"Non assegnati a classe"_s, {}, this);
    m_withoutClass->setObjectName(u"withoutClassCard"_s);
    m_withoutClass->setLeadingIcon(MaterialIcons::person, AppTheme::color(Palette::grey600));
    m_withoutClass->setFillColor(AppTheme::color(Palette::grey100));
    column->addWidget(m_withoutClass);
    column->addStretch(1);
    // Called last, since setMeals writes into every widget made above.
    setMeals(meals);
}

// The copy backs meals() and classTitles; the widgets below are refreshed from the same value.
void CanteenDaySummary::setMeals(const canteen::MealsOfDay& meals) {
    m_meals = meals;
    m_total->setText(QString::number(meals.total));
    m_totalCard->setAccessibleName(u"Pasti da Preparare: "_s + QString::number(meals.total));
    // Keyed on the total, not on the classes: a day whose only meals are without a class hides
    // this note and the class list but shows the without-class card.
    m_nothingBooked->setVisible(meals.total == 0);
    m_classes->setItems(meals.classes);
    m_classes->setVisible(!meals.classes.isEmpty());
    // The chip is replaced only for a positive count; at 0 the card is hidden and keeps its old
    // chip, e.g. 2 then 0 leaves a hidden card with "2".
    if (meals.withoutClass > 0) {
        auto* chip =
            new StatusChip(QString::number(meals.withoutClass), AppTheme::color(Palette::grey600), 0, 0.15);
        chip->setObjectName(u"withoutClassCount"_s);
        m_withoutClass->setTrailing(chip);
    }
    m_withoutClass->setVisible(meals.withoutClass > 0);
}

// Reads the label, so it gives the number as setMeals last wrote it.
QString CanteenDaySummary::totalText() const {
    return m_total->text();
}

// Taken from the stored meals, not from the widgets, so classes whose cards are not yet built are
// listed too.
QStringList CanteenDaySummary::classTitles() const {
    QStringList titles;
    for (const canteen::ClassMeals& meals : m_meals.classes)
        titles.append(meals.schoolClass.name);
    return titles;
}

namespace {

// What `read` gives of each widget named `objectName` in the class's card.
template <typename W, typename Read>
QStringList readInClass(const QWidget* summary, const QString& className, const QString& objectName,
                        Read read) {
    // Every class card under the summary, at any depth, whose className matches contributes its
    // widgets, in the order findChildren returns them.
    QStringList found;
    for (const QWidget* card : summary->findChildren<QWidget*>(u"classMealsCard"_s))
        if (card->property(classNameProperty).toString() == className)
            for (const W* widget : card->findChildren<W*>(objectName))
                found.append(read(widget));
    return found;
}

} // namespace

// Titles of the child rows that have been built in that class's card.
QStringList CanteenDaySummary::childrenOf(const QString& className) const {
    return readInClass<ListTile>(this, className, u"bookedChildRow"_s,
                                 [](const ListTile* row) { return row->title(); });
}

QStringList CanteenDaySummary::notesOf(const QString& className) const {
    return readInClass<QLabel>(this, className, u"bookingNotesLabel"_s,
                               [](const QLabel* label) { return label->text(); });
}

// None when no chip was ever made (no reading had a positive count) or when the card is hidden;
// otherwise the chip text as a number.
std::optional<int> CanteenDaySummary::withoutClassShown() const {
    const auto* chip = m_withoutClass->findChild<StatusChip*>(u"withoutClassCount"_s);
    if (!chip || m_withoutClass->isHidden()) return std::nullopt;
    return chip->text().toInt();
}

// isHidden rather than isVisible, so the answer holds even before the summary itself is on screen.
bool CanteenDaySummary::isNothingBookedShown() const {
    return !m_nothingBooked->isHidden();
}
