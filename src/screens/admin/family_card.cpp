/*
 * Builds the widgets for one family on the admin families page: account tiles for parents and
 * delegates, child tiles, and the collapsible card that groups them. familyCard makes a card with
 * an empty title and passes it to showFamily, which sets the title, count badges and subtitle and
 * registers a body maker. familyBody calls childTile and accountTile only when that maker runs.
 * Each menu entry holds its own copy of the account, child or family, together with the matching
 * callback from the action structs, so a pressed entry reports the item its tile was built from.
 * showFamily may run again on the same card, and showCounts finds the existing badges by their
 * object names.
 */
#include "screens/admin/family_card.h"

#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "theme/material_icons.h"
#include "theme/surface_style.h"
#include "widgets/box_layouts.h"
#include "widgets/child_avatar.h"
#include "widgets/expansion_card.h"
#include "widgets/list_tile.h"
#include "widgets/menu_button.h"
#include "widgets/themed_label.h"
#include "widgets/tinted_icon_circle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Maps the account's icon kind to a Material glyph. Several kinds share a glyph: mother and female
// share one, and father, male and uncle share another. `other` breaks out of the switch to the
// generic person glyph, and so does any value outside the listed cases.
char32_t glyph(familyRegister::AccountIcon icon) {
    using I = familyRegister::AccountIcon;
    switch (icon) {
    case I::mother:
    case I::female:
        return MaterialIcons::face_retouching_natural;
    case I::father:
    case I::male:
        return MaterialIcons::face;
    case I::grandparent:
        return MaterialIcons::elderly;
    case I::uncle:
        return MaterialIcons::face;
    case I::friendOf:
        return MaterialIcons::people_alt;
    case I::babysitter:
        return MaterialIcons::child_care;
    case I::delegate:
        return MaterialIcons::person_pin_circle;
    case I::other:
        break;
    }
    return MaterialIcons::person;
}

// A small pill: bold caption text in `colour` over the same colour at 12% opacity. The Maximum
// horizontal policy keeps it as wide as its text instead of stretched across the row.
QLabel* badge(const QString& text, QRgb colour, QWidget* parent = nullptr) {
    auto* label = themedLabel(text, AppTheme::font(TextStyle::caption, QFont::Bold), colour, parent);
    QColor fill(colour);
    fill.setAlphaF(0.12f);
    Style::surface(label, {.background = fill, .radius = 8, .text = colour, .padding = {8, 2, 8, 2}});
    label->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    return label;
}

QLabel* sectionHeader(const QString& title, QRgb colour) {
    auto* label = themedLabel(title, AppTheme::font(TextStyle::footnote, QFont::Bold), colour);
    label->setObjectName(u"familySectionLabel"_s);
    return label;
}

} // namespace

