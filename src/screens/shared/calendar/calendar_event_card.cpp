/*
 * Builds the cards of calendar exceptions. calendarEventStyle maps each kind to an icon, a colour
 * and an Italian name. One shared builder turns an entry, with optional hours and note lines, into
 * a ListTile with styled subtitle lines. The read-only card takes its hours from
 * exceptionHoursLine and has no note. The editable card words the hours by kind, adds the off-site
 * note for a trip and ends with edit and delete buttons that call the given actions.
 */
#include "screens/shared/calendar/calendar_event_card.h"

#include "services/rules/calendar_exception_texts.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "theme/surface_style.h"
#include "widgets/box_layouts.h"
#include "widgets/icon_button.h"
#include "widgets/list_tile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <optional>

using namespace Qt::StringLiterals;

namespace calendarView {

CalendarEventStyle calendarEventStyle(CalendarEventType type) {
    switch (type) {
    case CalendarEventType::opening:
        return {MaterialIcons::event_available, AppTheme::color(Palette::green500),
                u"Apertura Posticipata"_s};
    case CalendarEventType::closure:
        return {MaterialIcons::event_busy, AppTheme::color(Palette::red500), u"Chiusura"_s};
    case CalendarEventType::earlyDismissal:
        return {MaterialIcons::timelapse, AppTheme::color(Palette::orange500), u"Uscita Anticipata"_s};
    case CalendarEventType::specialEvent:
        return {MaterialIcons::star, AppTheme::color(Palette::purple500), u"Evento Speciale"_s};
    }
    // A value outside the four kinds falls back to a grey generic calendar icon with an empty
    // name.
    return {MaterialIcons::event_note, AppTheme::color(AppTheme::textGrey), QString()};
}

namespace {

ListTile* eventCard(const SchoolCalendarEvent& entry, const std::optional<QString>& hours,
                    const std::optional<QString>& note, QWidget* parent) {
    const CalendarEventStyle style = calendarEventStyle(entry.type);
    // The styling below relies on this line order: the date is always at index 0, the hours at
    // index 1 when present, and the note is the last line.
    QStringList lines{exceptionDateLine(entry)};
    if (hours) lines.append(*hours);
    if (note) lines.append(*note);
    auto* card = new ListTile(entry.description, lines, parent);
    card->setObjectName(u"calendarEventCard"_s);
    card->setRowPadding(QMargins(16, 14, 16, 14));
    card->setLeadingIcon(style.icon, style.color)->setObjectName(u"eventTypeIcon"_s);
    card->titleLabel()->setObjectName(u"eventTitleLabel"_s);
    QLabel* dateLine = card->subtitleLabels().at(0);
    dateLine->setObjectName(u"eventDateLabel"_s);
    dateLine->setFont(AppTheme::bodyMedium());
    Style::textColour(dateLine, AppTheme::color(Palette::grey700));
    if (hours) {
        QLabel* hoursLine = card->subtitleLabels().at(1);
        hoursLine->setObjectName(u"eventHoursLabel"_s);
        hoursLine->setFont(AppTheme::font(TextStyle::body, QFont::DemiBold));
        Style::textColour(hoursLine, AppTheme::color(AppTheme::primary));
    }
    if (note) {
        // The note's index depends on the hours: with hours the lines are date, hours, note and
        // the note is at 2; without them it is at 1. constLast finds it in both cases.
        QLabel* noteLine = card->subtitleLabels().constLast();
        noteLine->setObjectName(u"eventOffsiteLabel"_s);
        QFont italic = AppTheme::font(TextStyle::caption);
        italic.setItalic(true);
        noteLine->setFont(italic);
        Style::textColour(noteLine, AppTheme::color(Palette::deepOrange500));
    }
    return card;
}

} // namespace

PremiumCard* buildEventCard(const SchoolCalendarEvent& entry, QWidget* parent) {
    return eventCard(entry, exceptionHoursLine(entry), std::nullopt, parent);
}

PremiumCard* buildEditableEventCard(const SchoolCalendarEvent& entry, EventCardActions actions,
                                    QWidget* parent) {
    // The off-site note appears only when showsOffsiteNote holds; otherwise the card has only its
    // date and hours lines.
    const std::optional<QString> note = showsOffsiteNote(entry)
                                            ? std::optional(u"Gita fuori sede (Mensa e uscite disattivate)"_s)
                                            : std::nullopt;
    ListTile* card = eventCard(entry, hoursLineByKind(entry), note, parent);
    auto* buttons = new QWidget(card);
    auto* row = rowLayout(buttons, 0);
    QToolButton* edit =
        iconButton(MaterialIcons::edit, u"Modifica"_s, AppTheme::color(Palette::blue500), 22, buttons);
    edit->setObjectName(u"editEventButton"_s);
    QToolButton* remove =
        iconButton(MaterialIcons::delete_, u"Elimina"_s, AppTheme::color(Palette::red500), 22, buttons);
    remove->setObjectName(u"deleteEventButton"_s);
    row->addWidget(edit);
    row->addWidget(remove);
    // Each action is moved into its button's handler and called only if it is set. An empty edit
    // or remove leaves its button clickable but doing nothing.
    QObject::connect(edit, &QToolButton::clicked, card, [edit = std::move(actions.edit)] {
        if (edit) edit();
    });
    QObject::connect(remove, &QToolButton::clicked, card, [remove = std::move(actions.remove)] {
        if (remove) remove();
    });
    card->setTrailing(buttons);
    return card;
}

} // namespace calendarView
