#include "procedures/procedures.h"

#include "access/person_links.h"
#include "access/school_clock.h"
#include "procedures/diary_procedures.h"
#include "procedures/item_procedures.h"
#include "rest/api_error.h"
#include "schema/chat_unread_tally.h"

#include <QDate>
#include <QJsonArray>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace server {

namespace {

const TableDef& table(const QString& name) {
    return *Schema::instance().table(name);
}

ApiError refused(const QString& function) {
    return ApiError(ApiErrorKind::PermissionDenied, u"permission denied for function %1"_s.arg(function));
}

QString nullableTextArgument(const QJsonObject& args, const QString& name) {
    const QJsonValue v = args.value(name);
    if (v.isNull() || v.isUndefined()) return {};
    if (!v.isString())
        throw ApiError(ApiErrorKind::InvalidTextRepresentation,
                       u"invalid input syntax for type text: \"%1\""_s.arg(
                           v.isDouble() ? QString::number(v.toDouble()) : u"value"_s));
    return v.toString();
}

QStringList textList(const QJsonValue& v) {
    QStringList out;
    for (const auto& item : v.toArray())
        out.append(item.toString());
    return out;
}

QJsonArray jsonList(const QStringList& items) {
    QJsonArray out;
    for (const auto& i : items)
        out.append(i);
    return out;
}

} // namespace

Procedures::Procedures(RowStore& store, AccessPolicy& access, AccountDirectory& accounts)
    : m_store(store)
    , m_access(access)
    , m_accounts(accounts) {}

ApiResponse Procedures::call(const QString& name, const QJsonObject& args) {
    static const QHash<QString, QStringList> signatures{{u"delete_my_account"_s, {}},
                                                        {u"delete_user_completely"_s, {u"target_user_id"_s}},
                                                        {u"delete_account_if_unlinked"_s, {u"p_user_id"_s}},
                                                        {u"get_next_invoice_number"_s, {u"p_school_id"_s}},
                                                        {u"chat_unread_counts"_s, {u"p_school_id"_s}}};
    QStringList given = args.keys();
    std::sort(given.begin(), given.end());
    if (ItemProcedures::signatures().value(name) == given && !given.isEmpty())
        return ItemProcedures(m_store, m_access).call(name, args);
    if (DiaryProcedures::signatures().value(name) == given && !given.isEmpty())
        return DiaryProcedures(m_store, m_access).call(name, args);
    const auto it = signatures.find(name);
    if (it == signatures.end() || it.value() != given) {
        const QString shown = given.isEmpty() ? u"public.%1 without parameters"_s.arg(name)
                                              : u"public.%1(%2)"_s.arg(name, given.join(u", "_s));
        throw ApiError(ApiErrorKind::UnknownFunction,
                       u"Could not find the function %1 in the schema cache"_s.arg(shown), {}, {});
    }
    if (name == u"delete_my_account"_s) return deleteMyAccount();
    if (name == u"delete_user_completely"_s)
        return deleteUserCompletely(nullableTextArgument(args, u"target_user_id"_s));
    if (name == u"delete_account_if_unlinked"_s)
        return deleteAccountIfUnlinked(nullableTextArgument(args, u"p_user_id"_s));
    if (name == u"chat_unread_counts"_s)
        return chatUnreadCounts(nullableTextArgument(args, u"p_school_id"_s));
    return nextInvoiceNumber(nullableTextArgument(args, u"p_school_id"_s));
}

ApiResponse Procedures::deleteMyAccount() {
    const auto standing = m_access.standing();
    if (standing != AccessPolicy::Standing::Approved && standing != AccessPolicy::Standing::Unapproved)
        throw refused(u"delete_my_account"_s);
    const QString me = m_access.userId();
    const QString school = m_access.schoolId();
    if (m_access.role() == u"ADMIN"_s) {
        const auto others = m_store.query(
            u"SELECT 1 FROM profiles WHERE school_id = ? AND role = 'ADMIN' AND id <> ? LIMIT 1"_s,
            {school, me});
        if (others.isEmpty())
            throw ApiError(ApiErrorKind::Raised, u"cannot delete the last administrator of the school"_s);
    }
    personLinks::unlinkFromChildren(m_store, m_access, me, school, personLinks::Orphans::DeleteWithRows);
    personLinks::removePerson(m_store, m_accounts, me);
    return ApiResponse::empty(204);
}

