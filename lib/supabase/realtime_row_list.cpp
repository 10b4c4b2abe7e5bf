/*
 * Holds a stream's rows as JSON objects in the order they arrived. Changes are matched to rows by
 * comparing the key columns in a linear search. view() works on a copy of the rows, sorts it and
 * cuts it for output, so the stored order never changes. Values are compared first by their JSON
 * kind and then by value within that kind. Nulls are placed by their own rule, which does not flip
 * with the direction.
 */
#include "supabase/realtime_row_list.h"

#include <QJsonDocument>
#include <algorithm>

namespace supabase {

namespace {

bool isNull(const QJsonValue& value) {
    // A missing column counts the same as a null.
    return value.isNull() || value.isUndefined();
}

template <typename T> int threeWay(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Values of different kinds (which one column should not hold) still get a fixed order.
int kindRank(const QJsonValue& value) {
    // For example, true against 3 gives rank 0 against 1, so a boolean sorts before a number when
    // ascending. Objects and arrays share rank 3.
    switch (value.type()) {
    case QJsonValue::Bool:
        return 0;
    case QJsonValue::Double:
        return 1;
    case QJsonValue::String:
        return 2;
    default:
        return 3;
    }
}

QByteArray jsonText(const QJsonValue& value) {
    // Only objects and arrays reach this, because nulls are handled before the kind comparison.
    // Any value that is not an object is compared as an array.
    if (value.isObject()) return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
}

} // namespace

RealtimeRowList::RealtimeRowList(QStringList keyColumns)
    : m_keyColumns(std::move(keyColumns)) {}

void RealtimeRowList::reset(const QJsonArray& rows) {
    m_rows.clear();
    m_rows.reserve(rows.size());
    for (const QJsonValue& row : rows)
        if (row.isObject()) m_rows.append(row.toObject());
}

bool RealtimeRowList::hasKey(const QJsonObject& row) const {
    // With no key columns, no row has a key, so apply() ignores every change.
    if (m_keyColumns.isEmpty()) return false;
    return std::all_of(m_keyColumns.cbegin(), m_keyColumns.cend(),
                       [&row](const QString& column) { return !isNull(row.value(column)); });
}

qsizetype RealtimeRowList::indexOfKey(const QJsonObject& keySource) const {
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const QJsonObject& row = m_rows.at(i);
        // Each key column must be equal in both kind and value: the number 1 and the string "1" do
        // not match.
        if (std::all_of(m_keyColumns.cbegin(), m_keyColumns.cend(),
                        [&](const QString& column) { return row.value(column) == keySource.value(column); }))
            return i;
    }
    return -1;
}

bool RealtimeRowList::apply(const RealtimeChange& change) {
    if (change.type == RealtimeChange::Type::Delete) {
        // A delete is matched only through the key columns of its old record.
        if (!hasKey(change.oldRecord)) return false;
        const qsizetype index = indexOfKey(change.oldRecord);
        if (index < 0) return false;
        m_rows.removeAt(index);
        return true;
    }
    if (!hasKey(change.record)) return false;
    // An update that changed the key itself names the old key: that row goes.
    if (change.type == RealtimeChange::Type::Update && hasKey(change.oldRecord)) {
        const qsizetype old = indexOfKey(change.oldRecord);
        if (old >= 0 && indexOfKey(change.record) != old) m_rows.removeAt(old);
    }
    const qsizetype index = indexOfKey(change.record);
    if (index >= 0) {
        // An identical record returns false, so a change seen twice causes no emission.
        if (m_rows.at(index) == change.record) return false;
        m_rows[index] = change.record;
    } else {
        // A new row goes to the end; any order comes only from view().
        m_rows.append(change.record);
    }
    return true;
}

int RealtimeRowList::compareValues(const QJsonValue& a, const QJsonValue& b, const StreamOrder& order) {
    const bool nullsFirst = order.nullsFirst.value_or(!order.ascending);
    // With ascending order and no nullsFirst, nullsFirst is false. So for a null a and b = 5, the
    // result is 1 and the null goes last. This return comes before the negation at the end, so
    // descending order does not flip it.
    if (isNull(a) || isNull(b)) {
        if (isNull(a) && isNull(b)) return 0;
        // Null placement does not flip with the direction.
        return isNull(a) == nullsFirst ? -1 : 1;
    }
    int result = threeWay(kindRank(a), kindRank(b));
    if (result == 0) {
        switch (a.type()) {
        case QJsonValue::Bool:
            result = threeWay(a.toBool(), b.toBool());
            break;
        case QJsonValue::Double:
            result = threeWay(a.toDouble(), b.toDouble());
            break;
        case QJsonValue::String:
            result = a.toString().compare(b.toString(), Qt::CaseSensitive);
            // QString::compare can return any sign-valued int, so it is reduced to -1, 0 or 1.
            result = result < 0 ? -1 : (result > 0 ? 1 : 0);
            break;
        default:
            result = threeWay(jsonText(a), jsonText(b));
        }
    }
    // Values 2 and 5 give -1 when ascending and 1 when descending.
    return order.ascending ? result : -result;
}

QJsonArray RealtimeRowList::view(const std::optional<StreamOrder>& order, std::optional<int> limit) const {
    QList<QJsonObject> rows = m_rows;
    if (order)
        std::stable_sort(rows.begin(), rows.end(), [&order](const QJsonObject& a, const QJsonObject& b) {
            return compareValues(a.value(order->column), b.value(order->column), *order) < 0;
        });
    // A negative limit is ignored, and a limit of 0 gives an empty array.
    if (limit && *limit >= 0 && rows.size() > *limit) rows.resize(*limit);
    QJsonArray out;
    for (const QJsonObject& row : rows)
        out.append(row);
    return out;
}

} // namespace supabase
