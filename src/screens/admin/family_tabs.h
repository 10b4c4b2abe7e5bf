#pragma once

// The three tab contents of the families page: the family cards, the accounts linked to no child and the
// likely duplicates. Made once and kept: new lists, new classes and the search change the rows in place,
// so an opened card stays open and the scroll position stays where it was. Rows are made as they come
// into view; a card's content when it is opened.

#include "models/app_user.h"
#include "models/child_profile.h"
#include "models/school_class.h"
#include "screens/admin/family_card.h"
#include "services/rules/family_register.h"
#include "widgets/searchable_list_fwd.h"
#include "widgets/tabbed_search.h"

namespace familyTabs {

// A row's item with the classes that dress its children, so that new classes redo the rows they change.
struct FamilyItem {
    familyRegister::Family family;
    QList<SchoolClass> classes;
    bool operator==(const FamilyItem&) const = default;
};
struct ChildItem {
    ChildProfile child;
    QList<SchoolClass> classes;
    bool operator==(const ChildItem&) const = default;
};

} // namespace familyTabs

class FamilyTabs : public SearchTabs {
    Q_OBJECT

public:
    enum Tab { families, unlinked, duplicates };

    explicit FamilyTabs(FamilyCardActions actions, QWidget* parent = nullptr);

    void setLists(const QList<AppUser>& accounts, const QList<ChildProfile>& children);
    void setClasses(const QList<SchoolClass>& classes);
    // The query as typed: trimmed and compared without case.
    void setSearch(const QString& typed) override;

    SearchableList<familyTabs::FamilyItem>* familyList() const { return m_families; }

private:
    void refresh();
    void showDuplicatesState();

    FamilyCardActions m_actions;
    QList<AppUser> m_accounts;
    QList<ChildProfile> m_children;
    QList<SchoolClass> m_classes;
    SearchableList<familyTabs::FamilyItem>* m_families = nullptr;
    SearchableList<AppUser>* m_unlinked = nullptr;
    SearchableList<familyTabs::ChildItem>* m_twins = nullptr;
    SearchableList<AppUser>* m_namesakes = nullptr;
    QWidget* m_twinsHeading = nullptr;
    QWidget* m_namesakesHeading = nullptr;
    QWidget* m_noDuplicates = nullptr;
};
