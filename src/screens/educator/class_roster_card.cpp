/*
 * Builds one roster row as a ListTile. It shows an avatar in the class colour, the child's full
 * name, and a grey birth line from birthday::bornOnText. birthday::markFor, measured against
 * today, chooses the title marks. The row ends with a chevron.
 */
#include "screens/educator/class_roster_card.h"

#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "theme/surface_style.h"
#include "widgets/child_avatar.h"
#include "widgets/list_tile.h"
#include "widgets/themed_label.h"
#include "widgets/universal_icon.h"

#include <QLabel>

using namespace Qt::StringLiterals;

namespace {

// Makes a 20px material icon. The given text serves as both object name and accessible name, so
// the mark can be found and announced by that text.
UniversalIcon* markIcon(char32_t icon, QRgb colour, const QString& name) {
    auto* mark = new UniversalIcon(IconData::material(icon), QColor::fromRgba(colour), 20);
    mark->setObjectName(name);
    mark->setAccessibleName(name);
    return mark;
}

} // namespace

ListTile* classRosterCard(const ChildProfile& child, const QColor& classColour, QDate today,
                          QWidget* parent) {
    auto* card =
        new ListTile(child.childInfo.fullName(), {birthday::bornOnText(child.childInfo, today)}, parent);
    card->setObjectName(u"rosterCard"_s);
    card->setLeading(new ChildAvatar(child.childInfo, classColour, 48));
    card->titleLabel()->setObjectName(u"childNameLabel"_s);
    // Relies on the tile having exactly the one subtitle passed to its constructor.
    QLabel* born = card->subtitleLabels().constFirst();
    born->setObjectName(u"bornOnLabel"_s);
    Style::textColour(born, QColor::fromRgba(Palette::grey600));
    switch (birthday::markFor(child.childInfo.dateOfBirth.date(), today)) {
    case birthday::Mark::today:
        card->addTitleMark(markIcon(MaterialIcons::cake, Palette::pinkA200, u"Compleanno oggi"_s));
        break;
    // Tomorrow's birthday gets two orange marks, an hourglass and a celebration, while today's
    // gets a single pink cake.
    case birthday::Mark::tomorrow:
        card->addTitleMark(
            markIcon(MaterialIcons::hourglass_bottom, Palette::orange500, u"Compleanno domani"_s));
        card->addTitleMark(markIcon(MaterialIcons::celebration, Palette::orange500, u"Festa"_s));
        break;
    // No birthday mark adds nothing, and the chevron is still set below.
    case birthday::Mark::none:
        break;
    }
    card->setChevron(true);
    return card;
}
