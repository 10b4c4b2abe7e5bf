#pragma once

// The three tab contents of the fees page, made once and kept: "Da Verificare" and "Da Pagare" as lists
// whose rows are made as they scroll into view, and the month's overview (its bar, its figures and its
// fees). New lists, another month and the search change the rows in place.

#include "models/child_profile.h"
#include "models/school_fee.h"
#include "screens/admin/fees/fee_cards.h"
#include "widgets/searchable_list_fwd.h"
#include "widgets/tabbed_search.h"

#include <QDate>
#include <QHash>
#include <optional>

class QVBoxLayout;
class StepSwitchRow;

// A fee with its child as the school lists it (none: a child the school no longer lists).
struct FeeItem {
    SchoolFee fee;
    std::optional<ChildProfile> child;
    bool operator==(const FeeItem&) const = default;
};

class FeeBoardView : public SearchTabs {
    Q_OBJECT

public:
    // `listActions` act on the two lists' cards, `monthActions` on the overview's; `stepMonth` moves the
    // overview by a month (-1 or +1).
    FeeBoardView(FeeCardActions listActions, FeeCardActions monthActions, std::function<void(int)> stepMonth,
                 QWidget* parent = nullptr);

    // The live lists; setMonth follows, with the live list as its source or not.
    void setLists(const QList<SchoolFee>& fees, const QList<ChildProfile>& children);
    // The overview's month and the fees it is read from (the live list or the month read for itself).
    void setMonth(const QDate& month, const QList<SchoolFee>& source);
    // The query as typed: trimmed.
    void setSearch(const QString& typed) override;

private:
    QList<FeeItem> itemsOf(const QList<SchoolFee>& fees) const;
    void showMonth();
    void showFigures();

    FeeCardActions m_listActions;
    FeeCardActions m_monthActions;
    QHash<QString, ChildProfile> m_children;
    QDate m_month;
    QList<SchoolFee> m_monthSource;
    QString m_term;
    SearchableList<FeeItem>* m_toVerify = nullptr;
    SearchableList<FeeItem>* m_toPay = nullptr;
    SearchableList<FeeItem>* m_monthList = nullptr;
    StepSwitchRow* m_monthBar = nullptr;
    QVBoxLayout* m_figuresSlot = nullptr;
    QWidget* m_figures = nullptr;
};
