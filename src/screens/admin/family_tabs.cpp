/*
 * Builds the three tabs of the families page on SearchTabs, each a scrolling column of searchable
 * lists: family cards, unlinked accounts, and a duplicates tab with a children list and an
 * accounts list under red headings. setLists and setClasses store their input and call refresh,
 * which derives families, unlinked accounts and duplicates through familyRegister and passes them
 * to the lists with setItems. setSearch only forwards a normalised term to all four lists. The
 * duplicates tab shows or hides its parts by each list's result count, checked again whenever
 * either count changes.
 */
#include "screens/admin/family_tabs.h"

#include "theme/app_theme.h"
#include "theme/surface_style.h"
#include "widgets/box_layouts.h"
#include "widgets/expansion_card.h"
#include "widgets/list_tile.h"
#include "widgets/scrolling_column.h"
#include "widgets/searchable_list.h"
#include "widgets/text_field.h"
#include "widgets/themed_label.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using familyTabs::ChildItem;
using familyTabs::FamilyItem;

namespace {

QLabel* emptyText(const QString& text) {
    return centredNote(text, u"emptyTabLabel"_s, TextStyle::bodyLarge);
}

QLabel* redHeading(const QString& text) {
    auto* label = themedLabel(text, AppTheme::font(TextStyle::bodyLarge, QFont::Bold), Palette::red500);
    label->setObjectName(u"duplicatesHeading"_s);
    return label;
}

// The duplicates tab's red frame on a light red ground.
QWidget* inRedFrame(QWidget* tile) {
    QColor ground = AppTheme::color(Palette::red500);
    ground.setAlphaF(0.08f);
    Style::surface(tile, {.background = ground, .radius = 14, .border = Palette::red500});
    return tile;
}

// A tab's scrolling column; the lists added to it make their rows as they scroll into view.
QVBoxLayout* addTab(QStackedWidget* tabs) {
    auto* content = new QWidget;
    auto* column = columnLayout(content, 12, {20, 12, 20, 96});
    tabs->addWidget(scrollingColumn(content));
    return column;
}

// Every name of the list item, one per line: the search looks for the query inside one name at a time.
QString names(const QString& first, const QString& last) {
    return first + u'\n' + last;
}

// Children come first, then parents and delegates, each contributing a first and last name.
// Example: one child "Anna Rossi" and one parent "Marco Rossi" give "Anna\nRossi\nMarco\nRossi".
QString familyNames(const familyRegister::Family& family) {
    QStringList all;
    for (const ChildProfile& child : family.children)
        all.append(names(child.childInfo.firstName, child.childInfo.lastName));
    for (const QList<AppUser>* members : {&family.parents, &family.delegates})
        for (const AppUser& account : *members)
            all.append(names(account.firstName, account.lastName));
    return all.join(u'\n');
}

// With an empty `emptyLine`, the empty and no-results rows stay unset. The duplicate lists rely on
// this because their tab has its own "Nessun duplicato rilevato." note.
SearchableListLook look(const QString& emptyLine) {
    // A closed family card is about an eighth of a window: the first screen and the next.
    SearchableListLook look{.spacing = 12, .batch = 15};
    if (!emptyLine.isEmpty()) {
        look.empty = [emptyLine] { return emptyText(emptyLine); };
        look.noResults = look.empty;
    }
    return look;
}

} // namespace

