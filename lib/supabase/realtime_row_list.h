#pragma once

// The rows of a live table stream, kept by primary key: a reload replaces them, each
// change replaces, appends or removes the row whose key columns it names, so a change
// seen twice does no harm. view() sorts and cuts the list for emission.

#include "supabase/realtime_change.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <optional>

namespace supabase {

// In-memory order of a stream; the direction is always stated. Without nullsFirst, nulls
// go last when ascending and first when descending, as the data API places them.
struct StreamOrder {
    QString column;
    bool ascending = true;
    std::optional<bool> nullsFirst;
};

class RealtimeRowList {
public:
    explicit RealtimeRowList(QStringList keyColumns);

    void reset(const QJsonArray& rows);
    // True when the rows changed. A row or old key that lacks a key column is ignored.
    bool apply(const RealtimeChange& change);

    const QList<QJsonObject>& rows() const { return m_rows; }
    // The rows sorted by `order` (stable: ties keep their order) and cut to `limit`.
    QJsonArray view(const std::optional<StreamOrder>& order, std::optional<int> limit) const;

    // Orders two values of one column as the data API would (numbers by value, texts by code
    // point, false before true); -1, 0 or 1.
    static int compareValues(const QJsonValue& a, const QJsonValue& b, const StreamOrder& order);

private:
    bool hasKey(const QJsonObject& row) const;
    qsizetype indexOfKey(const QJsonObject& keySource) const;

    QStringList m_keyColumns;
    QList<QJsonObject> m_rows;
};

} // namespace supabase
