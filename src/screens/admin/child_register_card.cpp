/*
 * Builds the list tile for one child in the children register: a face badge, the child's full
 * name, subtitle lines for the class pill, the parent and optional notes, and a trailing actions
 * menu. childRegisterCard assembles the tile and hands the subtitles to showClassAndParent. That
 * function can also run again on a tile made earlier, to refresh its lines from current lists. It
 * rebuilds every subtitle label and then restyles the first as a pill. The card names its labels
 * by position, relying on the order class pill, parent line, then notes only when present.
 */
#include "screens/admin/child_register_card.h"

#include "services/rules/children_register.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "theme/surface_style.h"
#include "widgets/list_tile.h"
#include "widgets/menu_button.h"
#include "widgets/tinted_icon_circle.h"
#include "widgets/universal_icon.h"

#include <QLabel>

using namespace Qt::StringLiterals;

namespace {

// The holder is a fixed 48 × 48 box. The 14-pixel dot placed at (34, 34) therefore ends exactly at
// the box's right and bottom edges, sitting on the circle's lower-right rim.
QWidget* faceBadge(bool withoutClass) {
    const QColor colour = AppTheme::color(withoutClass ? Palette::orange500 : Palette::blue500);
    auto* holder = new QWidget;
    holder->setFixedSize(48, 48);
    new TintedIconCircle(MaterialIcons::face, colour, 48, holder);
    if (withoutClass) {
        auto* dot = new QWidget(holder);
        dot->setObjectName(u"noClassDot"_s);
        dot->setGeometry(34, 34, 14, 14);
        // A radius of 7 is half the dot's 14-pixel side, so the dot draws as a circle; the white
        // border sets it off from the same-coloured badge behind it.
        Style::surface(dot, {.background = colour, .radius = 7, .border = QColor(Qt::white)});
    }
    return holder;
}

// Every kind shares a radius of 10 and padding of 10 × 3 pixels; only the colours differ by kind.
void lookAsPill(QLabel* label, const childrenRegister::ClassPill& pill) {
    // One line as wide as its text: wrapped, the label guessed a height for a width it did not get and cut
    // the text off.
    label->setWordWrap(false);
    label->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    const QMargins padding(10, 3, 10, 3);
    switch (pill.kind) {
    // A child with no class: grey fill, orange border and deep-orange text.
    case childrenRegister::ClassPill::Kind::none:
        Style::surface(label, {.background = Palette::grey100,
                               .radius = 10,
                               .border = Palette::orange400,
                               .text = Palette::deepOrange500,
                               .padding = padding});
        break;
    // A matched class: its own colour at 10% opacity as the fill and at full strength for the
    // text. The braces scope the local fill colour to this case.
    case childrenRegister::ClassPill::Kind::known: {
        QColor fill = pill.colour;
        fill.setAlphaF(0.1f);
        Style::surface(label, {.background = fill, .radius = 10, .text = pill.colour, .padding = padding});
        break;
    }
    // A class that could not be matched: grey text on grey, with no border.
    case childrenRegister::ClassPill::Kind::unknown:
        Style::surface(
            label,
            {.background = Palette::grey100, .radius = 10, .text = Palette::grey600, .padding = padding});
        break;
    }
}

} // namespace

ListTile* childRegisterCard(const ChildProfile& child, const QList<SchoolClass>& classes,
                            const QList<AppUser>& parents, ChildCardActions actions, QWidget* parent) {
    const bool withoutClass = childrenRegister::lacksClass(child);
    auto* card = new ListTile(child.childInfo.fullName(), {}, parent);
    card->setObjectName(u"childCard"_s);
    card->titleLabel()->setObjectName(u"childNameLabel"_s);
    card->setLeading(faceBadge(withoutClass));
    // Fills the subtitles before they are named below. Labels 0 and 1 exist because
    // showClassAndParent always passes at least the pill and parent lines.
    showClassAndParent(card, child, classes, parents);
    const QList<QLabel*> labels = card->subtitleLabels();
    labels.at(0)->setObjectName(u"classPillLabel"_s);
    labels.at(1)->setObjectName(u"parentLabel"_s);
    // A third label exists only when the child has allergies or notes, which are drawn in red.
    if (labels.size() > 2) {
        labels.at(2)->setObjectName(u"notesLabel"_s);
        Style::textColour(labels.at(2), AppTheme::color(Palette::red500));
    }

    // The menu's label carries the child's full name, so each card's button differs from the
    // others in the list.
    auto* menu =
        new MenuButton(u"Azioni per "_s + child.childInfo.fullName(), AppTheme::color(Palette::grey600));
    menu->setObjectName(u"childMenuButton"_s);
    // Without a class the assign entry is the orange "Assegna Classe ⚠️", passed an extra true
    // argument the other entries do not get. With a class it is the blue "Cambia Classe". Both run
    // actions.assign.
    if (withoutClass)
        menu->addEntry(u"Assegna Classe ⚠️"_s, MaterialIcons::class_, AppTheme::color(Palette::orange500),
                       actions.assign, true);
    else
        menu->addEntry(u"Cambia Classe"_s, MaterialIcons::class_, AppTheme::color(Palette::blue500),
                       actions.assign);
    menu->addEntry(u"Modifica Dati"_s, MaterialIcons::edit, AppTheme::color(Palette::blueGrey500),
                   actions.edit);
    menu->addEntry(u"Rimuovi Iscrizione"_s, MaterialIcons::delete_, AppTheme::color(Palette::red500),
                   actions.remove);
    card->setTrailing(menu);
    return card;
}

// Replaces every subtitle line of the card, so the pill styling has to be applied again after
// setSubtitles each time this runs.
void showClassAndParent(ListTile* card, const ChildProfile& child, const QList<SchoolClass>& classes,
                        const QList<AppUser>& parents) {
    const childrenRegister::ClassPill pill = childrenRegister::classPill(child, classes);
    QStringList lines{pill.text, childrenRegister::parentLine(child, parents)};
    const QString& notes = child.childInfo.allergiesAndNotes;
    // An empty notes string adds no line, leaving the card with two subtitles; otherwise the notes
    // follow a warning sign.
    if (!notes.isEmpty()) lines.append(u"⚠️ "_s + notes);
    card->setSubtitles(lines);
    lookAsPill(card->subtitleLabels().at(0), pill);
}
