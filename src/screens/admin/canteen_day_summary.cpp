#include "screens/admin/canteen_day_summary.h"

#include "services/rules/class_pupils.h"
#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "theme/material_icons.h"
#include "widgets/built_when_near.h"
#include "widgets/initial_avatar.h"
#include "widgets/list_tile.h"
#include "widgets/premium_card.h"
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

const char* classNameProperty = "className";
constexpr int rowSpacing = 6;
// Rows made at once, before any card makes its own on coming into view: about two screens.
constexpr qsizetype eagerRows = 40;

QWidget* noteLine(const QString& notes, QWidget* parent) {
    auto* line = new QWidget(parent);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 2, 0, 0);
    row->setSpacing(6);
    const QColor colour = AppTheme::color(Palette::cocoa);
    row->addWidget(new UniversalIcon(IconData::material(MaterialIcons::sticky_note_2), colour, 16, line), 0,
                   Qt::AlignTop);
    auto* text = wrappedLabel(notes, AppTheme::font(TextStyle::footnote, QFont::DemiBold), colour, line);
    text->setObjectName(u"bookingNotesLabel"_s);
    row->addWidget(text, 1);
    return line;
}

ListTile* childRow(const canteen::BookedChild& booked, const QColor& colour, QWidget* parent) {
    auto* row = new ListTile(booked.child.childInfo.fullName(), {}, parent);
    row->setObjectName(u"bookedChildRow"_s);
    row->setLeading(new InitialAvatar(pupils::pupilInitial(booked.child.childInfo), colour, 36, 0.2));
    row->setRowPadding(QMargins(12, 8, 12, 8));
    row->setCornerRadius(12);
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

} // namespace

CanteenDaySummary::CanteenDaySummary(const canteen::MealsOfDay& meals, std::function<void()> addExtraMeal,
                                     QWidget* parent)
    : QWidget(parent)
    , m_meals(meals) {
    setObjectName(u"canteenDaySummary"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* total = new ListTile(u"Pasti da Preparare"_s, {}, this);
    total->setObjectName(u"mealsTotalCard"_s);
    total->setLeadingIcon(MaterialIcons::restaurant, AppTheme::color(Palette::orange500), 52);
    auto* count = themedLabel(QString::number(meals.total), AppTheme::font(TextStyle::displayLarge),
                              AppTheme::textDark, total);
    count->setObjectName(u"mealsTotalLabel"_s);
    total->setTrailing(count);
    total->setAccessibleName(u"Pasti da Preparare: "_s + QString::number(meals.total));
    column->addWidget(total);

    m_extra = new QPushButton(u"Aggiungi Pasto Extra"_s, this);
    m_extra->setObjectName(u"addExtraMealButton"_s);
    m_extra->setIcon(UniversalIcon::toIcon(MaterialIcons::add, QColor(Qt::white), 20));
    m_extra->setMinimumHeight(50);
    Style::button(m_extra, ButtonVariant::primary, {.colour = AppTheme::color(Palette::orange500)});
    connect(m_extra, &QPushButton::clicked, this, [addExtraMeal] {
        if (addExtraMeal) addExtraMeal();
    });
    column->addWidget(m_extra);

    column->addWidget(new SectionHeader(u"Riepilogo per Classe"_s, this));
    if (meals.total == 0) {
        auto* none = wrappedLabel(u"Nessuna prenotazione per questa data."_s, AppTheme::font(TextStyle::body),
                                  AppTheme::textGrey, this);
        none->setObjectName(u"noBookingsLabel"_s);
        none->setAlignment(Qt::AlignCenter);
        column->addSpacing(16);
        column->addWidget(none);
    }
    // A school's day holds hundreds of meals: the cards of the first screens have their rows at once, the
    // others make them as they come into view.
    qsizetype rowsMade = 0;
    for (const canteen::ClassMeals& classMeals : meals.classes) {
        column->addWidget(classCard(classMeals, rowsMade < eagerRows));
        rowsMade += classMeals.children.size();
    }
    if (meals.withoutClass > 0) {
        auto* card = new ListTile(u"Non assegnati a classe"_s, {}, this);
        card->setObjectName(u"withoutClassCard"_s);
        card->setLeadingIcon(MaterialIcons::person, AppTheme::color(Palette::grey600));
        card->setFillColor(AppTheme::color(Palette::grey100));
        auto* chip =
            new StatusChip(QString::number(meals.withoutClass), AppTheme::color(Palette::grey600), 0, 0.15);
        chip->setObjectName(u"withoutClassCount"_s);
        card->setTrailing(chip);
        column->addWidget(card);
    }
    column->addStretch(1);
}

QWidget* CanteenDaySummary::classCard(const canteen::ClassMeals& meals, bool rowsNow) {
    const QColor colour = meals.schoolClass.color;
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 14, 16, 8);
    column->setSpacing(rowSpacing);
    auto* heading = new ListTile(meals.schoolClass.name, {}, content);
    heading->setObjectName(u"classMealsHeading"_s);
    heading->setFlat(true);
    heading->setRowPadding(QMargins(0, 0, 0, 6));
    heading->setLeadingIcon(IconData::from(meals.schoolClass.icon), colour, 40);
    auto* chip = new StatusChip(QString::number(meals.children.size()), colour, 0, 0.2);
    chip->setObjectName(u"classMealsCount"_s);
    heading->setTrailing(chip);
    column->addWidget(heading);
    const QList<canteen::BookedChild> children = meals.children;
    auto* rows = new BuiltWhenNear(
        [children, colour] {
            auto* holder = new QWidget;
            auto* list = new QVBoxLayout(holder);
            list->setContentsMargins(0, 0, 0, 0);
            list->setSpacing(rowSpacing);
            for (const canteen::BookedChild& booked : children)
                list->addWidget(childRow(booked, colour, holder));
            return holder;
        },
        int(children.size()) * m_rowHeight, content);
    if (rowsNow) {
        rows->build();
        // The cards not made yet stand in with the height of these rows.
        if (!children.isEmpty()) m_rowHeight = int(rows->content()->sizeHint().height() / children.size());
    }
    column->addWidget(rows);
    auto* card = new PremiumCard(content, this);
    card->setObjectName(u"classMealsCard"_s);
    card->setProperty(classNameProperty, meals.schoolClass.name);
    return card;
}

