#include "procedures/item_procedures.h"

#include "access/person_links.h"
#include "access/school_clock.h"
#include "access/table_rules.h"
#include "rest/api_error.h"
#include "schema/row_validator.h"
#include "schema/table_schema.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace server {

namespace {

const QString addGuardian = u"add_child_guardian"_s;
const QString removeGuardian = u"remove_child_guardian"_s;
const QString appendMedia = u"append_daily_event_media"_s;
const QString numberFeeName = u"number_school_fee"_s;
const QString setEducatorClassesName = u"set_educator_classes"_s;
const QString changeEducatorClassesName = u"change_educator_classes"_s;

QJsonObject numbered(const QJsonValue& number, const QJsonValue& year, const QDate& day) {
    return QJsonObject{{u"invoice_number"_s, number},
                       {u"invoice_year"_s, year},
                       {u"invoice_date"_s, day.toString(Qt::ISODate)}};
}

QString textArgument(const QJsonObject& args, const QString& name) {
    const QJsonValue v = args.value(name);
    if (!v.isString() || v.toString().isEmpty())
        throw ApiError(ApiErrorKind::InvalidTextRepresentation,
                       u"invalid input syntax for type text: \"%1\""_s.arg(name));
    return v.toString();
}

// A list of ids, each once, in the order given.
QStringList textList(const QJsonObject& args, const QString& name) {
    const QJsonValue list = args.value(name);
    if (!list.isArray())
        throw ApiError(ApiErrorKind::InvalidTextRepresentation, u"%1 must be an array"_s.arg(name));
    QStringList texts;
    for (const auto& item : list.toArray()) {
        if (!item.isString())
            throw ApiError(ApiErrorKind::InvalidTextRepresentation, u"%1 must hold texts"_s.arg(name));
        if (!texts.contains(item.toString())) texts.append(item.toString());
    }
    return texts;
}

} // namespace

ItemProcedures::ItemProcedures(RowStore& store, AccessPolicy& access)
    : m_store(store)
    , m_access(access) {}

const QHash<QString, QStringList>& ItemProcedures::signatures() {
    static const QHash<QString, QStringList> names{
        {addGuardian, {u"p_child_id"_s, u"p_guardian_id"_s}},
        {removeGuardian, {u"p_child_id"_s, u"p_guardian_id"_s}},
        {appendMedia, {u"p_event_id"_s, u"p_media"_s}},
        {numberFeeName, {u"p_fee_id"_s}},
        {setEducatorClassesName, {u"p_class_ids"_s, u"p_educator_id"_s}},
        {changeEducatorClassesName, {u"p_added"_s, u"p_educator_id"_s, u"p_removed"_s}}};
    return names;
}

ApiResponse ItemProcedures::call(const QString& name, const QJsonObject& args) {
    if (name == numberFeeName) return numberFee(textArgument(args, u"p_fee_id"_s));
    if (name == setEducatorClassesName)
        return setEducatorClasses(textArgument(args, u"p_educator_id"_s), textList(args, u"p_class_ids"_s));
    if (name == changeEducatorClassesName)
        return changeEducatorClasses(textArgument(args, u"p_educator_id"_s), textList(args, u"p_added"_s),
                                     textList(args, u"p_removed"_s));
    if (name == appendMedia) {
        const QJsonValue media = args.value(u"p_media"_s);
        if (!media.isArray())
            throw ApiError(ApiErrorKind::InvalidTextRepresentation, u"p_media must be an array"_s);
        return changeList(u"daily_events"_s, textArgument(args, u"p_event_id"_s), u"media_assets"_s,
                          [added = media.toArray()](QJsonArray current) {
                              for (const auto& item : added)
                                  current.append(item);
                              return current;
                          });
    }
    const QString guardian = textArgument(args, u"p_guardian_id"_s);
    const bool adding = name == addGuardian;
    // A child whose head left (their account deleted) gets one again from its guardians: left without,
    // it would be grouped with every other child without a head, as one family.
    const auto headed = [this](QJsonObject& child) {
        if (!rowText(child, u"parent_id"_s).isEmpty()) return;
        const QString head = personLinks::nextHead(m_access, child.value(u"guardian_ids"_s).toArray(),
                                                   rowText(child, u"school_id"_s));
        if (!head.isEmpty()) child.insert(u"parent_id"_s, head);
    };
    return changeList(
        u"children"_s, textArgument(args, u"p_child_id"_s), u"guardian_ids"_s,
        [&guardian, adding](QJsonArray current) {
            QJsonArray out;
            for (const auto& item : current)
                if (item.toString() != guardian) out.append(item);
            if (adding) out.append(guardian);
            return out;
        },
        adding ? std::function<void(QJsonObject&)>(headed) : std::function<void(QJsonObject&)>());
}

