#pragma once

// Comparing lists of records by their ids.

#include <QStringList>

namespace testsupport {

// The ids of records, in order.
template <typename List> QStringList idsOf(const List& records) {
    QStringList ids;
    for (const auto& record : records)
        ids.append(record.id);
    return ids;
}

inline QStringList sorted(QStringList list) {
    list.sort();
    return list;
}

} // namespace testsupport