FamilyTabs::FamilyTabs(FamilyCardActions actions, QWidget* parent)
    : SearchTabs(parent)
    , m_actions(std::move(actions)) {
    // The unlinked accounts, or the duplicate ones in red frames.
    const auto accountRows = [this](bool duplicates) {
        // Accounts are keyed by id and searched by first and last name. Every row is built as
        // unlinked (orange border); the duplicates list also wraps it in the red frame and gets no
        // empty text.
        return new SearchableList<AppUser>(
            {.id = [](const AppUser& a) { return a.id; },
             .searchKey = [](const AppUser& a) { return names(a.firstName, a.lastName); },
             .makeRow = [this, duplicates](const AppUser& a) -> QWidget* {
                 ListTile* tile = accountTile(a, false, true, m_actions.account);
                 return duplicates ? inRedFrame(tile) : tile;
             },
             .look = look(duplicates ? QString() : u"Nessun utente non associato trovato."_s)});
    };

    // Families are keyed by their parentId. updateRow refills an existing row through showFamily;
    // the static_cast holds because every row of this list comes from makeRow, which returns an
    // ExpansionCard.
    m_families = new SearchableList<FamilyItem>(
        {.id = [](const FamilyItem& item) { return item.family.parentId; },
         .searchKey = [](const FamilyItem& item) { return familyNames(item.family); },
         .makeRow = [this](const FamilyItem& item) -> QWidget* {
             return familyCard(item.family, item.classes, m_actions);
         },
         .updateRow =
             [this](QWidget* row, const FamilyItem& item) {
                 showFamily(static_cast<ExpansionCard*>(row), item.family, item.classes, m_actions);
                 return true;
             },
         .look = look(u"Nessun nucleo familiare trovato."_s)});
    // Tabs are added in the order of the Tab enum: families, unlinked, duplicates.
    addTab(this)->addWidget(m_families);

    m_unlinked = accountRows(false);
    addTab(this)->addWidget(m_unlinked);

    QVBoxLayout* column = addTab(this);
    m_twinsHeading = redHeading(u"Bambini Duplicati"_s);
    column->addWidget(m_twinsHeading);
    // Duplicate children are keyed by child id and always drawn inside the red frame. With no
    // updateRow, a changed item gets its row only from makeRow.
    m_twins = new SearchableList<ChildItem>(
        {.id = [](const ChildItem& item) { return item.child.id; },
         .searchKey =
             [](const ChildItem& item) {
                 return names(item.child.childInfo.firstName, item.child.childInfo.lastName);
             },
         .makeRow = [this](const ChildItem& item) -> QWidget* {
             return inRedFrame(childTile(item.child, item.classes, m_actions.child));
         },
         .look = look(QString())});
    column->addWidget(m_twins);
    column->addSpacing(16);
    m_namesakesHeading = redHeading(u"Genitori/Delegati Duplicati"_s);
    column->addWidget(m_namesakesHeading);
    m_namesakes = accountRows(true);
    column->addWidget(m_namesakes);
    m_noDuplicates = emptyText(u"Nessun duplicato rilevato."_s);
    column->addWidget(m_noDuplicates);
    column->addStretch(1);
    // Following the counts lets a search that empties one duplicates list hide its heading too,
    // not only its rows.
    for (SearchableListBase* list : std::initializer_list<SearchableListBase*>{m_twins, m_namesakes})
        connect(list, &SearchableListBase::resultCountChanged, this, &FamilyTabs::showDuplicatesState);
    // At construction both lists are empty, so only the "Nessun duplicato rilevato." note is
    // visible.
    showDuplicatesState();
}

void FamilyTabs::setLists(const QList<AppUser>& accounts, const QList<ChildProfile>& children) {
    // Unlike setClasses, this always redoes the derived lists, even when the new lists equal the
    // stored ones.
    m_accounts = accounts;
    m_children = children;
    refresh();
}

void FamilyTabs::setClasses(const QList<SchoolClass>& classes) {
    // Items carry the classes and compare them, so a real change makes every family item and
    // duplicate-child item differ from the one before.
    if (classes == m_classes) return;
    m_classes = classes;
    refresh();
}

void FamilyTabs::setSearch(const QString& typed) {
    const QString term = familyRegister::searchTerm(typed);
    // The same term reaches all four lists, including those in tabs not on screen, so switching
    // tab keeps the filter.
    for (SearchableListBase* list :
         std::initializer_list<SearchableListBase*>{m_families, m_unlinked, m_twins, m_namesakes})
        list->setSearchText(term);
}

void FamilyTabs::refresh() {
    // Derived once per change of the lists; the search only shows and hides the rows made from them.
    QList<FamilyItem> families;
    // Each family is moved into its item together with the current classes.
    for (familyRegister::Family& family : familyRegister::familiesOf(m_children, m_accounts))
        families.append({std::move(family), m_classes});
    m_families->setItems(families);
    m_unlinked->setItems(familyRegister::unlinkedAccounts(m_accounts, m_children));
    QList<ChildItem> twins;
    for (const ChildProfile& child : familyRegister::duplicateChildren(m_children))
        twins.append({child, m_classes});
    m_twins->setItems(twins);
    m_namesakes->setItems(familyRegister::duplicateAccounts(m_accounts));
    // Called directly as well as through the count signals, so the tab matches the new lists even
    // if neither signal fires.
    showDuplicatesState();
}

void FamilyTabs::showDuplicatesState() {
    // Example: no duplicate children and two duplicate accounts hide the children heading and
    // list, show the accounts ones, and hide the note.
    const bool twins = m_twins->resultCount() > 0;
    const bool namesakes = m_namesakes->resultCount() > 0;
    m_twinsHeading->setVisible(twins);
    m_twins->setVisible(twins);
    m_namesakesHeading->setVisible(namesakes);
    m_namesakes->setVisible(namesakes);
    m_noDuplicates->setVisible(!twins && !namesakes);
}