ListTile* accountTile(const AppUser& account, bool head, bool unlinked, const AccountActions& actions) {
    // Lines keep a fixed order: the creation date only when known, the email always, then phone,
    // role, fiscal code, document and address.
    QStringList lines;
    if (account.createdAt) lines.append(u"Creato il: "_s + familyRegister::createdText(*account.createdAt));
    lines.append(u"Email: "_s + account.email);
    // Skips both an absent value and an empty one. Example: an account with only an email and a
    // phone stored as "" gets the single line "Email: ...".
    const auto add = [&lines](const QString& lead, const std::optional<QString>& value) {
        if (value && !value->isEmpty()) lines.append(lead + *value);
    };
    add(u"Tel: "_s, account.phoneNumber);
    add(u"Ruolo: "_s, account.relation);
    add(u"C.F.: "_s, account.fiscalCode);
    add(u"Doc: "_s, account.documentId);
    add(u"Indirizzo: "_s, account.address);

    auto* tile = new ListTile(account.fullName(), lines);
    tile->setObjectName(u"accountTile"_s);
    tile->titleLabel()->setObjectName(u"accountNameLabel"_s);
    // Delegates get a purple avatar and every other role a blue one; the glyph comes from the
    // account's icon kind.
    const bool delegate = account.role == UserRole::delegate;
    TintedIconCircle* avatar =
        tile->setLeadingIcon(glyph(familyRegister::accountIcon(account)),
                             AppTheme::color(delegate ? Palette::purple500 : Palette::blue500));
    // An unapproved account is marked three ways: a clock on the avatar corner, the "In attesa"
    // badge, and "Approva Accesso" as the first menu entry.
    if (!account.isApproved)
        avatar->setCornerMark(MaterialIcons::access_time, AppTheme::color(Palette::orange500));
    // Head takes priority over unlinked, so a head passed with `unlinked` true still gets the
    // amber border. Grey is used only when neither flag is set.
    Style::surface(tile, {.background = Qt::white,
                          .radius = 14,
                          .border = head       ? QColor(Palette::amber500)
                                    : unlinked ? QColor(Palette::orange400)
                                               : QColor(Palette::grey300)});
    if (head) {
        QLabel* mark = badge(u"★ Capogruppo"_s, Palette::amber800);
        mark->setObjectName(u"headBadge"_s);
        tile->addTitleMark(mark);
    }
    if (!account.isApproved) {
        QLabel* mark = badge(u"In attesa"_s, Palette::orange500);
        mark->setObjectName(u"pendingBadge"_s);
        tile->addTitleMark(mark);
    }

    // Each entry captures its callback and a copy of the account when the tile is made, so it
    // reports the account as it was then, not as a later list has it.
    auto* menu = new MenuButton(u"Azioni per "_s + account.fullName(), AppTheme::color(Palette::grey600));
    menu->setObjectName(u"accountMenuButton"_s);
    if (!account.isApproved)
        menu->addEntry(u"Approva Accesso"_s, MaterialIcons::check_circle, AppTheme::color(Palette::green600),
                       [run = actions.approve, account] { run(account); });
    menu->addEntry(u"Modifica Dati"_s, MaterialIcons::edit, AppTheme::color(Palette::blueGrey500),
                   [run = actions.edit, account] { run(account); });
    menu->addEntry(u"Resetta Password"_s, MaterialIcons::lock_reset, AppTheme::color(Palette::blueGrey500),
                   [run = actions.resetPassword, account] { run(account); });
    menu->addEntry(u"Associa a Famiglia"_s, MaterialIcons::family_restroom, AppTheme::color(Palette::blue500),
                   [run = actions.assign, account] { run(account); });
    menu->addEntry(u"Elimina Account"_s, MaterialIcons::delete_, AppTheme::color(Palette::red500),
                   [run = actions.remove, account] { run(account); });
    tile->setTrailing(menu);
    return tile;
}

ListTile* childTile(const ChildProfile& child, const QList<SchoolClass>& classes,
                    const ChildActions& actions) {
    const ChildInfo& info = child.childInfo;
    // The birth line and the creation date are always the first two lines.
    QStringList lines{familyRegister::birthLine(info),
                      u"Creato il: "_s + familyRegister::createdText(child.registrationDate)};
    // The class line needs both a class id on the child and a non-empty class list. Example: with
    // the id set but the classes not yet loaded, the tile has only two lines. An id that matches
    // no class shows "Sconosciuta".
    if (child.assignedClassId && !classes.isEmpty()) {
        QString name = u"Sconosciuta"_s;
        for (const SchoolClass& schoolClass : classes)
            if (schoolClass.id == *child.assignedClassId) {
                name = schoolClass.name;
                break;
            }
        lines.append(u"Classe: "_s + name);
    }
    auto* tile = new ListTile(info.fullName(), lines);
    tile->setObjectName(u"familyChildTile"_s);
    tile->titleLabel()->setObjectName(u"childNameLabel"_s);
    // Any gender other than "M", including an empty one, gets the pink colour.
    const QColor colour = AppTheme::color(info.gender == u"M"_s ? Palette::blue500 : Palette::pink500);
    tile->setLeading(new ChildAvatar(info, colour, 44));
    // A third subtitle label exists only when the class line was added; that line alone is
    // coloured teal.
    if (lines.size() > 2) Style::textColour(tile->subtitleLabels().at(2), AppTheme::color(Palette::teal700));

    auto* menu = new MenuButton(u"Azioni per "_s + info.fullName(), AppTheme::color(Palette::grey600));
    menu->setObjectName(u"childMenuButton"_s);
    menu->addEntry(u"Ottieni più informazioni"_s, MaterialIcons::info, AppTheme::color(Palette::blue500),
                   [run = actions.info, child] { run(child); });
    menu->addEntry(u"Modifica"_s, MaterialIcons::edit, AppTheme::color(Palette::blueGrey500),
                   [run = actions.edit, child] { run(child); });
    menu->addEntry(u"Elimina"_s, MaterialIcons::delete_, AppTheme::color(Palette::red500),
                   [run = actions.remove, child] { run(child); });
    tile->setTrailing(menu);
    return tile;
}

