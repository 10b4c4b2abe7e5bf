/*
 * Two stored procedures on the daily_events table. One closes an entry, replacing a starting entry
 * with the new one; the other adds an entry that must follow the newest of its kind on the same
 * day. Both insert through one path that validates the row and applies the access policy. Both
 * treat an entry already stored exactly as sent as a repeat, answering with the stored row instead
 * of an error. Answers are one-element JSON arrays with status 200.
 */
#include "procedures/diary_procedures.h"

#include "access/table_rules.h"
#include "rest/api_error.h"
#include "schema/row_validator.h"
#include "schema/table_schema.h"
#include "schema/value_codec.h"

#include <QDate>
#include <QJsonArray>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace server {

namespace {

const QString closeName = u"close_daily_event"_s;
const QString addAfterName = u"add_daily_event_after"_s;

const TableDef& diary() {
    return *Schema::instance().table(u"daily_events"_s);
}

QJsonObject eventArgument(const QJsonObject& args) {
    const QJsonValue v = args.value(u"p_event"_s);
    if (!v.isObject())
        throw ApiError(ApiErrorKind::InvalidTextRepresentation, u"p_event must be an object"_s);
    return v.toObject();
}

// A text argument; null or absent reads as "".
QString idArgument(const QJsonObject& args, const QString& name, bool required) {
    // Absent or null is accepted only when not required; an empty string is refused either way.
    const QJsonValue v = args.value(name);
    if ((v.isNull() || v.isUndefined()) && !required) return {};
    if (!v.isString() || v.toString().isEmpty())
        throw ApiError(ApiErrorKind::InvalidTextRepresentation,
                       u"invalid input syntax for type text: \"%1\""_s.arg(name));
    return v.toString();
}

// Whether `stored` holds `row`'s values as the store keeps them (a JSON list compared by its content).
bool sameAsStored(const TableDef& table, const QJsonObject& row, const QJsonObject& stored) {
    // Each column of the row as sent is passed through the storage codec and back, so it is
    // compared in the form a stored row has.
    return std::all_of(table.columns.begin(), table.columns.end(), [&](const ColumnDef& column) {
        const QJsonValue kept =
            ValueCodec::fromStorage(column, ValueCodec::toStorage(column, row.value(column.name)));
        return kept == stored.value(column.name);
    });
}

ApiResponse oneRow(const QJsonObject& row) {
    return ApiResponse::json(200, QJsonArray{row});
}

} // namespace

DiaryProcedures::DiaryProcedures(RowStore& store, AccessPolicy& access)
    : m_store(store)
    , m_access(access) {}

const QHash<QString, QStringList>& DiaryProcedures::signatures() {
    static const QHash<QString, QStringList> names{{closeName, {u"p_event"_s, u"p_start_id"_s}},
                                                   {addAfterName, {u"p_after"_s, u"p_event"_s}}};
    return names;
}

// Any name other than the close procedure runs addAfter.
ApiResponse DiaryProcedures::call(const QString& name, const QJsonObject& args) {
    if (name == closeName) return closeEvent(idArgument(args, u"p_start_id"_s, true), eventArgument(args));
    return addAfter(eventArgument(args), idArgument(args, u"p_after"_s, false));
}

// Validation, the insert check and the write guard all run before the row is stored; the prepared
// row, not the input, is returned.
QJsonObject DiaryProcedures::insert(const QJsonObject& event) {
    const QJsonObject row = RowValidator::prepareInsert(diary(), event);
    if (!m_access.canInsert(diary().name, row)) throw ApiError::rowSecurity(diary().name);
    m_access.guardWrite(diary().name, row);
    m_store.insert(diary(), row);
    return row;
}

std::optional<QJsonObject> DiaryProcedures::storedAsSent(const QJsonObject& event) {
    const QJsonValue id = event.value(u"id"_s);
    // Without a string id no stored row can match, so the entry is treated as new.
    if (!id.isString()) return std::nullopt;
    const auto stored = m_store.select(diary(), {u"\"id\" = ?"_s, {id.toString()}});
    if (stored.isEmpty()) return std::nullopt;
    const QJsonObject row = RowValidator::prepareInsert(diary(), event);
    // A row that differs in any column, or one the caller could not insert, is not a repeat.
    if (!sameAsStored(diary(), row, stored.first()) || !m_access.canInsert(diary().name, row))
        return std::nullopt;
    return stored.first();
}