ApiResponse Procedures::deleteUserCompletely(const QString& targetId) {
    if (!m_access.isAdmin()) throw refused(u"delete_user_completely"_s);
    const auto target = m_access.profileById(targetId);
    if (!target) return ApiResponse::empty(204);
    if (target->value(u"school_id"_s).toString() != m_access.schoolId() ||
        target->value(u"role"_s).toString() == u"ADMIN"_s)
        throw refused(u"delete_user_completely"_s);

    // A rejection removes an account still waiting, with the children of its registration: one approved
    // meanwhile (by another administrator) stays.
    if (target->value(u"is_approved"_s).toBool())
        throw ApiError::changedMeanwhile(
            u"the account was approved, only a waiting account can be rejected"_s);

    // Only children of the administrator's school: another school's rows are never this one's to change.
    const QString school = m_access.schoolId();
    for (const auto& child :
         m_store.select(*Schema::instance().table(u"children"_s),
                        {u"\"parent_id\" = ? AND \"school_id\" = ?"_s, {targetId, school}}))
        personLinks::deleteChildWithRows(m_store, child);
    personLinks::unlinkFromChildren(m_store, m_access, targetId, school,
                                    personLinks::Orphans::KeepWithoutParent);
    personLinks::removePerson(m_store, m_accounts, targetId);
    return ApiResponse::empty(204);
}

// A family's account deleted with its family: the check that no child still names it and the delete are
// one step, so a child linked to it meanwhile keeps its guardian.
// A parent may take back only an account it made itself that still waits for approval (a delegate whose
// link was refused).
ApiResponse Procedures::deleteAccountIfUnlinked(const QString& targetId) {
    if (!m_access.isAdmin() && !m_access.isFamily()) throw refused(u"delete_account_if_unlinked"_s);
    const auto target = m_access.profileById(targetId);
    if (!target) return ApiResponse::json(200, QJsonValue(false));
    if (target->value(u"school_id"_s).toString() != m_access.schoolId() ||
        target->value(u"role"_s).toString() == u"ADMIN"_s)
        throw refused(u"delete_account_if_unlinked"_s);
    if (!m_access.isAdmin() &&
        (target->value(u"is_approved"_s).toBool() ||
         m_store
             .query(u"SELECT 1 FROM auth_account_creators WHERE profile_id = ? AND created_by = ? LIMIT 1"_s,
                    {targetId, m_access.userId()})
             .isEmpty()))
        throw refused(u"delete_account_if_unlinked"_s);
    const auto naming = m_store.query(
        u"SELECT 1 FROM children WHERE school_id = ? AND (parent_id = ? OR EXISTS (SELECT 1 FROM "
        "json_each(guardian_ids) WHERE value = ?)) LIMIT 1"_s,
        {m_access.schoolId(), targetId, targetId});
    if (!naming.isEmpty()) return ApiResponse::json(200, QJsonValue(false));
    personLinks::removePerson(m_store, m_accounts, targetId);
    return ApiResponse::json(200, QJsonValue(true));
}

ApiResponse Procedures::nextInvoiceNumber(const QString& schoolId) {
    if (!m_access.isAdmin() || schoolId.isEmpty() || schoolId != m_access.schoolId())
        throw refused(u"get_next_invoice_number"_s);
    const int year = schoolNow(m_store, schoolId).date().year();
    return ApiResponse::json(200, QJsonValue(takeInvoiceNumber(m_store, schoolId, year)));
}

// Per chat of the school, the messages others sent that the caller has not read, for the chats the caller
// may read: the counters a chat list shows, without sending every message of the school's history.
ApiResponse Procedures::chatUnreadCounts(const QString& schoolId) {
    if (!m_access.isApproved() || schoolId.isEmpty() || schoolId != m_access.schoolId())
        throw refused(u"chat_unread_counts"_s);
    const QString me = m_access.userId();
    // Read from the kept counts: the cost is the school's rooms, whatever the length of its history.
    const auto groups = m_store.query(ChatUnreadTally::unreadQuery(), {me, schoolId});
    QJsonArray out;
    for (const auto& group : groups) {
        const QJsonValue target = group.at(1).isNull() ? QJsonValue() : QJsonValue(group.at(1).toString());
        // Who may read a chat depends on its scope and target alone, so one row stands for the group.
        const QJsonObject chat{
            {u"school_id"_s, schoolId}, {u"scope"_s, group.at(0).toString()}, {u"target_id"_s, target}};
        if (!m_access.canRead(u"chat_messages"_s, chat)) continue;
        QJsonObject counted = chat;
        counted.remove(u"school_id"_s);
        counted.insert(u"count"_s, group.at(2).toLongLong());
        out.append(counted);
    }
    return ApiResponse::json(200, out);
}

} // namespace server
