/*
 * Makes the attendance register rows as ListTiles through one shared row helper. The helper sets
 * the name as the title, one subtitle line, a leading icon from a RowMark, and the local time as
 * HH:mm at the end, with an optional "In Struttura" mark beside the title. movementRow takes its
 * mark from movementMark and its line from the event title. clockRow picks a green entrance or
 * orange exit mark from the record type. childName and educatorName turn ids into display names,
 * with fixed fallbacks.
 */
#include "screens/shared/attendance/attendance_register_rows.h"

#include "theme/app_theme.h"
#include "theme/event_type_icon.h"
#include "theme/material_icons.h"
#include "theme/surface_style.h"
#include "widgets/box_layouts.h"
#include "widgets/list_tile.h"
#include "widgets/themed_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace attendanceRegister {

namespace {

// An 8-pixel square with radius 4 is drawn as a green circle. The left margin of 8 keeps the mark
// apart from the name.
QWidget* inBuildingMark() {
    auto* mark = new QWidget;
    mark->setObjectName(u"inBuildingMark"_s);
    auto* row = rowLayout(mark, 4, {8, 0, 0, 0});
    auto* dot = new QLabel(mark);
    dot->setFixedSize(8, 8);
    Style::surface(dot, {.background = AppTheme::color(Palette::green500), .radius = 4});
    row->addWidget(dot);
    auto* text = themedLabel(u"In Struttura"_s, AppTheme::font(TextStyle::caption, QFont::Bold),
                             Palette::green700, mark);
    text->setObjectName(u"inBuildingLabel"_s);
    row->addWidget(text);
    return mark;
}

ListTile* row(const QString& name, const QString& line, const QDateTime& moment, const RowMark& mark,
              bool inBuilding, QWidget* parent) {
    auto* tile = new ListTile(name, {line}, parent);
    tile->setLeadingIcon(mark.icon, mark.color);
    tile->titleLabel()->setObjectName(u"registerNameLabel"_s);
    // constFirst assumes the tile has a subtitle label; this holds because exactly one line is
    // passed to the constructor just above.
    tile->subtitleLabels().constFirst()->setObjectName(u"registerLineLabel"_s);
    if (inBuilding) tile->addTitleMark(inBuildingMark());
    // The moment is converted to local time before formatting; for example, 07:30 UTC shows as
    // 09:30 in a zone two hours ahead.
    auto* time = themedLabel(moment.toLocalTime().toString(u"HH:mm"_s), AppTheme::font(TextStyle::title),
                             AppTheme::textDark);
    time->setObjectName(u"registerTimeLabel"_s);
    tile->setTrailing(time);
    return tile;
}

} // namespace

RowMark movementMark(const DailyEvent& event) {
    // Only presence events whose title contains "uscita" in any letter case, such as "Uscita
    // registrata", get the orange exit door. A presence titled "Entrata" keeps the presence icon
    // and colour.
    if (event.type == EventType::presence && event.title.contains(u"uscita"_s, Qt::CaseInsensitive))
        return {MaterialIcons::logout, AppTheme::color(Palette::orange500)};
    return {EventTypeExtension::icon(event.type), EventTypeExtension::color(event.type)};
}

QString childName(const QList<ChildProfile>& children, const std::optional<QString>& childId) {
    // A missing child id, or an id not in the list, gives the fallback text. When ids repeat, the
    // first matching child wins, and its first and last names are joined with one space.
    if (childId) {
        const auto child = std::find_if(children.cbegin(), children.cend(),
                                        [&childId](const ChildProfile& c) { return c.id == *childId; });
        if (child != children.cend()) return child->childInfo.firstName + u' ' + child->childInfo.lastName;
    }
    return u"Bambino Sconosciuto"_s;
}

QString educatorName(const QList<EducatorProfile>& educators, const QString& educatorId) {
    // The first educator with a matching id supplies the name; without a match the fallback is
    // returned.
    const auto educator =
        std::find_if(educators.cbegin(), educators.cend(),
                     [&educatorId](const EducatorProfile& e) { return e.id == educatorId; });
    return educator != educators.cend() ? educator->name : u"Educatore Sconosciuto"_s;
}

ListTile* movementRow(const DailyEvent& event, const QString& name, bool inBuilding, QWidget* parent) {
    ListTile* tile = row(name, event.title, event.date, movementMark(event), inBuilding, parent);
    tile->setObjectName(u"movementRow"_s);
    return tile;
}

ListTile* clockRow(const AttendanceRecord& record, const QString& name, bool inBuilding, QWidget* parent) {
    // Any type other than entry is treated as an exit and labelled "Uscita".
    const bool entry = record.type == AttendanceType::entry;
    const RowMark mark = entry ? RowMark{MaterialIcons::login, AppTheme::color(Palette::green500)}
                               : RowMark{MaterialIcons::logout, AppTheme::color(Palette::orange500)};
    ListTile* tile = row(name, u"Timbratura: "_s + (entry ? u"Entrata"_s : u"Uscita"_s), record.timestamp,
                         mark, inBuilding, parent);
    tile->setObjectName(u"clockRow"_s);
    return tile;
}

} // namespace attendanceRegister
