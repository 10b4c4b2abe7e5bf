// The records of the people's tables: profiles, the school, educators' class links and attendance.

#include "access/access_policy.h"
#include "access/person_links.h"
#include "access/table_rules.h"
#include "schema/table_schema.h"

using namespace Qt::StringLiterals;

namespace server {

namespace {

TableRules profiles() {
    TableRules r;
    r.table = u"profiles"_s;
    r.demo = TableRules::Demo::None;
    r.unapprovedReadsOwnRow = true;
    // A family reads of people outside it (other families, staff, unlinked accounts) only what its pages
    // show of other people: names, role and gender (a chat names an educator "Educatore" or "Educatrice").
    r.hidden.maskedFor = [](const AccessPolicy& a) { return a.isFamily(); };
    r.hidden.wholeRows = [](AccessPolicy& a) -> const QSet<QString>& { return a.myFamilyPeople(); };
    r.hidden.shown = {u"id"_s,   u"school_id"_s, u"first_name"_s,  u"last_name"_s,
                      u"role"_s, u"gender"_s,    u"is_approved"_s, u"created_at"_s};
    r.hidden.emptyValues = {{u"email"_s, QString()}, {u"requires_password_change"_s, false}};
    r.update = [](AccessPolicy& a, const QJsonObject& old) {
        ColumnGrant g;
        if (rowText(old, u"id"_s) == a.userId())
            g.add({u"first_name"_s, u"last_name"_s, u"phone_number"_s, u"gender"_s, u"document_id"_s,
                   u"fiscal_code"_s, u"address"_s, u"relation"_s, u"billing_name"_s, u"vat_number"_s,
                   u"sdi_code"_s, u"pec"_s, u"requires_password_change"_s});
        if (a.isAdmin())
            g.add({u"is_approved"_s, u"first_name"_s, u"last_name"_s, u"phone_number"_s, u"gender"_s,
                   u"document_id"_s, u"fiscal_code"_s, u"address"_s, u"relation"_s});
        return g;
    };
    r.newRowRule = [](AccessPolicy&, const QJsonObject&, const QJsonObject& row,
                      const QSet<QString>& changed) {
        if (changed.contains(u"requires_password_change"_s) &&
            row.value(u"requires_password_change"_s).toBool())
            return false;
        return !changed.contains(u"is_approved"_s) || row.value(u"is_approved"_s).toBool();
    };
    r.remove = [](AccessPolicy& a, const QJsonObject& row) {
        return a.isAdmin() && rowText(row, u"role"_s) != u"ADMIN"_s;
    };
    // A person deleted is deleted whole: out of every child, with no sign-in, session or refresh token
    // outliving the profile. A child no guardian is left to head stays with the school, unless the person
    // was still waiting: then it was their registration's, and goes with it (as a rejection's).
    r.afterDelete = [](RowStore& store, AccessPolicy& access, AccountDirectory& accounts,
                       const QJsonObject& row) {
        const QString id = rowText(row, u"id"_s);
        const auto orphans = row.value(u"is_approved"_s).toBool() ? personLinks::Orphans::KeepWithoutParent
                                                                  : personLinks::Orphans::DeleteWithRows;
        personLinks::unlinkFromChildren(store, access, id, rowText(row, u"school_id"_s), orphans);
        personLinks::removePerson(store, accounts, id);
    };
    return r;
}

TableRules schoolTenants() {
    TableRules r;
    r.table = u"school_tenants"_s;
    r.schoolOf = [](AccessPolicy&, const QJsonObject& row) { return rowText(row, u"id"_s); };
    r.schoolSql = [](const QString& school) { return SqlFragment{u"\"id\" = ?"_s, {school}}; };
    r.demo = TableRules::Demo::ReadUpdate;
    r.update = [](AccessPolicy& a, const QJsonObject&) {
        ColumnGrant g;
        if (!a.isAdmin()) return g;
        // The payment provider's state is the provider's to tell.
        g.all = true;
        for (const auto& c : Schema::instance().table(u"school_tenants"_s)->columnNames())
            if (c.startsWith(u"stripe_"_s)) g.except.insert(c);
        g.except.unite({u"payments_enabled"_s, u"payouts_enabled"_s});
        return g;
    };
    return r;
}

TableRules educatorClasses() {
    TableRules r;
    r.table = u"educator_classes"_s;
    // The educator's profile decides the school; links of an educator without a profile follow the class.
    r.schoolOf = [](AccessPolicy& a, const QJsonObject& row) -> QString {
        if (const auto p = a.profileById(rowText(row, u"educator_id"_s))) return rowText(*p, u"school_id"_s);
        if (const auto c = a.classById(rowText(row, u"class_id"_s))) return rowText(*c, u"school_id"_s);
        return {};
    };
    r.schoolSql = [](const QString& school) {
        return SqlFragment{
            u"\"educator_id\" IN (SELECT id FROM profiles WHERE school_id = ?) OR (\"educator_id\" NOT IN "
            "(SELECT id FROM profiles) AND \"class_id\" IN (SELECT id FROM school_classes WHERE school_id = ?))"_s,
            {school, school}};
    };
    r.writtenInSchool = [](AccessPolicy& a, const QJsonObject& row, const QString& school) {
        const auto schoolClass = a.classById(rowText(row, u"class_id"_s));
        return !schoolClass || rowText(*schoolClass, u"school_id"_s) == school;
    };
    r.insert = [](AccessPolicy& a, const QJsonObject& row) {
        if (!a.isAdmin()) return false;
        const auto educator = a.profileById(rowText(row, u"educator_id"_s));
        const auto schoolClass = a.classById(rowText(row, u"class_id"_s));
        return educator && schoolClass && rowText(*educator, u"role"_s) == u"EDUCATOR"_s &&
               rowText(*educator, u"school_id"_s) == a.schoolId() &&
               rowText(*schoolClass, u"school_id"_s) == a.schoolId();
    };
    r.remove = [](AccessPolicy& a, const QJsonObject&) { return a.isAdmin(); };
    r.references = {{u"class_id"_s, u"school_classes"_s}};
    return r;
}

TableRules educatorAttendance() {
    TableRules r;
    r.table = u"educator_attendance"_s;
    r.read = [](AccessPolicy& a, const QJsonObject& row) {
        return a.isAdmin() || (a.isEducator() && rowText(row, u"educator_id"_s) == a.userId());
    };
    r.readSql = [](AccessPolicy& a) -> std::optional<SqlFragment> {
        if (a.isAdmin()) return SqlFragment{};
        if (!a.isEducator()) return std::nullopt;
        return SqlFragment{u"\"educator_id\" = ?"_s, {a.userId()}};
    };
    return r;
}

} // namespace

QList<TableRules> peopleRules() {
    return {profiles(), schoolTenants(), educatorClasses(), educatorAttendance()};
}

} // namespace server
