/*
 * Builds the fees page's three stacked tabs and keeps their contents current. setLists sorts the
 * fees into the two lists, and setMonth and showMonth fill the overview from a source list
 * filtered by due month. setSearch passes one trimmed term to all three lists. Each fee is paired
 * with its child through m_children, a hash that setLists rebuilds, so the overview's cards find
 * their children only after a setLists. The overview's figures panel is remade whenever its month
 * list or the search changes, and it counts only the fees the search leaves.
 */
#include "screens/admin/fees/fee_board_view.h"

#include "services/rules/fee_board.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "widgets/box_layouts.h"
#include "widgets/list_tile.h"
#include "widgets/scrolling_column.h"
#include "widgets/searchable_list.h"
#include "widgets/step_switch_row.h"
#include "widgets/text_field.h"
#include "widgets/themed_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using feeBoard::Tab;

namespace {

// A tab's scrolling column, with room at the bottom so the last card is not hidden under "Nuova Retta".
QVBoxLayout* addTab(QStackedWidget* tabs, const QString& name, int spacing) {
    auto* content = new QWidget;
    content->setObjectName(name);
    auto* column = columnLayout(content, spacing, {20, 12, 20, 96});
    tabs->addWidget(scrollingColumn(content));
    return column;
}

// What the search looks in, one text per line: the description, the amount where the tab shows it, the
// child's names.
QString searchText(const FeeItem& item, Tab tab) {
    QStringList texts{item.fee.description};
    // The overview's search leaves the amount out, so typing an amount finds fees only in the two
    // lists.
    if (tab != Tab::monthly) texts.append(feeBoard::plainAmountText(item.fee.amount));
    // A fee without a listed child is matched by its description, and its amount where the tab
    // includes it.
    if (item.child) texts << item.child->childInfo.firstName << item.child->childInfo.lastName;
    return texts.join(u'\n');
}

SearchableList<FeeItem>* feeList(Tab tab, std::function<QWidget*(const FeeItem&)> makeRow,
                                 const QString& emptyLine) {
    // Each list keys its rows by fee id and shows the same centred note for an empty list and for
    // a search with no hits.
    return new SearchableList<FeeItem>(
        {.id = [](const FeeItem& item) { return item.fee.id; },
         .searchKey = [tab](const FeeItem& item) { return searchText(item, tab); },
         .makeRow = std::move(makeRow),
         // A fee card holds several lines and a button: fifteen make the first screen and the next.
         .look = {.batch = 15,
                  .empty =
                      [emptyLine] {
                          return centredNote(emptyLine, u"emptyFeesLabel"_s, TextStyle::bodyLarge);
                      },
                  .noResults =
                      [emptyLine] {
                          return centredNote(emptyLine, u"emptyFeesLabel"_s, TextStyle::bodyLarge);
                      }}});
}

} // namespace

FeeBoardView::FeeBoardView(FeeCardActions listActions, FeeCardActions monthActions,
                           std::function<void(int)> stepMonth, QWidget* parent)
    : SearchTabs(parent)
    , m_listActions(std::move(listActions))
    , m_monthActions(std::move(monthActions)) {
    // A fee of a child the school no longer lists takes no room in these two; the overview still shows it.
    const auto listTab = [this](Tab tab, const QString& name) {
        // Only the "Da Verificare" cards get the confirm button.
        const bool verifying = tab == Tab::toVerify;
        SearchableList<FeeItem>* list = feeList(
            tab,
            [this, verifying](const FeeItem& item) -> QWidget* {
                // Dereferencing item.child holds because setLists gives these two lists only fees
                // whose child was found.
                return feeCard(item.fee, *item.child, verifying, m_listActions);
            },
            u"Nessuna retta in questa categoria."_s);
        addTab(this, name, 0)->addWidget(list);
        return list;
    };
    m_toVerify = listTab(Tab::toVerify, u"toVerifyList"_s);
    m_toPay = listTab(Tab::toPay, u"toPayList"_s);

    QVBoxLayout* column = addTab(this, u"monthlyOverview"_s, 12);
    m_monthBar = monthSwitchRow(u"monthTitleLabel"_s, {.text = TextStyle::title}, nullptr);
    // The bar's step is only passed on; m_month changes when setMonth is called, not here.
    connect(m_monthBar, &StepSwitchRow::stepped, this, [stepMonth](int step) { stepMonth(step); });
    column->addWidget(m_monthBar);
    // An empty, marginless slot between the bar and the list, where showFigures puts each new
    // panel.
    m_figuresSlot = new QVBoxLayout;
    m_figuresSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_figuresSlot);
    m_monthList = feeList(
        Tab::monthly,
        [this](const FeeItem& item) -> QWidget* {
            return monthFeeCard(item.fee, item.child ? &*item.child : nullptr, m_monthActions);
        },
        u"Nessuna retta per questo mese."_s);
    column->addWidget(m_monthList);
    column->addStretch(1);
}

