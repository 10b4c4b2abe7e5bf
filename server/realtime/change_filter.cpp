/*
 * Parses a postgres_changes filter string into a ChangeFilter and tests rows against it. parse
 * splits the text at the first '=' and at the first '.' after it, checks the column against the
 * TableDef and looks the operator up in a fixed table; for in, it also splits a parenthesised
 * list. matches reads the column from a row and compares it with the stored values through
 * compare. compare treats numeric row values as numbers when the filter text parses as one, and
 * falls back to text otherwise. Null, missing, array and object values match no operator, neq
 * included.
 */
#include "realtime/change_filter.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace server {

namespace {

// parse refuses longer lists outright rather than truncating them.
constexpr int kMaxInValues = 100;

// Operator names are case-sensitive, so "EQ" yields nullopt.
std::optional<ChangeFilter::Op> opNamed(const QString& name) {
    static const QHash<QString, ChangeFilter::Op> ops{
        {u"eq"_s, ChangeFilter::Op::Eq}, {u"neq"_s, ChangeFilter::Op::Neq},
        {u"lt"_s, ChangeFilter::Op::Lt}, {u"lte"_s, ChangeFilter::Op::Lte},
        {u"gt"_s, ChangeFilter::Op::Gt}, {u"gte"_s, ChangeFilter::Op::Gte},
        {u"in"_s, ChangeFilter::Op::In}};
    const auto it = ops.constFind(name);
    if (it == ops.constEnd()) return std::nullopt;
    return *it;
}

// `(a,b)` or `("a","b")`; nullopt when unbalanced quotes or no parentheses.
std::optional<QStringList> inList(const QString& text) {
    // Example: (a,"b,c",d) yields a, b,c and d. Unquoted items are trimmed, while quoted ones keep
    // their spaces and commas, and a backslash inside quotes takes the next character literally.
    // (a,) yields a and an empty string.
    if (text.size() < 2 || !text.startsWith(u'(') || !text.endsWith(u')')) return std::nullopt;
    const QString inner = text.mid(1, text.size() - 2);
    QStringList values;
    QString current;
    bool quoted = false;
    bool wasQuoted = false;
    for (qsizetype i = 0; i < inner.size(); ++i) {
        const QChar c = inner.at(i);
        if (quoted) {
            if (c == u'\\' && i + 1 < inner.size()) {
                current += inner.at(++i);
            } else if (c == u'"') {
                quoted = false;
            } else {
                current += c;
            }
        } else if (c == u'"') {
            quoted = true;
            wasQuoted = true;
        } else if (c == u',') {
            values.append(wasQuoted ? current : current.trimmed());
            current.clear();
            wasQuoted = false;
        } else {
            current += c;
        }
    }
    if (quoted) return std::nullopt;
    // Skipped only for (), so an empty list stays empty and parse refuses it.
    if (!inner.isEmpty()) values.append(wasQuoted ? current : current.trimmed());
    return values;
}

// A row value as the text a filter compares with; nullopt for null (which no filter matches).
std::optional<QString> textOf(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? u"true"_s : u"false"_s;
    case QJsonValue::Double:
        // With 17 significant digits, 0.1 prints as 0.10000000000000001. This text is used only
        // when compare could not read the filter value as a number.
        return QString::number(value.toDouble(), 'g', 17);
    default:
        return std::nullopt;
    }
}

// <0, 0, >0; numbers compare as numbers, everything else as text (canonical dates sort as text).
int compare(const QJsonValue& value, const QString& filterValue) {
    // Example: row value 10 against filter "9" gives 1 here, whereas text ordering would put "10"
    // before "9".
    if (value.isDouble()) {
        bool ok = false;
        const double wanted = filterValue.toDouble(&ok);
        if (ok) {
            const double have = value.toDouble();
            return have < wanted ? -1 : (have > wanted ? 1 : 0);
        }
    }
    // The filter text is lowercased, so "TRUE" equals a true value.
    if (value.isBool()) {
        const QString have = value.toBool() ? u"true"_s : u"false"_s;
        return have.compare(filterValue.toLower());
    }
    // Reached for strings, and for numbers when the filter text is not numeric. The comparison is
    // case-sensitive, by UTF-16 code unit.
    return textOf(value).value_or(QString()).compare(filterValue);
}

} // namespace

std::optional<ChangeFilter> ChangeFilter::parse(const QString& text, const TableDef& table) {
    const qsizetype eq = text.indexOf(u'=');
    // A result of 0 or less refuses both a missing '=' and an empty column name such as "=eq.1".
    if (eq <= 0) return std::nullopt;
    // The value is everything after the first dot that follows '=', so "price=eq.1.5" keeps "1.5"
    // whole.
    const qsizetype dot = text.indexOf(u'.', eq + 1);
    if (dot < 0) return std::nullopt;

    ChangeFilter filter;
    filter.m_column = text.left(eq).trimmed();
    if (!table.hasColumn(filter.m_column)) return std::nullopt;
    const auto op = opNamed(text.mid(eq + 1, dot - eq - 1));
    if (!op) return std::nullopt;
    filter.m_op = *op;
    const QString value = text.mid(dot + 1);
    if (filter.m_op == Op::In) {
        auto values = inList(value);
        if (!values || values->isEmpty() || values->size() > kMaxInValues) return std::nullopt;
        filter.m_values = *values;
    } else {
        // Values other than in keep any surrounding spaces and quotes exactly as sent.
        filter.m_values = {value};
    }
    return filter;
}

bool ChangeFilter::matches(const QJsonObject& row) const {
    const QJsonValue value = row.value(m_column);
    if (value.isNull() || value.isUndefined() || value.isArray() || value.isObject()) return false;
    // parse always stores at least one value, so first() has an element.
    const QString& first = m_values.first();
    switch (m_op) {
    case Op::Eq:
        return compare(value, first) == 0;
    case Op::Neq:
        return compare(value, first) != 0;
    case Op::Lt:
        return compare(value, first) < 0;
    case Op::Lte:
        return compare(value, first) <= 0;
    case Op::Gt:
        return compare(value, first) > 0;
    case Op::Gte:
        return compare(value, first) >= 0;
    case Op::In:
        for (const auto& candidate : m_values)
            if (compare(value, candidate) == 0) return true;
        return false;
    }
    // Not reached for the listed operators; it gives every path a return value.
    return false;
}

} // namespace server
