#pragma once

// The rows of the families page: an account (parent or delegate) with its action menu, a child with its
// own, and a family's collapsible card holding them with the button that deletes the whole family.

#include "models/app_user.h"
#include "models/child_profile.h"
#include "models/school_class.h"
#include "services/rules/family_register.h"

#include <QList>
#include <functional>

class ExpansionCard;
class ListTile;
class QWidget;

struct AccountActions {
    std::function<void(AppUser)> approve;
    std::function<void(AppUser)> edit;
    std::function<void(AppUser)> resetPassword;
    std::function<void(AppUser)> assign;
    std::function<void(AppUser)> remove;
};

struct ChildActions {
    std::function<void(ChildProfile)> info;
    std::function<void(ChildProfile)> edit;
    std::function<void(ChildProfile)> remove;
};

struct FamilyCardActions {
    AccountActions account;
    ChildActions child;
    std::function<void(familyRegister::Family)> removeFamily;
};

// `head` marks the family's head ("Capogruppo"); `unlinked` an account no child names.
ListTile* accountTile(const AppUser& account, bool head, bool unlinked, const AccountActions& actions);

// `classes` empty: no class line.
ListTile* childTile(const ChildProfile& child, const QList<SchoolClass>& classes,
                    const ChildActions& actions);

// The header shows the title, the children and the member counts; the content is made when the card opens.
ExpansionCard* familyCard(const familyRegister::Family& family, const QList<SchoolClass>& classes,
                          const FamilyCardActions& actions, bool expanded = false);
// Shows another state of the family on its card: an open card stays open, its content made again.
void showFamily(ExpansionCard* card, const familyRegister::Family& family, const QList<SchoolClass>& classes,
                const FamilyCardActions& actions);