ApiResponse DiaryProcedures::closeEvent(const QString& startId, const QJsonObject& event) {
    const auto starts = m_store.select(diary(), {u"\"id\" = ?"_s, {startId}});
    if (starts.isEmpty()) {
        // Closed already by this very entry: the same close sent again.
        if (const auto landed = storedAsSent(event))
            return oneRow(m_access.readableRow(diary().name, *landed));
        throw ApiError::changedMeanwhile(u"the entry it closes was closed or deleted"_s);
    }
    const QJsonObject& start = starts.first();
    if (!m_access.canDelete(diary().name, start)) throw ApiError::permissionDenied(diary().name);
    // The entry closed and the closing entry must share child_id and type.
    if (rowText(start, u"child_id"_s) != rowText(event, u"child_id"_s) ||
        rowText(start, u"type"_s) != rowText(event, u"type"_s))
        throw ApiError(ApiErrorKind::Raised, u"the entry closed is not of the same child and type"_s);
    m_access.guardDelete(diary().name, start);
    // The new entry is inserted before the start is removed, so if the insert throws, the start
    // entry stays.
    const QJsonObject row = insert(event);
    m_store.remove(diary(), start);
    return oneRow(m_access.readableRow(diary().name, row));
}

ApiResponse DiaryProcedures::addAfter(const QJsonObject& event, const QString& afterId) {
    const QJsonObject prepared = RowValidator::prepareInsert(diary(), event);
    const QString child = rowText(prepared, u"child_id"_s);
    // This is checked on the prepared row, so an entry with no child is refused before the repeat
    // check.
    if (child.isEmpty())
        throw ApiError(ApiErrorKind::Raised, u"an entry that follows another is about one child"_s);
    // Stored already as sent: the same entry sent again, whatever has followed it since.
    if (const auto landed = storedAsSent(event)) return oneRow(m_access.readableRow(diary().name, *landed));
    // The entry's own day, as its author's clock wrote it (dates are local times without a zone).
    const QString day = rowText(prepared, u"date"_s).left(10);
    const QDate date = QDate::fromString(day, Qt::ISODate);
    // One day's entries for this school, child and type: dates from this day up to, but not
    // including, the next, compared as text.
    const auto sameDay = m_store.select(
        diary(),
        {u"\"school_id\" = ? AND \"child_id\" = ? AND \"type\" = ? AND \"date\" >= ? AND \"date\" < ?"_s,
         {rowText(prepared, u"school_id"_s), child, rowText(prepared, u"type"_s), day,
          date.addDays(1).toString(Qt::ISODate)}});
    // The entry followed must still be there with nothing later of its kind; of two at the same moment,
    // either may be the one the caller saw.
    QString followedAt;
    // followedAt stays empty when afterId is not among that day's entries.
    for (const auto& row : sameDay)
        if (rowText(row, u"id"_s) == afterId) followedAt = rowText(row, u"date"_s);
    // With no afterId, any entry that day counts as later, so adding without p_after needs the day
    // to hold none of this type. Otherwise only strictly later dates count, so an entry at the
    // same moment is allowed.
    const bool later = std::any_of(sameDay.begin(), sameDay.end(), [&](const QJsonObject& row) {
        return afterId.isEmpty() || rowText(row, u"date"_s) > followedAt;
    });
    // A named entry that is not found that day is refused as well.
    if (later || (!afterId.isEmpty() && followedAt.isEmpty())) {
        throw ApiError::changedMeanwhile(afterId.isEmpty()
                                             ? u"an entry of this type was recorded meanwhile"_s
                                             : u"the entry it follows is no longer the newest of its type"_s);
    }
    const QJsonObject row = insert(event);
    return oneRow(m_access.readableRow(diary().name, row));
}

} // namespace server
