#pragma once

// One family on the family page, top to bottom: a card per child (photo or face, name, birth line, the
// pencil), the parents with "Aggiungi 2° Genitore" while there are fewer than two, the pick-up delegates
// each with its remove button, "Aggiungi Delegato", and a rule under it all. Accounts not approved yet
// carry "⏳ In attesa". The view only reports what was pressed.

#include "services/rules/family_management.h"

#include <QWidget>
#include <functional>

class ListTile;

struct FamilyGroupActions {
    std::function<void(const ChildProfile&)> editChild;
    std::function<void()> addSecondParent;
    std::function<void()> addDelegate;
    std::function<void(const AppUser&)> removeDelegate;
};

class FamilyGroupView : public QWidget {
    Q_OBJECT

public:
    FamilyGroupView(const familyManagement::FamilyGroup& family, FamilyGroupActions actions,
                    QWidget* parent = nullptr);

    const familyManagement::FamilyGroup& family() const { return m_family; }

    // The icon of the delegate mark (for the tiles and their tests).
    static char32_t delegateGlyph(familyManagement::DelegateIcon icon);

private:
    ListTile* childCard(const ChildProfile& child);
    ListTile* guardianTile(const AppUser& account, const QString& line, const QColor& colour, char32_t icon);

    familyManagement::FamilyGroup m_family;
    FamilyGroupActions m_actions;
};
