// The records of the children and the rows about one child: diary, locker notes, lunch bookings, therapy,
// fees.

#include "access/access_policy.h"
#include "access/person_links.h"
#include "access/table_rules.h"
#include "schema/value_codec.h"

#include <QDateTime>
#include <QJsonArray>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace server {

namespace {

// Declares that `child_id` points at a row of `children`. Every table built by childRows carries
// this reference.
const Reference kChild{u"child_id"_s, u"children"_s};

// Rows about one child (`child_id`): the school's staff of the child's class and its parents read them; a
// delegate brings and collects the children, and reads none of them.
bool childRowReadable(AccessPolicy& a, const QJsonObject& row) {
    // An admin reads every such row, an educator only rows of a child of its classes, and a parent
    // only its own children's. Any other role reads none.
    const QString child = rowText(row, u"child_id"_s);
    return a.isAdmin() || (a.isEducator() && a.classChildren().contains(child)) ||
           (a.isParent() && a.myChildren().contains(child));
}

// The SQL counterpart of childRowReadable. An admin gets an empty fragment, matching the
// unconditional true above. Educators and parents get a `child_id IN (...)` list, and any other
// role gets nullopt.
std::optional<SqlFragment> childRowsSql(AccessPolicy& a) {
    if (a.isAdmin()) return SqlFragment{};
    if (a.isEducator()) return idIn(u"child_id"_s, a.classChildren());
    if (a.isParent()) return idIn(u"child_id"_s, a.myChildren());
    return std::nullopt;
}

// Base rules for the per-child tables below: read by childRowReadable and childRowsSql, with
// `child_id` as a reference. Each caller then adds insert, update and remove, and may replace
// read.
TableRules childRows(const QString& table) {
    TableRules r;
    r.table = table;
    r.read = childRowReadable;
    r.readSql = childRowsSql;
    r.references = {kChild};
    return r;
}

// An anonymous family registration: an unapproved parent of the school, made by an anonymous sign-up less
// than 30 minutes ago and not yet heading or guarding any child (and its second parent, likewise).
bool publicChildRegistration(AccessPolicy& a, const QJsonObject& row) {
    RowStore& store = a.store();
    const QString schoolId = rowText(row, u"school_id"_s);
    // A profile passes only if it exists, is a PARENT, is still unapproved and belongs to the
    // row's school. It must also have a public registration record and must not already be parent
    // or guardian of any child.
    const auto freshFamilyAccount = [&](const QString& profileId) {
        const auto profile = a.profileById(profileId);
        if (!profile || rowText(*profile, u"role"_s) != u"PARENT"_s ||
            profile->value(u"is_approved"_s).toBool() || rowText(*profile, u"school_id"_s) != schoolId)
            return false;
        const auto registered = store.query(
            u"SELECT created_at FROM auth_public_registrations WHERE profile_id = ?"_s, {profileId});
        if (registered.isEmpty()) return false;
        // Only the first 19 characters (date and time to the second) are parsed, then read as UTC.
        // A timestamp that fails to canonicalize or parse refuses the row.
        const auto canonical = ValueCodec::canonicalTimestamp(registered.first().first().toString(), true);
        if (!canonical) return false;
        QDateTime at = QDateTime::fromString(canonical->left(19), Qt::ISODate);
        at.setTimeZone(QTimeZone::utc());
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // Accepted window: at most 60 seconds ahead of now and under 30 minutes old. For example,
        // registered at 10:00:00, a check at 10:29:59 is 1799 s and passes, while one at 10:30:00
        // is 1800 s and fails.
        if (!at.isValid() || at > now.addSecs(60) || at.secsTo(now) >= 30 * 60) return false;
        // json_each walks the guardian_ids array of every child with no school filter. An account
        // named as parent or guardian of any child anywhere fails.
        const auto existing =
            store.query(u"SELECT 1 FROM children WHERE parent_id = ? OR EXISTS "
                        "(SELECT 1 FROM json_each(children.guardian_ids) WHERE value = ?) LIMIT 1"_s,
                        {profileId, profileId});
        return existing.isEmpty();
    };

    const QString parentId = rowText(row, u"parent_id"_s);
    // An anonymous registration cannot place the child in a class.
    if (!row.value(u"assigned_class_id"_s).isNull()) return false;
    const QJsonValue guardians = row.value(u"guardian_ids"_s);
    // guardian_ids may be null, empty, or a list of at most two whose first entry is parent_id. A
    // second, different entry must pass the same test. For example [P] and [P, S] pass, while [S,
    // P] and [P, P] fail.
    if (!guardians.isNull()) {
        const QJsonArray g = guardians.toArray();
        if (!g.isEmpty() && g.first().toString() != parentId) return false;
        if (g.size() > 2) return false;
        if (g.size() == 2) {
            const QString second = g.at(1).toString();
            if (second == parentId || !freshFamilyAccount(second)) return false;
        }
    }
    // The parent is tested last, after the cheaper checks on the row's own columns.
    return freshFamilyAccount(parentId);
}

TableRules children() {
    TableRules r;
    r.table = u"children"_s;
    // Unlike childRowReadable, any role other than admin or educator is judged by myChildren()
    // here.
    r.read = [](AccessPolicy& a, const QJsonObject& row) {
        const QString id = rowText(row, u"id"_s);
        return a.isAdmin() || (a.isEducator() ? a.classChildren().contains(id) : a.myChildren().contains(id));
    };
    r.readSql = [](AccessPolicy& a) -> std::optional<SqlFragment> {
        if (a.isAdmin()) return SqlFragment{};
        return idIn(u"id"_s, a.isEducator() ? a.classChildren() : a.myChildren());
    };
    // An admin may create a child with no parent, or with a family profile of the school as
    // parent. A parent may create one only with itself as parent_id, no class, and every guardian
    // a family profile of the school. An absent or empty guardian list passes all_of.
    r.insert = [](AccessPolicy& a, const QJsonObject& row) {
        const QJsonValue parentId = row.value(u"parent_id"_s);
        if (a.isAdmin()) return parentId.isNull() || a.isFamilyProfileOfSchool(parentId);
        if (!a.isParent() || parentId.toString() != a.userId() || !row.value(u"assigned_class_id"_s).isNull())
            return false;
        const QJsonArray guardians = row.value(u"guardian_ids"_s).toArray();
        return std::all_of(guardians.begin(), guardians.end(),
                           [&](const QJsonValue& g) { return a.isFamilyProfileOfSchool(g); });
    };
    r.anonymousInsert = publicChildRegistration;
    // A parent gets only the listed columns, and only for its own children. Class assignment,
    // parent_id and every column not listed stay with the admin.
    r.update = [](AccessPolicy& a, const QJsonObject& old) {
        ColumnGrant g;
        if (a.isAdmin())
            g.all = true;
        else if (a.isParent() && a.myChildren().contains(rowText(old, u"id"_s)))
            g.add({u"first_name"_s, u"last_name"_s, u"date_of_birth"_s, u"allergies_and_notes"_s, u"gender"_s,
                   u"profile_photo_path"_s, u"fiscal_code"_s, u"address"_s, u"second_parent_first_name"_s,
                   u"second_parent_last_name"_s, u"second_parent_gender"_s, u"second_parent_phone"_s,
                   u"second_parent_fiscal_code"_s, u"requires_therapy"_s, u"guardian_ids"_s});
        return g;
    };
    // A guardian the update adds is a family account of the school that the caller may link; the ones the
    // child already had are not judged again.
    r.newRowRule = [](AccessPolicy& a, const QJsonObject& old, const QJsonObject& row,
                      const QSet<QString>& changed) {
        // Guardians already in the old list are skipped, so keeping one is never re-judged. A new
        // guardian must be a family profile of the school, and a non-admin must also be allowed to
        // link it.
        if (changed.contains(u"guardian_ids"_s)) {
            const QJsonArray before = old.value(u"guardian_ids"_s).toArray();
            for (const auto& g : row.value(u"guardian_ids"_s).toArray()) {
                if (before.contains(g)) continue;
                if (!a.isFamilyProfileOfSchool(g)) return false;
                if (!a.isAdmin() && !a.mayLinkAsGuardian(g.toString())) return false;
            }
        }
        // A changed parent_id is judged only for an admin, since update grants it to no one else.
        // An admin may set it to null, but not to a profile outside the school's families.
        return !a.isAdmin() || !changed.contains(u"parent_id"_s) || row.value(u"parent_id"_s).isNull() ||
               a.isFamilyProfileOfSchool(row.value(u"parent_id"_s));
    };
    // Only an admin deletes a child; parents and educators cannot.
    r.remove = [](AccessPolicy& a, const QJsonObject&) { return a.isAdmin(); };
    // A child deleted leaves no row naming it: its diary, notes, bookings, fees and family chat go with it.
    r.afterDelete = [](RowStore& store, AccessPolicy&, AccountDirectory&, const QJsonObject& row) {
        personLinks::deleteChildRows(store, row);
    };
    r.references = {{u"assigned_class_id"_s, u"school_classes"_s},
                    {u"parent_id"_s, u"profiles"_s},
                    {u"guardian_ids"_s, u"profiles"_s}};
    return r;
}

TableRules dailyEvents() {
    TableRules r = childRows(u"daily_events"_s);
    // Entries about no child (the class's day) are the staff's.
    r.read = [](AccessPolicy& a, const QJsonObject& row) {
        // Entries with an empty child_id are read by any educator, whatever its class. Parents
        // never read them.
        return childRowReadable(a, row) || (a.isEducator() && rowText(row, u"child_id"_s).isEmpty());
    };
    r.readSql = [](AccessPolicy& a) -> std::optional<SqlFragment> {
        // Non-educators fall back to the plain child filter. For educators, the added `child_id IS
        // NULL` mirrors the empty-child case of read.
        if (!a.isEducator()) return childRowsSql(a);
        SqlFragment mine = idIn(u"child_id"_s, a.classChildren());
        mine.sql += u" OR \"child_id\" IS NULL"_s;
        return mine;
    };
    // The author must be the caller in every case. Admins and educators may also write class-wide
    // entries with no child. Parents may write only about their own child, and only the three
    // types below.
    r.insert = [](AccessPolicy& a, const QJsonObject& row) {
        const QJsonValue child = row.value(u"child_id"_s);
        if (rowText(row, u"author_id"_s) != a.userId()) return false;
        if (a.isAdmin()) return child.isNull() || a.childOfSchool(child);
        if (a.isEducator()) return child.isNull() || a.classChildren().contains(child.toString());
        static const QStringList parentTypes{u"absence"_s, u"earlyExit"_s, u"lateEntry"_s};
        return a.isParent() && a.myChildren().contains(child.toString()) &&
               parentTypes.contains(rowText(row, u"type"_s));
    };
    // An entry with no child is left to admins; an educator can neither edit nor remove it.
    const auto staffOfChild = [](AccessPolicy& a, const QJsonObject& row) {
        const QString child = rowText(row, u"child_id"_s);
        return a.isAdmin() || (a.isEducator() && !child.isEmpty() && a.classChildren().contains(child));
    };
    // Staff change only the attached media, never the entry's text or type.
    r.update = [staffOfChild](AccessPolicy& a, const QJsonObject& old) {
        ColumnGrant g;
        if (staffOfChild(a, old)) g.add({u"media_assets"_s});
        return g;
    };
    r.remove = staffOfChild;
    return r;
}

TableRules lockerNotes() {
    TableRules r = childRows(u"locker_notes"_s);
    const auto staffOfChild = [](AccessPolicy& a, const QJsonObject& row) {
        return a.isAdmin() || (a.isEducator() && a.classChildren().contains(rowText(row, u"child_id"_s)));
    };
    // Only an educator writes notes, as itself and for a child of its class. Admins cannot insert
    // them.
    r.insert = [](AccessPolicy& a, const QJsonObject& row) {
        return a.isEducator() && a.classChildren().contains(rowText(row, u"child_id"_s)) &&
               rowText(row, u"educator_id"_s) == a.userId();
    };
    // Staff may only flip is_resolved, and the child's parents only is_brought_by_parent.
    r.update = [staffOfChild](AccessPolicy& a, const QJsonObject& old) {
        ColumnGrant g;
        if (staffOfChild(a, old)) g.add({u"is_resolved"_s});
        if (a.isParent() && a.myChildren().contains(rowText(old, u"child_id"_s)))
            g.add({u"is_brought_by_parent"_s});
        return g;
    };
    r.remove = staffOfChild;
    // A note the family answered (brought) or the staff closed is the locker's history.
    r.deletable = [](const QJsonObject& row) {
        // A missing flag reads false, so such a note counts as open. For example
        // {is_resolved:false, is_brought_by_parent:true} is refused.
        return !row.value(u"is_resolved"_s).toBool() && !row.value(u"is_brought_by_parent"_s).toBool();
    };
    r.notDeletableWhy = u"the note was brought or resolved, only an open note can be deleted"_s;
    return r;
}

TableRules lunchBookings() {
    TableRules r = childRows(u"lunch_bookings"_s);
    // An admin books for any child of the school, and a parent only for its own children.
    const auto booksFor = [](AccessPolicy& a, const QJsonObject& row) {
        const QJsonValue child = row.value(u"child_id"_s);
        return (a.isAdmin() && a.childOfSchool(child)) ||
               (a.isParent() && a.myChildren().contains(child.toString()));
    };
    r.insert = booksFor;
    r.update = [](AccessPolicy& a, const QJsonObject& old) {
        ColumnGrant g;
        g.all = a.isAdmin() || (a.isParent() && a.myChildren().contains(rowText(old, u"child_id"_s)));
        return g;
    };
    // The same test runs on the row after the update, so a child_id changed to another family's
    // child is refused.
    r.newRowRule = [booksFor](AccessPolicy& a, const QJsonObject&, const QJsonObject& row,
                              const QSet<QString>&) { return booksFor(a, row); };
    // Unlike insert, the admin case does not check that the child is of the school.
    r.remove = [](AccessPolicy& a, const QJsonObject& row) {
        return a.isAdmin() || (a.isParent() && a.myChildren().contains(rowText(row, u"child_id"_s)));
    };
    r.lunchDeadline = true;
    return r;
}

TableRules therapyAppointments() {
    TableRules r = childRows(u"therapy_appointments"_s);
    // Only admins schedule appointments, and each one must start with status scheduled.
    r.insert = [](AccessPolicy& a, const QJsonObject& row) {
        return a.isAdmin() && rowText(row, u"status"_s) == u"scheduled"_s;
    };
    r.update = [](AccessPolicy& a, const QJsonObject& old) {
        ColumnGrant g;
        // The parent's only editable column is status.
        if (a.isParent() && a.myChildren().contains(rowText(old, u"child_id"_s))) g.add({u"status"_s});
        return g;
    };
    // Every update must leave status present or absent. The old status is not checked, so a later
    // switch between the two also passes.
    r.newRowRule = [](AccessPolicy&, const QJsonObject&, const QJsonObject& row, const QSet<QString>&) {
        const QString status = rowText(row, u"status"_s);
        return status == u"present"_s || status == u"absent"_s;
    };
    r.remove = [](AccessPolicy& a, const QJsonObject&) { return a.isAdmin(); };
    return r;
}

TableRules schoolFees() {
    TableRules r = childRows(u"school_fees"_s);
    // The staff of the class do not read a family's fees.
    r.read = [](AccessPolicy& a, const QJsonObject& row) {
        return a.isAdmin() || (a.isParent() && a.myChildren().contains(rowText(row, u"child_id"_s)));
    };
    r.readSql = [](AccessPolicy& a) -> std::optional<SqlFragment> {
        // Educators get nullopt, matching read's refusal, instead of childRowsSql's class filter.
        if (a.isEducator()) return std::nullopt;
        return childRowsSql(a);
    };
    r.insert = [](AccessPolicy& a, const QJsonObject&) { return a.isAdmin(); };
    r.update = [](AccessPolicy& a, const QJsonObject& old) {
        ColumnGrant g;
        // Admins set payment, confirmation and receipt, while a parent sets only the paid flag.
        if (a.isAdmin())
            g.add({u"is_paid_by_parent"_s, u"is_confirmed_by_admin"_s, u"receipt_path"_s});
        else if (a.isParent() && a.myChildren().contains(rowText(old, u"child_id"_s)))
            g.add({u"is_paid_by_parent"_s});
        return g;
    };
    r.newRowRule = [](AccessPolicy& a, const QJsonObject&, const QJsonObject& row, const QSet<QString>&) {
        // A parent's update must leave is_paid_by_parent true. A parent can mark a fee paid but
        // never unmark it.
        return a.isAdmin() || row.value(u"is_paid_by_parent"_s).toBool();
    };
    r.remove = [](AccessPolicy& a, const QJsonObject&) { return a.isAdmin(); };
    // Numbers are handed out by the numbering procedure alone, so no two fees of a year share one.
    r.procedureColumns = {u"invoice_number"_s, u"invoice_year"_s};
    return r;
}

} // namespace

// Builds one TableRules per table anew on each call.
QList<TableRules> childRowRules() {
    return {children(), dailyEvents(), lockerNotes(), lunchBookings(), therapyAppointments(), schoolFees()};
}

} // namespace server