namespace {

// The card's content, made when it is first opened.
QWidget* familyBody(const familyRegister::Family& family, const QList<SchoolClass>& classes,
                    const FamilyCardActions& actions) {
    // Sections appear in the order children, parents, delegates, each with its header only when it
    // has members. A parent is marked as head when its id equals `headId`, a delegate never is,
    // and no tile here is marked unlinked.
    auto* body = new QWidget;
    auto* column = columnLayout(body, 8, {12, 4, 12, 12});
    if (!family.children.isEmpty()) {
        column->addWidget(sectionHeader(u"Bambini"_s, Palette::pink500));
        for (const ChildProfile& child : family.children)
            column->addWidget(childTile(child, classes, actions.child));
    }
    if (!family.parents.isEmpty()) {
        column->addWidget(sectionHeader(u"Genitori"_s, Palette::blue500));
        for (const AppUser& parent : family.parents)
            column->addWidget(accountTile(parent, family.headId == parent.id, false, actions.account));
    }
    if (!family.delegates.isEmpty()) {
        column->addWidget(sectionHeader(u"Delegati"_s, Palette::purple500));
        for (const AppUser& delegate : family.delegates)
            column->addWidget(accountTile(delegate, false, false, actions.account));
    }
    // The note stands in only when all three sections are empty; the delete button below is added
    // in every case.
    if (family.children.isEmpty() && family.parents.isEmpty() && family.delegates.isEmpty())
        column->addWidget(themedLabel(u"Nessuna informazione associata."_s, AppTheme::font(TextStyle::body),
                                      AppTheme::textGrey));

    auto* remove = new QPushButton(u"Elimina Nucleo Familiare"_s);
    remove->setObjectName(u"deleteFamilyButton"_s);
    Style::button(remove, ButtonVariant::outlined, {.colour = AppTheme::color(Palette::red500)});
    // The lambda holds its own copy of the family. Because the button is the connection's context
    // object, the connection ends when the button is destroyed.
    QObject::connect(remove, &QPushButton::clicked, remove,
                     [run = actions.removeFamily, family] { run(family); });
    column->addWidget(remove);
    return body;
}

QString parentsCount(const familyRegister::Family& family) {
    return QString::number(family.parents.size()) + u" Genitori"_s;
}

QString delegatesCount(const familyRegister::Family& family) {
    return QString::number(family.delegates.size()) + u" Delegati"_s;
}

QWidget* countBadges(const familyRegister::Family& family) {
    auto* badges = new QWidget;
    auto* row = rowLayout(badges, 8, {0, 4, 0, 0});
    // These object names are what showCounts searches for on a card shown again.
    QLabel* parents = badge(parentsCount(family), Palette::blue500);
    parents->setObjectName(u"parentsCountBadge"_s);
    QLabel* delegates = badge(delegatesCount(family), Palette::purple500);
    delegates->setObjectName(u"delegatesCountBadge"_s);
    row->addWidget(parents);
    row->addWidget(delegates);
    row->addStretch(1);
    return badges;
}

// A card shown again (new lists, the classes coming after the families) keeps its badges and changes
// their counts: making them again is most of what redoing a screenful of cards costs.
void showCounts(ExpansionCard* card, const familyRegister::Family& family) {
    auto* parents = card->findChild<QLabel*>(u"parentsCountBadge"_s);
    auto* delegates = card->findChild<QLabel*>(u"delegatesCountBadge"_s);
    // Missing badges (on a fresh card) mean a new badge row is built; otherwise only the two texts
    // change. Example: a family going from 1 to 2 parents keeps its label, which now reads "2
    // Genitori".
    if (!parents || !delegates) {
        card->setBelowSubtitle(countBadges(family));
        return;
    }
    parents->setText(parentsCount(family));
    delegates->setText(delegatesCount(family));
}

} // namespace

void showFamily(ExpansionCard* card, const familyRegister::Family& family, const QList<SchoolClass>& classes,
                const FamilyCardActions& actions) {
    card->setTitle(familyRegister::familyTitle(family));
    showCounts(card, family);
    // After the counts: the subtitle and the badges make the header's spoken description.
    card->setSubtitle(familyRegister::childrenLine(family));
    // The maker captures family, classes and actions by value, so content made later, when the
    // card is opened, uses this call's data.
    card->setBodyMaker([family, classes, actions] { return familyBody(family, classes, actions); });
}

ExpansionCard* familyCard(const familyRegister::Family& family, const QList<SchoolClass>& classes,
                          const FamilyCardActions& actions, bool expanded) {
    // The title is left empty here because showFamily sets it a few lines below.
    auto* card = new ExpansionCard(QString());
    card->setObjectName(u"familyCard"_s);
    card->setLeading(
        new TintedIconCircle(MaterialIcons::family_restroom, AppTheme::color(Palette::blue500), 40));
    card->setExpanded(expanded);
    showFamily(card, family, classes, actions);
    return card;
}
