#pragma once

// Plans parsed filters and ordering against a table of the whitelist and writes the SQL:
// identifiers only from the schema, every value a bound parameter.

#include "rest/query_model.h"
#include "rest/sql_fragment.h"
#include "schema/table_schema.h"

namespace server {

class SqlBuilder {
public:
    // Throws ApiError 42703 for unknown columns, 22P02/22007 for values the column cannot hold.
    static SqlFragment where(const TableDef& table, const QList<FilterNode>& filters);
    static QString orderBy(const TableDef& table, const QList<OrderTerm>& order);

    static SqlFragment condition(const TableDef& table, const FilterNode& node);
    // `like` patterns: `*` and `%` are wildcards.
    static QString globPattern(const QString& likePattern);
    static QString likePattern(const QString& likePattern);
};

} // namespace server