ApiResponse ItemProcedures::changeList(const QString& tableName, const QString& id, const QString& column,
                                       const std::function<QJsonArray(QJsonArray)>& change,
                                       const std::function<void(QJsonObject&)>& follow) {
    const TableDef& table = *Schema::instance().table(tableName);
    const auto rows = m_store.select(table, {u"\"id\" = ?"_s, {id}});
    if (rows.isEmpty()) return ApiResponse::json(200, QJsonArray());
    const QJsonObject& old = rows.first();
    QJsonObject row = old;
    row.insert(column, change(old.value(column).toArray()));
    switch (m_access.checkUpdate(tableName, old, row)) {
    case AccessPolicy::UpdateVerdict::Skip:
        return ApiResponse::json(200, QJsonArray());
    case AccessPolicy::UpdateVerdict::ColumnDenied:
        throw ApiError::permissionDenied(tableName);
    case AccessPolicy::UpdateVerdict::RowRuleBroken:
        throw ApiError::rowSecurity(tableName);
    case AccessPolicy::UpdateVerdict::Allowed:
        break;
    }
    if (follow) follow(row);
    RowValidator::checkRow(table, row);
    if (row != old) m_store.update(table, old, row);
    return ApiResponse::json(200, QJsonArray{m_access.readableRow(tableName, row)});
}

ApiResponse ItemProcedures::numberFee(const QString& feeId) {
    const TableDef& table = *Schema::instance().table(u"school_fees"_s);
    const auto rows = m_store.select(table, {u"\"id\" = ?"_s, {feeId}});
    if (!m_access.isAdmin() || rows.isEmpty() ||
        rows.first().value(u"school_id"_s).toString() != m_access.schoolId())
        throw ApiError(ApiErrorKind::PermissionDenied,
                       u"permission denied for function %1"_s.arg(numberFeeName));
    const QJsonObject& old = rows.first();
    if (old.value(u"is_confirmed_by_admin"_s).toBool())
        throw ApiError(ApiErrorKind::Raised, u"fee already confirmed"_s);
    // The day the invoice is dated, in the school's zone: its year is the number's.
    const QDate today = schoolNow(m_store, m_access.schoolId()).date();
    const int year = today.year();
    // A number given by an earlier attempt of this year is kept: a retry after a failure leaves no gap.
    // One of an earlier year is dropped (its year's counter has moved on): the fee takes this year's next.
    // A number kept before fees held their year is kept as it is, with no year.
    const QJsonValue kept = old.value(u"invoice_number"_s);
    const QJsonValue keptYear = old.value(u"invoice_year"_s);
    if (kept.isDouble() && (!keptYear.isDouble() || keptYear.toInteger() == year))
        return ApiResponse::json(200, numbered(kept, keptYear, today));
    QJsonObject row = old;
    const qint64 number = takeInvoiceNumber(m_store, m_access.schoolId(), year);
    row.insert(u"invoice_number"_s, number);
    row.insert(u"invoice_year"_s, year);
    m_store.update(table, old, row);
    return ApiResponse::json(200, numbered(number, year, today));
}

