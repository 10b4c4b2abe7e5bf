// The records of what people send each other: chat, appointment requests, feedback, announcements,
// documents and their submissions.

#include "access/access_policy.h"
#include "access/table_rules.h"

using namespace Qt::StringLiterals;

namespace server {

namespace {

// Passed as readSqlExact by notices and documentSubmissions, whose read returns true for every
// staff caller whatever the row.
bool staffReadsAll(const AccessPolicy& a) {
    return a.isStaff();
}

TableRules chatMessages() {
    TableRules r;
    r.table = u"chat_messages"_s;
    // A delegate reads the school-wide thread only.
    r.read = [](AccessPolicy& a, const QJsonObject& row) {
        // GLOBAL rows are read by every caller. CLASS and CLASS_PARENTS rows are both read by the
        // class's educators and by parents of its children. An unknown scope reads false.
        const QString scope = rowText(row, u"scope"_s);
        const QString target = rowText(row, u"target_id"_s);
        if (scope == u"GLOBAL"_s || a.isAdmin()) return true;
        if (scope == u"CLASS"_s || scope == u"CLASS_PARENTS"_s)
            return a.isEducator() ? a.myClasses().contains(target)
                                  : a.isParent() && a.myChildrenClasses().contains(target);
        if (scope == u"FAMILY"_s)
            return a.isEducator() ? a.classChildren().contains(target)
                                  : a.isParent() && a.myChildren().contains(target);
        return false;
    };
    // Only for an admin does read return true on every row.
    r.readSqlExact = [](const AccessPolicy& a) { return a.isAdmin(); };
    r.insert = [](AccessPolicy& a, const QJsonObject& row) {
        // The sender must be the caller, and read_by must start empty.
        if (rowText(row, u"sender_id"_s) != a.userId() || !row.value(u"read_by"_s).toArray().isEmpty())
            return false;
        const QString scope = rowText(row, u"scope"_s);
        const QString target = rowText(row, u"target_id"_s);
        // The class or child target must belong to the caller's school before any role check, so
        // even an admin cannot post across schools. GLOBAL has no target check.
        if (scope == u"CLASS"_s || scope == u"CLASS_PARENTS"_s) {
            const auto k = a.classById(target);
            if (!k || rowText(*k, u"school_id"_s) != a.schoolId()) return false;
        } else if (scope == u"FAMILY"_s && !a.childOfSchool(target)) {
            return false;
        }
        if (a.isAdmin()) return true;
        // Educators post to GLOBAL, to their classes, and to their class children's family
        // threads. Parents post to their children's classes' parent thread and to their own
        // children's family threads, never to GLOBAL.
        if (a.isEducator())
            return scope == u"GLOBAL"_s || (scope == u"CLASS"_s && a.myClasses().contains(target)) ||
                   (scope == u"FAMILY"_s && a.classChildren().contains(target));
        if (a.isParent())
            return (scope == u"CLASS_PARENTS"_s && a.myChildrenClasses().contains(target)) ||
                   (scope == u"FAMILY"_s && a.myChildren().contains(target));
        return false;
    };
    return r;
}

// For staff, allowed moves are pending→confirmed with a date, pending→rejected with a reason, and
// confirmed→canceled with a reason. Anyone else may only cancel a pending or confirmed request,
// with a reason. A status left unchanged matches no branch and is refused.
bool legalRequestTransition(AccessPolicy& a, const QJsonObject& old, const QJsonObject& row) {
    const QString from = rowText(old, u"status"_s);
    const QString to = rowText(row, u"status"_s);
    const bool hasReason = !rowText(row, u"cancellation_reason"_s).isEmpty();
    if (a.isStaff())
        return (from == u"pending"_s && to == u"confirmed"_s &&
                !row.value(u"scheduled_date_time"_s).isNull()) ||
               (from == u"pending"_s && to == u"rejected"_s && hasReason) ||
               (from == u"confirmed"_s && to == u"canceled"_s && hasReason);
    return (from == u"pending"_s || from == u"confirmed"_s) && to == u"canceled"_s && hasReason;
}

TableRules appointmentRequests() {
    TableRules r;
    r.table = u"appointment_requests"_s;
    r.read = [](AccessPolicy& a, const QJsonObject& row) {
        return a.isStaff() || rowText(row, u"parent_id"_s) == a.userId();
    };
    r.readSql = [](AccessPolicy& a) -> std::optional<SqlFragment> {
        if (a.isStaff()) return SqlFragment{};
        return SqlFragment{u"\"parent_id\" = ?"_s, {a.userId()}};
    };
    r.insert = [](AccessPolicy& a, const QJsonObject& row) {
        // Only a parent, as itself, opens a request, which must be pending with no date yet.
        if (!a.isParent() || rowText(row, u"parent_id"_s) != a.userId() ||
            rowText(row, u"status"_s) != u"pending"_s || !row.value(u"scheduled_date_time"_s).isNull())
            return false;
        // The named educator must be an EDUCATOR profile of the caller's school.
        const auto e = a.profileById(rowText(row, u"educator_id"_s));
        return e && rowText(*e, u"role"_s) == u"EDUCATOR"_s && rowText(*e, u"school_id"_s) == a.schoolId();
    };
    r.update = [](AccessPolicy& a, const QJsonObject& old) {
        ColumnGrant g;
        // Staff and the owning parent get the same three columns; legalRequestTransition then
        // limits what they may do with them.
        if (a.isStaff() || (a.isParent() && rowText(old, u"parent_id"_s) == a.userId()))
            g.add({u"status"_s, u"scheduled_date_time"_s, u"cancellation_reason"_s});
        return g;
    };
    r.newRowRule = [](AccessPolicy& a, const QJsonObject& old, const QJsonObject& row, const QSet<QString>&) {
        return legalRequestTransition(a, old, row);
    };
    r.references = {{u"parent_id"_s, u"profiles"_s}};
    return r;
}

TableRules schoolFeedbacks() {
    TableRules r;
    r.table = u"school_feedbacks"_s;
    const auto own = [](AccessPolicy& a, const QJsonObject& row) {
        return rowText(row, u"user_id"_s) == a.userId();
    };
    r.read = [own](AccessPolicy& a, const QJsonObject& row) { return a.isAdmin() || own(a, row); };
    r.readSql = [](AccessPolicy& a) -> std::optional<SqlFragment> {
        if (a.isAdmin()) return SqlFragment{};
        return SqlFragment{u"\"user_id\" = ?"_s, {a.userId()}};
    };
    // Everyone, admins included, posts feedback only under their own user_id.
    r.insert = own;
    return r;
}

// Announcements and documents: the staff's, read by families by their audience.
TableRules notices(const QString& table) {
    TableRules r;
    r.table = table;
    r.read = [](AccessPolicy& a, const QJsonObject& row) {
        if (a.isStaff()) return true;
        // A null or absent audience, "all" and "parents" reach every family. "specificClass"
        // reaches only families with a child in target_class_id, and any other value is read by
        // staff alone.
        const QJsonValue audience = row.value(u"target_audience"_s);
        if (audience.isNull() || audience.isUndefined()) return true;
        const QString to = audience.toString();
        if (to == u"all"_s || to == u"parents"_s) return true;
        return to == u"specificClass"_s && a.myChildrenClasses().contains(rowText(row, u"target_class_id"_s));
    };
    r.readSqlExact = staffReadsAll;
    r.insert = [](AccessPolicy& a, const QJsonObject& row) {
        // Staff post only as themselves.
        return a.isStaff() && rowText(row, u"author_id"_s) == a.userId();
    };
    r.remove = [](AccessPolicy& a, const QJsonObject&) { return a.isStaff(); };
    r.references = {{u"target_class_id"_s, u"school_classes"_s}};
    return r;
}

TableRules documentSubmissions() {
    TableRules r;
    r.table = u"document_submissions"_s;
    // Its school is its document's.
    r.schoolOf = [](AccessPolicy& a, const QJsonObject& row) -> QString {
        if (const auto d = a.documentById(rowText(row, u"document_id"_s))) return rowText(*d, u"school_id"_s);
        return {};
    };
    r.schoolSql = [](const QString& school) {
        return SqlFragment{u"\"document_id\" IN (SELECT id FROM school_documents WHERE school_id = ?)"_s,
                           {school}};
    };
    r.read = [](AccessPolicy& a, const QJsonObject& row) {
        return a.isStaff() || rowText(row, u"parent_id"_s) == a.userId();
    };
    r.readSqlExact = staffReadsAll;
    r.insert = [](AccessPolicy& a, const QJsonObject& row) {
        if (!a.isParent() || rowText(row, u"parent_id"_s) != a.userId()) return false;
        const auto doc = a.documentById(rowText(row, u"document_id"_s));
        // The parent must be able to read the document under the school_documents rules, so a
        // class-targeted document is open only to that class's families.
        return doc && doc->value(u"requires_submission"_s).toBool() && a.canRead(u"school_documents"_s, *doc);
    };
    r.references = {{u"document_id"_s, u"school_documents"_s}, {u"parent_id"_s, u"profiles"_s}};
    return r;
}

} // namespace

// announcements and school_documents share the notices rules.
QList<TableRules> messageRules() {
    return {chatMessages(),
            appointmentRequests(),
            schoolFeedbacks(),
            notices(u"announcements"_s),
            notices(u"school_documents"_s),
            documentSubmissions()};
}

} // namespace server
