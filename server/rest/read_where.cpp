#include "rest/read_where.h"

#include "rest/query_parser.h"
#include "rest/row_store.h"
#include "rest/sql_builder.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace server {

namespace {

using Type = FilterNode::Type;

const QString kSchool = QStringLiteral("school_id");

bool pins(const FilterNode& node) {
    return node.type == Type::Condition && !node.negated && node.op == FilterOp::Eq;
}

// A comparison an index can seek to on its column.
bool seeks(const FilterNode& node) {
    if (node.type != Type::Condition || node.negated) return false;
    switch (node.op) {
    case FilterOp::Eq:
    case FilterOp::Gt:
    case FilterOp::Gte:
    case FilterOp::Lt:
    case FilterOp::Lte:
    case FilterOp::In:
        return true;
    case FilterOp::Is:
        return node.value == u"null"_s;
    default:
        return false;
    }
}

// "Not true" of a stored boolean (0, 1 or null) is "null or false": two seekable terms instead of one
// that no index serves.
QList<FilterNode> seekableForms(const TableDef& table, const FilterNode& term) {
    const ColumnDef* column = term.type == Type::Condition ? table.column(term.column) : nullptr;
    if (column && column->kind == ColumnKind::Bool && term.negated && term.op == FilterOp::Is &&
        (term.value == u"true"_s || term.value == u"false"_s)) {
        const QString other = term.value == u"true"_s ? u"false"_s : u"true"_s;
        return {QueryParser::parseFilter(term.column, u"is.null"_s),
                QueryParser::parseFilter(term.column, u"eq."_s + other)};
    }
    return {term};
}

// The columns a term's rows can be found by: its own, or those of its and-ed comparisons.
QStringList seekColumns(const FilterNode& term) {
    if (seeks(term)) return {term.column};
    QStringList columns;
    if (term.type == Type::And && !term.negated)
        for (const auto& child : term.children)
            if (seeks(child)) columns.append(child.column);
    return columns;
}

QList<QStringList> indexesOf(const TableDef& table) {
    QList<QStringList> all = table.indexes + table.uniques;
    all.append(table.primaryKey);
    return all;
}

bool leadsAnIndex(const QList<QStringList>& indexes, const QString& column) {
    return std::any_of(indexes.begin(), indexes.end(),
                       [&](const QStringList& index) { return !index.isEmpty() && index.first() == column; });
}

// An index seeks `column`: it leads with it, or with a pinned column just before it.
bool servedBy(const QList<QStringList>& indexes, const QString& column, const QStringList& pinned) {
    return leadsAnIndex(indexes, column) ||
           std::any_of(indexes.begin(), indexes.end(), [&](const QStringList& index) {
               return index.size() > 1 && index.at(1) == column && pinned.contains(index.first());
           });
}

// The rows of the or-filter at `at`, term by term; none when a term has no index to seek.
std::optional<SqlFragment> termByTerm(const TableDef& table, const QList<FilterNode>& filters, int at,
                                      const QStringList& pinned, const QList<QStringList>& indexes) {
    QList<FilterNode> terms;
    for (const auto& child : filters.at(at).children)
        terms += seekableForms(table, child);
    if (terms.size() < 2) return std::nullopt;
    for (const auto& term : std::as_const(terms)) {
        const QStringList columns = seekColumns(term);
        if (std::none_of(columns.begin(), columns.end(),
                         [&](const QString& column) { return servedBy(indexes, column, pinned); }))
            return std::nullopt;
    }

    QList<FilterNode> others = filters;
    others.removeAt(at);
    const SqlFragment common = SqlBuilder::where(table, others);
    const QString from = u"SELECT rowid FROM "_s + quoteIdentifier(table.name) + u" WHERE "_s;
    SqlFragment out;
    QStringList selects;
    for (const auto& term : std::as_const(terms)) {
        const SqlFragment part = SqlFragment::conjunction({common, SqlBuilder::condition(table, term)});
        selects.append(from + part.sql);
        out.binds += part.binds;
    }
    out.sql = u"rowid IN ("_s + selects.join(u" UNION ALL "_s) + u')';
    return out;
}

// The filters with the school's own condition kept out of index choice (unary plus), so the narrower
// key's index is the one taken.
SqlFragment schoolAside(const TableDef& table, const QList<FilterNode>& filters) {
    QList<SqlFragment> parts;
    for (const auto& f : filters) {
        SqlFragment part = SqlBuilder::condition(table, f);
        if (pins(f) && f.column == kSchool) part.sql.prepend(u'+');
        parts.append(part);
    }
    return SqlFragment::conjunction(parts);
}

} // namespace

SqlFragment ReadWhere::of(const TableDef& table, const QList<FilterNode>& filters) {
    QStringList pinned;
    for (const auto& f : filters)
        if (pins(f)) pinned.append(f.column);
    const QList<QStringList> indexes = indexesOf(table);

    const bool narrower =
        pinned.contains(kSchool) && std::any_of(pinned.begin(), pinned.end(), [&](const QString& column) {
            return column != kSchool && leadsAnIndex(indexes, column);
        });
    if (narrower) return schoolAside(table, filters);

    for (int at = 0; at < filters.size(); ++at) {
        if (filters.at(at).type != Type::Or || filters.at(at).negated) continue;
        if (auto split = termByTerm(table, filters, at, pinned, indexes)) return *split;
    }
    return SqlBuilder::where(table, filters);
}

} // namespace server
