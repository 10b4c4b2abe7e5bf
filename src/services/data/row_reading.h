#pragma once

// Turning the rows of a data API answer into records, and records into the rows of an insert. One row
// that cannot be read fails the whole list: the reader's error reaches the caller.

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <utility>

namespace services {

template <typename Reader> auto readRows(const QJsonValue& rows, Reader&& read) {
    using Record = decltype(read(std::declval<const QJsonObject&>()));
    QList<Record> records;
    const QJsonArray array = rows.toArray();
    records.reserve(array.size());
    for (const auto& row : array)
        records.append(read(row.toObject()));
    return records;
}

// The rows of `records` as each writes itself for an insert into the school's table.
template <typename Record> QJsonArray insertRows(const QList<Record>& records, const QString& schoolId) {
    QJsonArray rows;
    for (const Record& record : records)
        rows.append(record.toInsertJson(schoolId));
    return rows;
}

} // namespace services