QList<FeeItem> FeeBoardView::itemsOf(const QList<SchoolFee>& fees) const {
    QList<FeeItem> items;
    items.reserve(fees.size());
    for (const SchoolFee& fee : fees) {
        // A fee whose childId is not in m_children gets no child, and the overview then names it
        // "Bambino sconosciuto".
        const auto child = m_children.constFind(fee.childId);
        items.append({fee, child != m_children.cend() ? std::optional(*child) : std::nullopt});
    }
    return items;
}

void FeeBoardView::setLists(const QList<SchoolFee>& fees, const QList<ChildProfile>& children) {
    // By id: looking each fee's child up in the list is quadratic in a school's year of fees.
    m_children.clear();
    for (const ChildProfile& child : children)
        m_children.insert(child.id, child);
    QList<FeeItem> toVerify, toPay;
    for (const FeeItem& item : itemsOf(fees)) {
        // A fee can go into both lists when isListedIn accepts it for each tab.
        if (!item.child) continue;
        if (feeBoard::isListedIn(item.fee, Tab::toVerify)) toVerify.append(item);
        if (feeBoard::isListedIn(item.fee, Tab::toPay)) toPay.append(item);
    }
    m_toVerify->setItems(toVerify);
    m_toPay->setItems(toPay);
}

void FeeBoardView::setMonth(const QDate& month, const QList<SchoolFee>& source) {
    m_month = month;
    m_monthSource = source;
    showMonth();
}

void FeeBoardView::setSearch(const QString& typed) {
    const QString term = typed.trimmed();
    // An unchanged term returns early: "rossi " after "rossi" trims to the same text, so nothing
    // is filtered again and the panel is not rebuilt.
    if (term == m_term) return;
    m_term = term;
    for (SearchableListBase* list :
         std::initializer_list<SearchableListBase*>{m_toVerify, m_toPay, m_monthList})
        list->setSearchText(term);
    showFigures();
}

void FeeBoardView::showMonth() {
    m_monthBar->setText(feeBoard::monthTitle(m_month));
    QList<SchoolFee> monthFees;
    for (const SchoolFee& fee : std::as_const(m_monthSource))
        if (feeBoard::isDueIn(fee, m_month)) monthFees.append(fee);
    // itemsOf reads m_children, so the month cards use the children from the last setLists.
    m_monthList->setItems(itemsOf(monthFees));
    showFigures();
}

void FeeBoardView::showFigures() {
    QList<SchoolFee> shown;
    // items() is the month's whole list, and matches applies the same term the list uses, so the
    // figures follow what the search leaves on screen.
    for (const FeeItem& item : m_monthList->items())
        if (feeBoard::matches(item.fee, item.child ? &*item.child : nullptr, m_term, Tab::monthly))
            shown.append(item.fee);
    // The old panel is deleted before a new one goes into the slot; the first time m_figures is
    // null and the delete does nothing.
    delete m_figures;
    m_figures = monthFiguresPanel(feeBoard::figuresOf(shown));
    m_figuresSlot->addWidget(m_figures);
    m_figures->show();
}
