#pragma once

// The family chats of the educator's chat hub: one per child, filtered by a search on the child's names
// and grouped by class.

#include "models/child_profile.h"
#include "models/school_class.h"

#include <QList>
#include <QString>
#include <optional>

namespace familyChats {

// With an empty search every child passes; otherwise the search (already lower case, not trimmed) must be
// part of the first or the last name in lower case.
bool matchesSearch(const ChildProfile& child, const QString& search);

struct FamilyGroup {
    std::optional<QString> classId; // none for the children without a class
    QString heading;                // "FAMIGLIE DELLA SEZIONE <NOME>", or "… SENZA SEZIONE"
    QList<ChildProfile> children;
    bool operator==(const FamilyGroup&) const = default;
};

// The passing children grouped by class: groups in the order of their first child, children in list
// order. A group whose class is not in `classes` (not loaded yet, or not visible) is headed "SENZA SEZIONE".
QList<FamilyGroup> familyGroups(const QList<ChildProfile>& children, const QList<SchoolClass>& classes,
                                const QString& search);

// "FAMIGLIE DELLA SEZIONE <NOME>" for a class in `classes`, else "FAMIGLIE DELLA SEZIONE SENZA SEZIONE".
QString groupHeading(const std::optional<QString>& classId, const QList<SchoolClass>& classes);

// "Famiglia Rossi (Anna)": the card of one child's family chat.
QString familyCardTitle(const ChildProfile& child);
// "Fam. Rossi": the title of that chat room.
QString familyRoomTitle(const ChildProfile& child);

} // namespace familyChats
