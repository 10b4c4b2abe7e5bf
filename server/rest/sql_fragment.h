#pragma once

// A piece of SQL whose text comes only from the schema's whitelist and fixed keywords,
// with every outside value carried separately as a bound parameter.

#include <QString>
#include <QVariantList>

namespace server {

struct SqlFragment {
    QString sql;
    QVariantList binds;

    bool isEmpty() const { return sql.isEmpty(); }

    // Joins conditions with AND; empty parts are skipped.
    static SqlFragment conjunction(const QList<SqlFragment>& parts) {
        SqlFragment out;
        for (const auto& p : parts) {
            if (p.isEmpty()) continue;
            if (!out.sql.isEmpty()) out.sql += QStringLiteral(" AND ");
            out.sql += QStringLiteral("(") + p.sql + QStringLiteral(")");
            out.binds += p.binds;
        }
        return out;
    }
};

// A read's condition and the rows it reads them from (empty: the table itself; see RowStore).
struct ReadFrom {
    SqlFragment where;
    SqlFragment from;
};

} // namespace server
