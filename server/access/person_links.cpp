/*
 * Carries out what goes with a deleted person or child inside the caller's transaction.
 * unlinkFromChildren finds each child of the school naming the person, drops them from
 * guardian_ids and hands headship to nextHead's pick, or, when no guardian can head and the caller
 * chose DeleteWithRows, deletes the child with its rows. removePerson then clears class links,
 * profile and account.
 */
#include "access/person_links.h"

#include "schema/table_schema.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace server::personLinks {

namespace {

const TableDef& table(const QString& name) {
    return *Schema::instance().table(name);
}

// Selects every matching row first, then removes them one by one through the store.
void deleteWhere(RowStore& store, const QString& name, const SqlFragment& where) {
    const TableDef& t = table(name);
    for (const auto& row : store.select(t, where))
        store.remove(t, row);
}

} // namespace

QString nextHead(AccessPolicy& access, const QJsonArray& guardians, const QString& school) {
    QString fallback;
    // Guardian order decides: the first PARENT returns at once, while only the first DELEGATE is
    // kept as fallback, so [delegate D1, parent P1] gives P1.
    for (const auto& g : guardians) {
        const auto p = access.profileById(g.toString());
        // A guardian with no profile, or one of another school, cannot head this school's child.
        if (!p || p->value(u"school_id"_s).toString() != school) continue;
        const QString role = p->value(u"role"_s).toString();
        if (role == u"PARENT"_s) return g.toString();
        if (role == u"DELEGATE"_s && fallback.isEmpty()) fallback = g.toString();
    }
    return fallback;
}

void unlinkFromChildren(RowStore& store, AccessPolicy& access, const QString& personId, const QString& school,
                        Orphans orphans) {
    const TableDef& children = table(u"children"_s);
    // The json_each test finds children that name the person only as guardian, not just as head.
    const auto naming = store.select(
        children,
        {u"\"school_id\" = ? AND (\"parent_id\" = ? OR EXISTS (SELECT 1 FROM json_each(\"guardian_ids\") "
         "WHERE value = ?))"_s,
         {school, personId, personId}});
    for (const auto& child : naming) {
        QJsonArray guardians;
        for (const auto& g : child.value(u"guardian_ids"_s).toArray())
            if (g.toString() != personId) guardians.append(g);
        QJsonObject changed = child;
        if (child.value(u"parent_id"_s).toString() == personId) {
            const QString next = nextHead(access, guardians, school);
            // Only a child the person headed can be orphaned; one merely listing them as guardian
            // is just updated.
            if (next.isEmpty() && orphans == Orphans::DeleteWithRows) {
                deleteChildWithRows(store, child);
                continue;
            }
            changed.insert(u"parent_id"_s, next.isEmpty() ? QJsonValue() : QJsonValue(next));
        }
        // A null guardian_ids stays null instead of becoming an empty array.
        if (!child.value(u"guardian_ids"_s).isNull()) changed.insert(u"guardian_ids"_s, guardians);
        store.update(children, child, changed);
    }
}

// The child's rows of its own school only: a row of another school naming the same id is that school's.
void deleteChildRows(RowStore& store, const QJsonObject& child) {
    const QString id = child.value(u"id"_s).toString();
    const QString school = child.value(u"school_id"_s).toString();
    for (const auto& name : {u"daily_events"_s, u"locker_notes"_s, u"lunch_bookings"_s, u"school_fees"_s,
                             u"school_fee_automations"_s, u"therapy_appointments"_s})
        deleteWhere(store, name, {u"\"child_id\" = ? AND \"school_id\" = ?"_s, {id, school}});
    deleteWhere(store, u"chat_messages"_s,
                {u"\"scope\" = 'FAMILY' AND \"target_id\" = ? AND \"school_id\" = ?"_s, {id, school}});
}

void deleteChildWithRows(RowStore& store, const QJsonObject& child) {
    deleteChildRows(store, child);
    store.remove(table(u"children"_s), child);
}

void removePerson(RowStore& store, AccountDirectory& accounts, const QString& personId) {
    // A profile already deleted matches no row here, so only the class links and account go.
    deleteWhere(store, u"educator_classes"_s, {u"\"educator_id\" = ?"_s, {personId}});
    deleteWhere(store, u"profiles"_s, {u"\"id\" = ?"_s, {personId}});
    accounts.deleteAccount(personId);
}

} // namespace server::personLinks
