#pragma once

// The WHERE of a read, written so that SQLite takes the index that costs what the read returns rather
// than the school's whole history:
// - a read that names a narrower key than the school (one child, one parent) is found by that key's
//   index, never by a school-wide one that merely spares the sort;
// - otherwise an or-filter ("pending of any age, or of the last month") whose every term an index
//   serves is read term by term, as `rowid IN (term UNION ALL term …)`.
// The rows are always those of SqlBuilder::where(table, filters).

#include "rest/query_model.h"
#include "rest/sql_fragment.h"
#include "schema/table_schema.h"

namespace server {

class ReadWhere {
public:
    // Throws what SqlBuilder::where throws.
    static SqlFragment of(const TableDef& table, const QList<FilterNode>& filters);
};

} // namespace server
