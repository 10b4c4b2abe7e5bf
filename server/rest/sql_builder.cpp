/*
 * Translates filter trees and order terms into SQL text plus bind values for one table. Every
 * column name is resolved through requireColumn before it is quoted, and every request value
 * travels in binds; list operands are bound as one JSON array and expanded by json_each. condition
 * recurses over groups and wraps each child in parentheses. where joins the top-level filters with
 * AND, and orderBy returns the terms without the ORDER BY keyword.
 */
#include "rest/sql_builder.h"

#include "rest/api_error.h"
#include "rest/row_store.h"
#include "schema/value_codec.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace server {

namespace {

// Throws unknownColumn when the name is absent, so the reference returned always names a schema
// column.
const ColumnDef& requireColumn(const TableDef& table, const QString& name) {
    const ColumnDef* c = table.column(name);
    if (!c) throw ApiError::unknownColumn(table.name, name);
    return *c;
}

bool isArrayKind(ColumnKind kind) {
    return kind == ColumnKind::TextArray || kind == ColumnKind::JsonArray;
}

QString jsonText(const QJsonArray& array) {
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// SQLite refuses LIKE and GLOB patterns over 50,000 bytes (SQLITE_MAX_LIKE_PATTERN_LENGTH).
constexpr qsizetype kMaxPatternBytes = 50000;

// Counts UTF-8 bytes, not characters: 20,000 three-byte characters make 60,000 bytes and fail. It
// runs on the converted pattern, which can be longer than the sent one because glob brackets grow
// one character into three.
QString checkedPattern(const QString& pattern) {
    if (pattern.toUtf8().size() > kMaxPatternBytes)
        throw ApiError::parse(u"pattern too long"_s,
                              u"like and ilike patterns may have at most %1 bytes"_s.arg(kMaxPatternBytes));
    return pattern;
}

} // namespace

// Builds a case-sensitive GLOB pattern. * and % become *, _ becomes ?, and a literal ? or [ is
// bracketed so GLOB reads it as itself. A backslash escapes the next character, and a trailing
// backslash stays as is. Example: a_\*%? gives a?[*]*[?].
QString SqlBuilder::globPattern(const QString& pattern) {
    QString out;
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == u'\\' && i + 1 < pattern.size()) {
            const QChar next = pattern.at(++i);
            if (next == u'*' || next == u'?' || next == u'[')
                out += u'[' + QString(next) + u']';
            else
                out += next;
        } else if (c == u'*' || c == u'%') {
            out += u'*';
        } else if (c == u'_') {
            out += u'?';
        } else if (c == u'?' || c == u'[') {
            out += u'[' + QString(c) + u']';
        } else {
            out += c;
        }
    }
    return out;
}

// Only * is mapped to %. LIKE's own % and _ stay wildcards, and a backslash escapes through the
// ESCAPE clause in condition. SQLite's LIKE ignores case for ASCII letters, which is why it serves
// ilike.
QString SqlBuilder::likePattern(const QString& pattern) {
    QString out = pattern;
    out.replace(u'*', u'%');
    return out;
}

