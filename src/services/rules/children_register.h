#pragma once

// The administrator's children register: its search, the children without a class first, and the texts
// that count or report them.

#include "models/app_user.h"
#include "models/child_profile.h"
#include "models/school_class.h"

#include <QList>
#include <QString>
#include <optional>

namespace childrenRegister {

// The typed text as the register searches it: trimmed and lower-cased.
QString searchTerm(const QString& typed);

// A child matches when its first name or its last name, each on its own, holds the term (case and
// accents aside); an empty term matches every child.
bool matches(const ChildInfo& child, const QString& term);

// A child whose class id is missing or empty. A class id that names no loaded class still counts as a
// class.
bool lacksClass(const ChildProfile& child);

// The children without a class, then the others, each part in the order given.
QList<ChildProfile> registerOrder(const QList<ChildProfile>& children);

// How many children without a class match the term.
int withoutClassCount(const QList<ChildProfile>& children, const QString& term);

// "1 bambino senza classe", "3 bambini senza classe".
QString withoutClassNotice(int count);

// "Nessun bambino trovato per "<term>"".
QString noResultsText(const QString& term);

// The class dialog's report: "Anna assegnata a Farfalle", "Luca assegnato a Nessuna" (a girl, gender
// "F", takes -a; any other value -o). No class name: "Nessuna".
QString assignedMessage(const ChildProfile& child, const std::optional<QString>& className);

// The class line of a child's card.
struct ClassPill {
    enum class Kind { none, known, unknown };
    Kind kind = Kind::none;
    QString text;
    QColor colour; // the class's, for a known class
    bool operator==(const ClassPill&) const = default;
};
// No class: "⚠️ Nessuna classe assegnata"; the first of `classes` with the child's class id: "🏫 " and
// its name; an id that no loaded class has: "🏫 Senza Classe".
ClassPill classPill(const ChildProfile& child, const QList<SchoolClass>& classes);

// "👤 First Last" of the first parent or delegate whose id is the child's parent id, else
// "👤 Genitore Sconosciuto".
QString parentLine(const ChildProfile& child, const QList<AppUser>& parents);

} // namespace childrenRegister
