#pragma once

// How large a data API query may be. Everything here is checked before any SQL is built, and a
// query beyond a limit is refused with 400 PGRST100, so that no small request costs the server
// much more than its size and SQLite's own limits are never reached.

#include "rest/query_model.h"
#include "schema/table_schema.h"

#include <QtGlobal>

namespace server {

struct QueryLimits {
    // What SQLite accepts at all (its parser stack, expression depth and ORDER BY width): larger
    // settings are lowered to these.
    static constexpr int kNestingCeiling = 20;
    static constexpr int kConditionsCeiling = 900;
    static constexpr int kOrderTermsCeiling = 1000;

    // The raw (still percent-encoded) query string.
    qsizetype maxQueryBytes = 16 * 1024;
    // Brackets inside one `select=` or one `or=`/`and=` tree: `((…))` counts 2, `in.(…)` inside a tree 1.
    // The app's deepest tree has 2; SQLite stops at about 25 when every level is negated.
    int maxNestingDepth = 16;
    // Conditions of the whole query: every filter parameter and every condition inside a logic tree.
    // (SQLite's expression depth of 1,000 was reached by 1,001 AND-ed filters.)
    int maxConditions = 100;
    // Values of one `in.(…)` or `cs.{…}` list.
    int maxListValues = 1000;
    // `order=` terms, all `order` parameters together (SQLite stops at 2,000).
    int maxOrderTerms = 32;
    // Keys of one answer row once `*` is expanded: the selected columns plus every embedded column.
    int maxSelectColumns = 100;
    // Embedded tables of one select.
    int maxEmbeds = 4;

    // Throws ApiError PGRST100 when the select, once `*` is expanded against `table`, is too wide.
    // Unknown columns and relations are left for the planner to report.
    void checkSelect(const TableDef& table, const QList<SelectItem>& items) const;

    int nestingDepth() const { return qMin(maxNestingDepth, kNestingCeiling); }
    int conditions() const { return qMin(maxConditions, kConditionsCeiling); }
    int orderTerms() const { return qMin(maxOrderTerms, kOrderTermsCeiling); }
};

} // namespace server
