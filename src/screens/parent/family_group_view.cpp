/*
 * Builds one family's block as a single column and turns each press into a call on the
 * FamilyGroupActions it was given, doing no work of its own. The constructor stacks the children's
 * cards first. Next come the parents, with an optional second-parent button. Then come the
 * delegates, each with a remove button, and the column ends with the add-delegate button and a
 * divider. childCard builds each child row, and guardianTile builds the rows for both parents and
 * delegates, which differ only in relation line, accent colour and icon. The family and actions
 * are kept as members because the button lambdas use them long after construction.
 */
#include "screens/parent/family_group_view.h"

#include "services/rules/family_register.h"
#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "theme/material_icons.h"
#include "theme/surface_style.h"
#include "widgets/box_layouts.h"
#include "widgets/child_avatar.h"
#include "widgets/icon_button.h"
#include "widgets/list_tile.h"
#include "widgets/section_header.h"
#include "widgets/status_chip.h"
#include "widgets/themed_label.h"
#include "widgets/universal_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A section title with a small material icon at its trailing end; the object name lets each header
// be found by name.
SectionHeader* heading(const QString& title, char32_t icon, const QString& name) {
    auto* header = new SectionHeader(title);
    header->setObjectName(name);
    auto* mark = new UniversalIcon(IconData::material(icon), AppTheme::color(AppTheme::textDark), 18);
    header->addTrailing(mark);
    return header;
}

// Every outlined add button here carries the person-add icon at 20 px in the given colour, with a
// 44 px minimum height so it stays easy to press.
QPushButton* outlinedButton(const QString& text, const QColor& colour, const QString& name) {
    auto* button = new QPushButton(text);
    button->setObjectName(name);
    button->setIcon(UniversalIcon::toIcon(MaterialIcons::person_add, colour, 20));
    button->setIconSize(QSize(20, 20));
    button->setMinimumHeight(44);
    Style::button(button, ButtonVariant::outlined, {.colour = colour});
    return button;
}

} // namespace

// Maps the rule layer's delegate icon kinds to glyphs, e.g. friends shows the groups glyph; pin,
// like any value the switch does not list, falls through to person_pin_circle below.
char32_t FamilyGroupView::delegateGlyph(familyManagement::DelegateIcon icon) {
    using I = familyManagement::DelegateIcon;
    switch (icon) {
    case I::elderly:
        return MaterialIcons::elderly;
    case I::face:
        return MaterialIcons::face;
    case I::friends:
        return MaterialIcons::groups;
    case I::childCare:
        return MaterialIcons::child_care;
    case I::pin:
        break;
    }
    return MaterialIcons::person_pin_circle;
}