// The educator's links deleted and the new ones inserted in the request's one transaction, each judged
// by the rules of a delete and an insert of that row: a link the caller may not delete stays, as a
// delete of the table would leave it; a refused insert undoes the whole call.
ApiResponse ItemProcedures::setEducatorClasses(const QString& educatorId, const QStringList& classIds) {
    const TableDef& table = *Schema::instance().table(u"educator_classes"_s);
    if (!m_access.isAdmin())
        throw ApiError(ApiErrorKind::PermissionDenied,
                       u"permission denied for function %1"_s.arg(setEducatorClassesName));
    for (const auto& link : m_store.select(table, {u"\"educator_id\" = ?"_s, {educatorId}}))
        if (m_access.canDelete(table.name, link)) m_store.remove(table, link);
    QJsonArray links;
    for (const auto& classId : classIds) {
        const QJsonObject link = RowValidator::prepareInsert(
            table, QJsonObject{{u"educator_id"_s, educatorId}, {u"class_id"_s, classId}});
        if (!m_access.canInsert(table.name, link)) throw ApiError::rowSecurity(table.name);
        m_store.insert(table, link);
        links.append(link);
    }
    return ApiResponse::json(200, links);
}

// Only the links named change, on the links as they are now: one another administrator made meanwhile
// stays. A link already there is not made twice; one already gone is no error. Each is judged by the rules
// of an insert or a delete of that row, and a refused insert undoes the whole call.
ApiResponse ItemProcedures::changeEducatorClasses(const QString& educatorId, const QStringList& added,
                                                  const QStringList& removed) {
    const TableDef& table = *Schema::instance().table(u"educator_classes"_s);
    if (!m_access.isAdmin())
        throw ApiError(ApiErrorKind::PermissionDenied,
                       u"permission denied for function %1"_s.arg(changeEducatorClassesName));
    // An educator gone (or never of this school) is the caller's stale list, as for the list procedures.
    const TableDef& profiles = *Schema::instance().table(u"profiles"_s);
    const auto educator = m_store.select(profiles, {u"\"id\" = ?"_s, {educatorId}});
    if (educator.isEmpty() || educator.first().value(u"school_id"_s).toString() != m_access.schoolId() ||
        educator.first().value(u"role"_s).toString() != u"EDUCATOR"_s)
        return ApiResponse::json(200, QJsonArray());
    QStringList linked;
    for (const auto& link : m_store.select(table, {u"\"educator_id\" = ?"_s, {educatorId}})) {
        const QString classId = link.value(u"class_id"_s).toString();
        if (removed.contains(classId) && !added.contains(classId) && m_access.canDelete(table.name, link))
            m_store.remove(table, link);
        else
            linked.append(classId);
    }
    for (const auto& classId : added) {
        if (linked.contains(classId)) continue;
        const QJsonObject link = RowValidator::prepareInsert(
            table, QJsonObject{{u"educator_id"_s, educatorId}, {u"class_id"_s, classId}});
        if (!m_access.canInsert(table.name, link)) throw ApiError::rowSecurity(table.name);
        m_store.insert(table, link);
        linked.append(classId);
    }
    linked.sort();
    return ApiResponse::json(200,
                             QJsonArray{QJsonObject{{u"educator_id"_s, educatorId},
                                                    {u"class_ids"_s, QJsonArray::fromStringList(linked)}}});
}

qint64 takeInvoiceNumber(RowStore& store, const QString& schoolId, int year) {
    // A number a fee already holds (a counter behind the fees, as after a restore) is passed over.
    for (;;) {
        store.execute(u"INSERT INTO invoice_counters (school_id, year, last_number) VALUES (?, ?, 1) "
                      "ON CONFLICT (school_id, year) DO UPDATE SET last_number = last_number + 1"_s,
                      {schoolId, year});
        const qint64 number =
            store
                .query(u"SELECT last_number FROM invoice_counters WHERE school_id = ? AND year = ?"_s,
                       {schoolId, year})
                .first()
                .first()
                .toLongLong();
        const auto held = store.query(u"SELECT 1 FROM school_fees WHERE school_id = ? AND invoice_year = ? "
                                      "AND invoice_number = ? LIMIT 1"_s,
                                      {schoolId, year, number});
        if (held.isEmpty()) return number;
    }
}

} // namespace server
