/*
 * Shows three tappable cards, for meal, sleep and bathroom, each with a badge counting today's
 * entries of that kind. The constructor builds one card per kind in the order of needs and records
 * each badge in m_badges. It then calls setTodaysEntries with an empty list, so every badge starts
 * at "+". setTodaysEntries recounts all three kinds from the list it receives. A tap runs
 * openNeedSheet detached, which awaits the kind's sheet and writes the choice.
 */
#include "screens/educator/child_needs_row.h"

#include "screens/educator/bathroom_sheet.h"
#include "screens/educator/child_diary_writes.h"
#include "screens/educator/meal_sheet.h"
#include "screens/educator/sleep_sheet.h"
#include "services/rules/diary_entry_formats.h"
#include "theme/app_theme.h"
#include "theme/surface_style.h"
#include "utils/run_detached.h"
#include "widgets/box_layouts.h"
#include "widgets/premium_card.h"
#include "widgets/themed_label.h"
#include "widgets/universal_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace {

// Sets the order of the cards and the kinds counted. Entries of any other type never affect a
// badge.
constexpr std::array<EventType, 3> needs{EventType::meal, EventType::sleep, EventType::bathroom};

QString badgeText(int count) {
    // For example, 0 gives "+" and 3 gives "x3".
    return count == 0 ? u"+"_s : u"x"_s + QString::number(count);
}

QString cardName(EventType kind) {
    // Gives each card its own object name, which setTodaysEntries later uses to find the card.
    return storedName(kind) + u"NeedsCard"_s;
}

// Copies of what the write needs: the row may go while a sheet is open, and the write is made all the
// same (only its message needs the row).
QCoro::Task<> openNeedSheet(ScreenContext context, QPointer<QWidget> page, QString childId, EventType kind) {
    // Meal and bathroom sheets return a choice, and a dismissed sheet (nullopt) ends without a
    // write. Every other kind, here only sleep, goes to the default branch, which opens the sleep
    // sheet with the context, page and child and only waits for it to close.
    switch (kind) {
    case EventType::meal: {
        auto choosing = openSheet<MealSheet>(page);
        const std::optional<diaryEntry::MealPhases> phases = co_await std::move(choosing);
        if (!phases) co_return;
        auto writing = diary_writes::applyMealPhasesEvent(context, page, childId, *phases);
        co_await std::move(writing);
        break;
    }
    case EventType::bathroom: {
        auto choosing = openSheet<BathroomSheet>(page);
        const std::optional<BathroomChoice> choice = co_await std::move(choosing);
        if (!choice) co_return;
        // The description is built from the chosen quantity and type and written under the title
        // "Bagno".
        const QString description = diaryEntry::bathroomDescription(choice->quantity, choice->type);
        auto writing = diary_writes::addCustomEvent(context, page, childId, EventType::bathroom, u"Bagno"_s,
                                                    description);
        co_await std::move(writing);
        break;
    }
    default: {
        auto sheet = openSheet<SleepSheet>(page, context, page, childId);
        co_await std::move(sheet);
        break;
    }
    }
}

} // namespace

ChildNeedsRow::ChildNeedsRow(const ScreenContext& context, const QString& childId, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_childId(childId) {
    setObjectName(u"childNeedsRow"_s);
    auto* row = rowLayout(this, 12);
    for (EventType kind : needs)
        row->addWidget(needsCard(kind), 1);
    // Every badge exists by now, so each starts at "+".
    setTodaysEntries({});
}

QWidget* ChildNeedsRow::needsCard(EventType kind) {
    // One colour serves the name, the badge background and, at 10% opacity, the card fill.
    const QColor colour = EventTypeExtension::color(kind);
    auto* content = new QWidget;
    auto* column = columnLayout(content, 6, {8, 14, 8, 14});
    column->addWidget(new UniversalIcon(IconData::emoji(diaryEntry::kindEmoji(kind)), {}, 32, content), 0,
                      Qt::AlignHCenter);
    auto* name = themedLabel(EventTypeExtension::displayName(kind),
                             AppTheme::font(TextStyle::body, QFont::Bold), colour, content);
    name->setObjectName(u"needsNameLabel"_s);
    name->setAlignment(Qt::AlignCenter);
    column->addWidget(name);
    auto* badge = new QLabel(content);
    badge->setObjectName(u"needsBadgeLabel"_s);
    badge->setFont(AppTheme::font(TextStyle::caption, QFont::Bold));
    badge->setAlignment(Qt::AlignCenter);
    Style::surface(
        badge, {.background = colour, .radius = 10, .text = QColor(Qt::white), .padding = {10, 2, 10, 2}});
    column->addWidget(badge, 0, Qt::AlignHCenter);
    // The badge is recorded for setTodaysEntries, keyed by kind.
    m_badges.insert(kind, badge);

    // A card, not a ListTile: a square tile, emoji over name and count.
    auto* card = new PremiumCard(content, this);
    card->setObjectName(cardName(kind));
    card->setFillColor(AppTheme::withOpacity(colour.rgba(), 0.1));
    card->setClickable(true);
    // The accessible name is the kind's name; the description is set to the badge text later.
    card->setAccessibleName(name->text());
    connect(card, &PremiumCard::clicked, this, [this, kind] { open(kind); });
    return card;
}

void ChildNeedsRow::setTodaysEntries(const QList<DailyEvent>& todaysEntries) {
    for (EventType kind : needs) {
        // Each kind gets one pass over the list. Two meal entries and one sleep entry give "x2",
        // "x1" and "+".
        const auto count = std::count_if(todaysEntries.cbegin(), todaysEntries.cend(),
                                         [kind](const DailyEvent& entry) { return entry.type == kind; });
        // Every kind in needs was inserted by the constructor before its first call here, so
        // value() finds a label.
        QLabel* badge = m_badges.value(kind);
        badge->setText(badgeText(int(count)));
        // The card's accessible description mirrors the badge, for example "x2".
        if (auto* card = findChild<PremiumCard*>(cardName(kind)))
            card->setAccessibleDescription(badge->text());
    }
}

void ChildNeedsRow::open(EventType kind) {
    // Passes copies of the context and child id, plus a QPointer to this row, so the sheet and
    // write can outlive the row.
    runDetached(this, openNeedSheet(m_context, QPointer<QWidget>(this), m_childId, kind));
}