FamilyGroupView::FamilyGroupView(const familyManagement::FamilyGroup& family, FamilyGroupActions actions,
                                 QWidget* parent)
    : QWidget(parent)
    , m_family(family)
    , m_actions(std::move(actions)) {
    setObjectName(u"familyGroup"_s);
    auto* column = columnLayout(this, 8, {0, 0, 0, 8});

    // Children come first, one card each, in the order the family holds them.
    for (const ChildProfile& child : m_family.children)
        column->addWidget(childCard(child));

    const QColor blue = AppTheme::color(Palette::blue500);
    const QColor purple = AppTheme::color(Palette::purple500);
    column->addWidget(heading(u"👨👩👧 Genitori"_s, MaterialIcons::family_restroom, u"parentsHeader"_s));
    for (const AppUser& parent : m_family.parents) {
        // The bundled icon font has no woman's face: the natural-face glyph stands in for it.
        const char32_t face =
            parent.gender == u"F"_s ? MaterialIcons::face_retouching_natural : MaterialIcons::face;
        // Parents use the blue accent and their relation line from
        // familyManagement::parentRelation, so they read apart from the purple delegates.
        ListTile* tile = guardianTile(parent, familyManagement::parentRelation(parent), blue, face);
        tile->setObjectName(u"parentTile"_s);
        column->addWidget(tile);
    }
    // The second-parent button appears only when familyManagement::canAddSecondParent allows it
    // for this family.
    if (familyManagement::canAddSecondParent(m_family)) {
        QPushButton* add = outlinedButton(u"Aggiungi 2° Genitore"_s, blue, u"addSecondParentButton"_s);
        connect(add, &QPushButton::clicked, this, [this] { m_actions.addSecondParent(); });
        column->addWidget(add);
    }

    column->addWidget(heading(u"🤝 Delegati al ritiro"_s, MaterialIcons::people, u"delegatesHeader"_s));
    // An empty delegate list shows a grey note instead; the add-delegate button below still
    // appears.
    if (m_family.delegates.isEmpty()) {
        auto* none = themedLabel(u"Nessun delegato aggiunto"_s, AppTheme::font(TextStyle::body),
                                 AppTheme::textGrey, this);
        none->setObjectName(u"noDelegatesLabel"_s);
        column->addWidget(none);
    }
    // Each delegate's glyph comes from its relation in two steps: delegateIcon turns the relation
    // into an icon kind, and delegateGlyph turns that into a glyph.
    for (const AppUser& delegate : m_family.delegates) {
        const char32_t icon = delegateGlyph(familyManagement::delegateIcon(delegate.relation));
        ListTile* tile = guardianTile(delegate, familyManagement::delegateRelation(delegate), purple, icon);
        tile->setObjectName(u"delegateTile"_s);
        QToolButton* remove = iconButton(MaterialIcons::remove_circle, u"Rimuovi delegato"_s,
                                         AppTheme::color(Palette::red500), 24, tile);
        remove->setObjectName(u"removeDelegateButton"_s);
        // The delegate is captured by value, so the removal reports the account as it was when
        // this view was built, even if the family changes later.
        connect(remove, &QToolButton::clicked, this,
                [this, delegate] { m_actions.removeDelegate(delegate); });
        tile->setTrailing(remove);
        column->addWidget(tile);
    }
    // Unlike the second-parent button, the add-delegate button is shown for every family.
    QPushButton* addDelegate = outlinedButton(u"Aggiungi Delegato"_s, purple, u"addDelegateButton"_s);
    connect(addDelegate, &QPushButton::clicked, this, [this] { m_actions.addDelegate(); });
    column->addWidget(addDelegate);
    column->addSpacing(8);
    column->addWidget(Style::dividerLine(this));
}

ListTile* FamilyGroupView::childCard(const ChildProfile& child) {
    const ChildInfo& info = child.childInfo;
    auto* card = new ListTile(info.fullName(), {familyRegister::birthLine(info)});
    card->setObjectName(u"familyChildCard"_s);
    card->setFillColor(AppTheme::color(Palette::blue600));
    card->titleLabel()->setObjectName(u"childNameLabel"_s);
    card->titleLabel()->setFont(AppTheme::font(TextStyle::title, QFont::Bold));
    Style::textColour(card->titleLabel(), Qt::white);
    for (QLabel* line : card->subtitleLabels()) {
        line->setObjectName(u"birthLineLabel"_s);
        Style::textColour(line, Qt::white);
    }
    // Only gender "F" tints the avatar pink; any other value, an empty one included, gives light
    // blue.
    const QColor tint = AppTheme::color(info.gender == u"F"_s ? Palette::pink500 : Palette::lightBlue700);
    card->setLeading(new ChildAvatar(info, tint, 52));
    QToolButton* edit = iconButton(MaterialIcons::edit, u"Modifica "_s + info.firstName, Qt::white, 22, card);
    edit->setObjectName(u"editChildButton"_s);
    // The child is captured by value, so editChild receives the profile this card was built from.
    connect(edit, &QToolButton::clicked, this, [this, child] { m_actions.editChild(child); });
    card->setTrailing(edit);
    return card;
}

ListTile* FamilyGroupView::guardianTile(const AppUser& account, const QString& line, const QColor& colour,
                                        char32_t icon) {
    auto* tile = new ListTile(account.fullName(), {line, account.email});
    tile->titleLabel()->setObjectName(u"guardianNameLabel"_s);
    tile->setLeadingIcon(icon, colour);
    // The two subtitle strings handed to the tile are read back in the same order: first the
    // relation line, then the e-mail.
    const QList<QLabel*> lines = tile->subtitleLabels();
    lines.at(0)->setObjectName(u"guardianRelationLabel"_s);
    Style::textColour(lines.at(0), colour);
    lines.at(1)->setObjectName(u"guardianEmailLabel"_s);
    lines.at(1)->setFont(AppTheme::font(TextStyle::caption));
    // An account not approved yet gets the pending chip beside its name; approved accounts show
    // none.
    if (!account.isApproved) {
        auto* pending = new StatusChip(u"⏳ In attesa"_s, AppTheme::color(Palette::orange500));
        pending->setObjectName(u"pendingChip"_s);
        tile->addTitleMark(pending);
    }
    return tile;
}