SqlFragment SqlBuilder::condition(const TableDef& table, const FilterNode& node) {
    SqlFragment out;
    if (node.type != FilterNode::Type::Condition) {
        QList<SqlFragment> parts;
        for (const auto& child : node.children)
            parts.append(condition(table, child));
        // Every group type other than And is joined with OR.
        const QString glue = node.type == FilterNode::Type::And ? u" AND "_s : u" OR "_s;
        QStringList texts;
        for (const auto& p : parts) {
            texts.append(u'(' + p.sql + u')');
            out.binds += p.binds;
        }
        out.sql = texts.join(glue);
    } else {
        const ColumnDef& column = requireColumn(table, node.column);
        const QString id = quoteIdentifier(column.name);
        switch (node.op) {
        case FilterOp::Eq:
            out = {id + u" = ?"_s, {ValueCodec::filterValue(column, node.value)}};
            break;
        case FilterOp::Neq:
            out = {id + u" <> ?"_s, {ValueCodec::filterValue(column, node.value)}};
            break;
        case FilterOp::Gt:
            out = {id + u" > ?"_s, {ValueCodec::filterValue(column, node.value)}};
            break;
        case FilterOp::Gte:
            out = {id + u" >= ?"_s, {ValueCodec::filterValue(column, node.value)}};
            break;
        case FilterOp::Lt:
            out = {id + u" < ?"_s, {ValueCodec::filterValue(column, node.value)}};
            break;
        case FilterOp::Lte:
            out = {id + u" <= ?"_s, {ValueCodec::filterValue(column, node.value)}};
            break;
        case FilterOp::Like:
            out = {id + u" GLOB ?"_s, {checkedPattern(globPattern(node.value))}};
            break;
        case FilterOp::Ilike:
            out = {id + u" LIKE ? ESCAPE '\\'"_s, {checkedPattern(likePattern(node.value))}};
            break;
        case FilterOp::Is:
            // Needs no bind: null and unknown test IS NULL, true tests IS TRUE, and any other
            // value tests IS FALSE.
            if (node.value == u"null"_s || node.value == u"unknown"_s)
                out.sql = id + u" IS NULL"_s;
            else if (node.value == u"true"_s)
                out.sql = id + u" IS TRUE"_s;
            else
                out.sql = id + u" IS FALSE"_s;
            break;
        case FilterOp::In: {
            // An empty list becomes the constant 0, which matches no row, or every row when the
            // node is negated.
            if (node.values.isEmpty()) {
                out.sql = u"0"_s;
                break;
            }
            // The whole list is one bound JSON array: one parameter whatever its length.
            QJsonArray list;
            for (const auto& v : node.values)
                list.append(QJsonValue::fromVariant(ValueCodec::filterValue(column, v)));
            out = {id + u" IN (SELECT value FROM json_each(?))"_s, {jsonText(list)}};
            break;
        }
        case FilterOp::Cs: {
            // The column's stored text is read by json_each as an array. A row holding
            // ["a","b","c"] matches wanted a,c but not a,d, because d has no equal held value.
            // With no values, only a non-null array is required.
            if (!isArrayKind(column.kind))
                throw ApiError::parse(u"operator cs needs an array column"_s, column.name);
            out.sql = id + u" IS NOT NULL"_s;
            if (node.values.isEmpty()) break;
            // No wanted value is missing from the row's array.
            out.sql += u" AND NOT EXISTS (SELECT 1 FROM json_each(?) AS wanted WHERE NOT EXISTS "
                       "(SELECT 1 FROM json_each("_s +
                       id + u") AS held WHERE held.value = wanted.value))"_s;
            // Wanted values are bound as JSON strings as sent, without filterValue.
            out.binds.append(jsonText(QJsonArray::fromStringList(node.values)));
            break;
        }
        }
    }
    // Negation wraps groups and single conditions alike.
    if (node.negated) out.sql = u"NOT ("_s + out.sql + u')';
    return out;
}

// No filters give an empty fragment, which callers' conjunctions skip.
SqlFragment SqlBuilder::where(const TableDef& table, const QList<FilterNode>& filters) {
    QList<SqlFragment> parts;
    for (const auto& f : filters)
        parts.append(condition(table, f));
    return SqlFragment::conjunction(parts);
}

QString SqlBuilder::orderBy(const TableDef& table, const QList<OrderTerm>& order) {
    QStringList terms;
    for (const auto& term : order) {
        const ColumnDef& column = requireColumn(table, term.column);
        // Nulls go where PostgreSQL puts them: last when ascending, first when descending. A column that
        // never holds null needs no placement, and without one SQLite can take the order from an index.
        const bool nullsFirst = term.nullsFirst.value_or(term.descending);
        QString text = quoteIdentifier(column.name) + (term.descending ? u" DESC"_s : u" ASC"_s);
        // Nulls placed this way: a nullable column sorted descending with no explicit placement
        // gets DESC NULLS FIRST. An empty order list returns an empty string.
        if (!column.required) text += nullsFirst ? u" NULLS FIRST"_s : u" NULLS LAST"_s;
        terms.append(text);
    }
    return terms.join(u", "_s);
}

} // namespace server