QString CanteenDaySummary::totalText() const {
    return findChild<QLabel*>(u"mealsTotalLabel"_s)->text();
}

QStringList CanteenDaySummary::classTitles() const {
    QStringList titles;
    for (const QWidget* card : findChildren<QWidget*>(u"classMealsCard"_s))
        titles.append(card->property(classNameProperty).toString());
    return titles;
}

namespace {

// What `read` gives of each widget named `objectName` in the class's card.
template <typename W, typename Read>
QStringList readInClass(const QWidget* summary, const QString& className, const QString& objectName,
                        Read read) {
    QStringList found;
    for (const QWidget* card : summary->findChildren<QWidget*>(u"classMealsCard"_s))
        if (card->property(classNameProperty).toString() == className)
            for (const W* widget : card->findChildren<W*>(objectName))
                found.append(read(widget));
    return found;
}

} // namespace

QStringList CanteenDaySummary::childrenOf(const QString& className) const {
    return readInClass<ListTile>(this, className, u"bookedChildRow"_s,
                                 [](const ListTile* row) { return row->title(); });
}

QStringList CanteenDaySummary::notesOf(const QString& className) const {
    return readInClass<QLabel>(this, className, u"bookingNotesLabel"_s,
                               [](const QLabel* label) { return label->text(); });
}

std::optional<int> CanteenDaySummary::withoutClassShown() const {
    const auto* chip = findChild<StatusChip*>(u"withoutClassCount"_s);
    if (!chip) return std::nullopt;
    return chip->text().toInt();
}

bool CanteenDaySummary::isNothingBookedShown() const {
    return findChild<QLabel*>(u"noBookingsLabel"_s) != nullptr;
}
