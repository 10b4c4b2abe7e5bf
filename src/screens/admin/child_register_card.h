#pragma once

// One child of the children register: the face badge (orange with a warning dot for a child without a
// class, blue otherwise), the name, the class pill, the parent line, the notes in red, and the menu.

#include "models/app_user.h"
#include "models/child_profile.h"
#include "models/school_class.h"

#include <QList>
#include <functional>

class ListTile;
class QWidget;

struct ChildCardActions {
    std::function<void()> assign; // "Assegna Classe ⚠️" / "Cambia Classe"
    std::function<void()> edit;   // "Modifica Dati"
    std::function<void()> remove; // "Rimuovi Iscrizione"
};

ListTile* childRegisterCard(const ChildProfile& child, const QList<SchoolClass>& classes,
                            const QList<AppUser>& parents, ChildCardActions actions,
                            QWidget* parent = nullptr);
// The class pill and the parent line of a card made before, from the lists as they are now.
void showClassAndParent(ListTile* card, const ChildProfile& child, const QList<SchoolClass>& classes,
                        const QList<AppUser>& parents);
