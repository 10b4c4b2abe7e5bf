#pragma once

// The `filter` of a postgres_changes binding: "column=op.value" with op one of
// eq neq lt lte gt gte in (`in.(a,b)` or `in.("a","b")`, at most 100 values), matched
// against a row as the data API returns it.

#include "schema/table_schema.h"

#include <QJsonObject>
#include <QStringList>
#include <optional>

namespace server {

class ChangeFilter {
public:
    enum class Op { Eq, Neq, Lt, Lte, Gt, Gte, In };

    // nullopt when the text is not a filter this server can apply to `table`.
    static std::optional<ChangeFilter> parse(const QString& text, const TableDef& table);

    bool matches(const QJsonObject& row) const;

    const QString& column() const { return m_column; }
    Op op() const { return m_op; }
    const QStringList& values() const { return m_values; }

private:
    QString m_column;
    Op m_op = Op::Eq;
    QStringList m_values; // one, except for `in`
};

} // namespace server
