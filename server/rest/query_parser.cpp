/*
 * Turns a raw query string into a ParsedQuery. decodePairs splits the string on `&` and on the
 * first `=`, and decodes each side; parse then routes each pair by its key to one Parser method.
 * One Parser serves a whole parse, so its counts of conditions and order terms add up over every
 * parameter, while the select column count restarts with each select. Select and logic trees are
 * read left to right, with a cursor `pos` that every recursive step advances. Every failure is
 * thrown as an ApiError built by ApiError::parse.
 */
#include "rest/query_parser.h"

#include "rest/api_error.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace server {

namespace {

QString decodeComponent(QByteArray raw) {
    // `+` becomes a space before percent-decoding, so an encoded `%2B` stays a literal plus; e.g.
    // `a+b%2Bc` gives `a b+c`.
    raw.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(raw));
}

bool opens(QChar c) {
    return c == u'(' || c == u'{' || c == u'[';
}

bool closes(QChar c) {
    return c == u')' || c == u'}' || c == u']';
}

void skipSpaces(const QString& text, qsizetype& pos) {
    while (pos < text.size() && text.at(pos).isSpace())
        ++pos;
}

// The deepest bracket nesting of `text` outside double quotes (a backslash escapes inside quotes).
int nestingDepth(const QString& text) {
    // The three bracket kinds are counted alike, without pairing; e.g.
    // `(a.eq.1,or(b.eq."(",c.eq.2))` gives 2, because the quoted `(` is skipped.
    int depth = 0;
    int deepest = 0;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            // The escaped character is skipped, so `\"` does not end the quoted run.
            if (c == u'\\')
                ++i;
            else if (c == u'"')
                quoted = false;
        } else if (c == u'"') {
            quoted = true;
        } else if (opens(c)) {
            deepest = std::max(deepest, ++depth);
        } else if (closes(c)) {
            --depth;
        }
    }
    return deepest;
}

ApiError unbalanced(const QString& text) {
    return ApiError::parse(u"unbalanced quotes or parentheses"_s, text);
}

// Splits on `separator` outside double quotes and parentheses/braces.
QStringList splitTopLevel(const QString& text, QChar separator) {
    QStringList parts;
    QString current;
    int depth = 0;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            current += c;
            if (c == u'\\' && i + 1 < text.size()) {
                current += text.at(++i);
            } else if (c == u'"') {
                quoted = false;
            }
            continue;
        }
        if (c == u'"')
            quoted = true;
        else if (opens(c))
            ++depth;
        else if (closes(c))
            --depth;
        // Only separators at depth 0 split, with quotes kept for unquote to remove; e.g.
        // `1,"a,b",{2,3}` gives `1`, `"a,b"` and `{2,3}`.
        if (c == separator && depth == 0) {
            parts.append(current);
            current.clear();
            continue;
        }
        current += c;
    }
    // An open quote or an unclosed bracket at the end rejects the whole text; an empty text still
    // yields one empty part.
    if (quoted || depth != 0) throw unbalanced(text);
    parts.append(current);
    return parts;
}

QString unquote(const QString& text) {
    // Only a text that both starts and ends with `"` is unquoted; anything else, including a lone
    // `"`, comes back as it is.
    if (text.size() < 2 || !text.startsWith(u'"') || !text.endsWith(u'"')) return text;
    // Never a null text: `""` is the empty text, which must not bind as SQL null.
    QString out = u""_s;
    for (qsizetype i = 1; i < text.size() - 1; ++i) {
        QChar c = text.at(i);
        // A backslash takes the next character literally, so `"x\"y"` becomes `x"y`.
        if (c == u'\\' && i + 1 < text.size() - 1) c = text.at(++i);
        out += c;
    }
    return out;
}

bool isIdentifier(const QString& s) {
    if (s.isEmpty()) return false;
    // Any letter or digit QChar accepts, in any script, plus underscore; a dot, dash or space
    // fails the check.
    for (const QChar c : s)
        if (!(c.isLetterOrNumber() || c == u'_')) return false;
    return true;
}

std::optional<FilterOp> opFromName(const QString& name) {
    // The names are matched exactly and are case-sensitive, so `EQ` is unknown.
    static const QList<QPair<QString, FilterOp>> ops{
        {u"eq"_s, FilterOp::Eq},     {u"neq"_s, FilterOp::Neq},     {u"gt"_s, FilterOp::Gt},
        {u"gte"_s, FilterOp::Gte},   {u"lt"_s, FilterOp::Lt},       {u"lte"_s, FilterOp::Lte},
        {u"like"_s, FilterOp::Like}, {u"ilike"_s, FilterOp::Ilike}, {u"is"_s, FilterOp::Is},
        {u"in"_s, FilterOp::In},     {u"cs"_s, FilterOp::Cs}};
    for (const auto& [n, op] : ops)
        if (n == name) return op;
    return std::nullopt;
}

QStringList parseList(const QString& text, QChar open, QChar close, const QString& whole) {
    if (text.size() < 2 || text.front() != open || text.back() != close)
        throw ApiError::parse(u"failed to parse filter (%1)"_s.arg(whole),
                              u"expected a list in %1%2"_s.arg(open, close));
    const QString inner = text.mid(1, text.size() - 2);
    // `()` and `( )` give an empty list, not a list with one empty item.
    if (inner.trimmed().isEmpty()) return {};
    QStringList items;
    // Items are split at top level, trimmed and then unquoted; e.g. `(1, "a,b")` gives `1` and
    // `a,b`.
    for (const auto& part : splitTopLevel(inner, u','))
        items.append(unquote(part.trimmed()));
    return items;
}

qint64 parseCount(const QString& name, const QString& value) {
    bool ok = false;
    // Surrounding spaces are trimmed first. A fraction, any other text or a value beyond qint64
    // fails the conversion. Zero is accepted.
    const qint64 n = value.trimmed().toLongLong(&ok);
    if (!ok || n < 0) throw ApiError::parse(u"failed to parse %1 parameter (%2)"_s.arg(name, value));
    return n;
}

// One parse of one query, counting what the limits bound. Every function reads each character of
// its text a fixed number of times (the trees are walked with a cursor, never re-split per level).
class Parser {
public:
    // The limits are held by reference, so a Parser must not outlive the QueryLimits it was given.
    explicit Parser(const QueryLimits& limits)
        : m_limits(limits) {}

    // A top-level filter value is never unquoted, so `eq."a"` compares against the text with its
    // quotes still in it.
    FilterNode filter(const QString& column, const QString& value) { return condition(column, value, false); }

    FilterNode logic(const QString& key, const QString& value) {
        // `not.` negates the whole group. Any key other than `and` (after `not.`) is taken as Or,
        // so only and/or keys should arrive here.
        const bool negated = key.startsWith(u"not."_s);
        const QString op = negated ? key.mid(4) : key;
        const QString whole = key + u'=' + value;
        // Depth is measured on the raw value before any parsing, so a deep tree is refused without
        // recursing into it.
        checkDepth(key, value);
        if (value.size() < 2 || !value.startsWith(u'(') || !value.endsWith(u')'))
            throw ApiError::parse(u"failed to parse logic tree (%1)"_s.arg(whole), u"expected (…)"_s);
        qsizetype pos = 0;
        // The outer `(` counts as depth 1; e.g. `(a.eq.1,and(b.eq.2,c.eq.3))` reaches depth 2
        // inside group.
        FilterNode node = group(op == u"and"_s ? FilterNode::Type::And : FilterNode::Type::Or, negated, value,
                                pos, 1, whole);
        // Anything after the outer group's `)`, as in `(a.eq.1)x`, is refused.
        if (pos != value.size())
            throw ApiError::parse(u"failed to parse logic tree (%1)"_s.arg(whole), whole);
        return node;
    }

    QList<SelectItem> select(const QString& text) {
        checkDepth(u"select"_s, text);
        // Unlike the condition and order counters, which run over the whole query, this count
        // starts again for each select parameter.
        m_selectColumns = 0;
        qsizetype pos = 0;
        QList<SelectItem> items = selectList(text, pos, 1, false);
        if (pos != text.size()) throw unbalanced(text);
        return items;
    }

    QList<OrderTerm> order(const QString& text) {
        QList<OrderTerm> terms;
        for (const auto& raw : text.split(u',')) {
            // The count runs over every order parameter handled by this Parser, so two `order=`
            // parameters of 20 terms each fail at term 33 under the default limit of 32.
            if (++m_orderTerms > m_limits.orderTerms())
                throw ApiError::parse(u"too many order terms"_s,
                                      u"at most %1 are accepted"_s.arg(m_limits.orderTerms()));
            // After the column may come asc or desc, only in second place, then one nulls option;
            // e.g. `name.desc.nullslast` gives descending with nullsFirst false, and a second
            // nulls option fails.
            const QStringList parts = raw.trimmed().split(u'.');
            OrderTerm term;
            term.column = parts.value(0);
            // An empty term, such as the one after a trailing comma, fails here because its column
            // is empty.
            if (!isIdentifier(term.column))
                throw ApiError::parse(u"failed to parse order (%1)"_s.arg(text), raw);
            for (qsizetype i = 1; i < parts.size(); ++i) {
                const QString& p = parts.at(i);
                if (p == u"asc"_s && i == 1)
                    term.descending = false;
                else if (p == u"desc"_s && i == 1)
                    term.descending = true;
                else if (p == u"nullsfirst"_s && !term.nullsFirst)
                    term.nullsFirst = true;
                else if (p == u"nullslast"_s && !term.nullsFirst)
                    term.nullsFirst = false;
                else
                    throw ApiError::parse(u"failed to parse order (%1)"_s.arg(text), raw);
            }
            terms.append(term);
        }
        return terms;
    }

private:
    void checkDepth(const QString& parameter, const QString& text) const {
        if (nestingDepth(text) > m_limits.nestingDepth()) throw tooDeep(parameter);
    }

    ApiError tooDeep(const QString& parameter) const {
        // The detail reports the effective limit, which is maxNestingDepth capped at
        // kNestingCeiling.
        return ApiError::parse(u"%1 nested too deeply"_s.arg(parameter),
                               u"at most %1 levels of brackets are accepted"_s.arg(m_limits.nestingDepth()));
    }

    // `[not.]op.value` → condition on `column`. Inside logic trees values may be quoted.
    FilterNode condition(const QString& column, const QString& expression, bool inLogicTree) {
        // Counting happens before parsing, so a condition beyond the limit reports the limit even
        // when it is malformed.
        if (++m_conditions > m_limits.conditions())
            throw ApiError::parse(u"too many filter conditions"_s,
                                  u"at most %1 are accepted"_s.arg(m_limits.conditions()));
        FilterNode node;
        node.column = column;
        QString rest = expression;
        // Only one leading `not.` is taken; `not.not.eq.1` then fails with `not` as an unknown
        // operator.
        if (rest.startsWith(u"not."_s)) {
            node.negated = true;
            rest = rest.mid(4);
        }
        const qsizetype dot = rest.indexOf(u'.');
        const QString opName = dot < 0 ? rest : rest.left(dot);
        const auto op = opFromName(opName);
        // A missing dot, as in a bare `eq`, fails even for a known operator. `eq.` passes, with an
        // empty value.
        if (!op || dot < 0)
            throw ApiError::parse(u"failed to parse filter (%1)"_s.arg(expression),
                                  u"unknown operator or missing value"_s);
        node.op = *op;
        const QString value = rest.mid(dot + 1);
        switch (node.op) {
        case FilterOp::In:
            node.values = parseList(value, u'(', u')', expression);
            break;
        case FilterOp::Cs:
            // `cs.[…]` and `cs.{…}` both give a list; any other value fails in parseList, which
            // then asks for `{}`.
            if (value.startsWith(u'['))
                node.values = parseList(value, u'[', u']', expression);
            else
                node.values = parseList(value, u'{', u'}', expression);
            break;
        case FilterOp::Is: {
            // The keyword is matched and stored in lower case, so `is.NULL` is kept as `null`.
            const QString v = value.toLower();
            if (v != u"null"_s && v != u"true"_s && v != u"false"_s && v != u"unknown"_s)
                throw ApiError::parse(u"failed to parse filter (%1)"_s.arg(expression),
                                      u"is expects null, true, false or unknown"_s);
            node.value = v;
            break;
        }
        default:
            // Quoted values are unquoted only inside logic trees. This also applies to like and
            // ilike patterns.
            node.value = inLogicTree ? unquote(value) : value;
            break;
        }
        // The check comes after the list is parsed, so a list over maxListValues is still split in
        // full before it is refused.
        if (node.values.size() > m_limits.maxListValues)
            throw ApiError::parse(
                u"too many values in a list"_s,
                u"%1 values, at most %2 are accepted"_s.arg(node.values.size()).arg(m_limits.maxListValues));
        return node;
    }

    // The group whose `(` is at `pos`; leaves `pos` after its `)`.
    FilterNode group(FilterNode::Type type, bool negated, const QString& text, qsizetype& pos, int depth,
                     const QString& whole) {
        // This guard sits beside checkDepth. `depth` counts only groups, while nestingDepth also
        // counted brackets inside values such as `in.(…)`.
        if (depth > m_limits.nestingDepth()) throw tooDeep(u"logic tree"_s);
        FilterNode node;
        node.type = type;
        node.negated = negated;
        ++pos; // '('
        skipSpaces(text, pos);
        // An empty group `()` is refused.
        if (pos < text.size() && text.at(pos) == u')')
            throw ApiError::parse(u"failed to parse logic tree (%1)"_s.arg(whole), whole);
        for (;;) {
            node.children.append(logicItem(text, pos, depth, whole));
            // Reaching the end without a `)` means the group was never closed.
            if (pos >= text.size()) throw unbalanced(whole);
            if (text.at(pos) == u')') break;
            // logicItem stops only at `,`, `)` or the end, so this steps over a `,`.
            ++pos; // ','
        }
        ++pos; // ')'
        return node;
    }

    // One item of a group; leaves `pos` at the `,` or `)` after it (or at the end of an unbalanced text).
    FilterNode logicItem(const QString& text, qsizetype& pos, int depth, const QString& whole) {
        skipSpaces(text, pos);
        const QStringView view(text);
        qsizetype start = pos;
        bool negated = false;
        // A `not.` prefix belongs to a group only when `and(` or `or(` follows it; otherwise the
        // item is read as a condition from its first character.
        if (view.mid(start).startsWith(u"not.and("_s) || view.mid(start).startsWith(u"not.or("_s)) {
            negated = true;
            start += 4;
        }
        const bool isAnd = view.mid(start).startsWith(u"and("_s);
        if (isAnd || view.mid(start).startsWith(u"or("_s)) {
            // pos is left on the group's `(`, which is 3 characters past the start for `and` and 2
            // for `or`.
            pos = start + (isAnd ? 3 : 2);
            FilterNode node = group(isAnd ? FilterNode::Type::And : FilterNode::Type::Or, negated, text, pos,
                                    depth + 1, whole);
            skipSpaces(text, pos);
            // After a nested group only `,`, `)` or the end may follow; e.g. `or(a.eq.1)x` fails
            // here.
            if (pos < text.size() && text.at(pos) != u',' && text.at(pos) != u')')
                throw ApiError::parse(u"failed to parse logic tree (%1)"_s.arg(whole), u"expected (…)"_s);
            return node;
        }
        // A condition runs to the `,` or `)` outside quotes and brackets.
        start = pos;
        int nested = 0;
        bool quoted = false;
        for (; pos < text.size(); ++pos) {
            const QChar c = text.at(pos);
            if (quoted) {
                if (c == u'\\' && pos + 1 < text.size())
                    ++pos;
                else if (c == u'"')
                    quoted = false;
            } else if (c == u'"') {
                quoted = true;
            } else if (opens(c)) {
                ++nested;
            } else if (closes(c)) {
                // A closer at level 0 ends the condition, but only `)` may do so; `a.eq.1]` is
                // unbalanced.
                if (nested == 0) {
                    if (c != u')') throw unbalanced(whole);
                    break;
                }
                --nested;
            } else if (c == u',' && nested == 0) {
                break;
            }
        }
        if (quoted || nested != 0) throw unbalanced(whole);
        // E.g. ` age.gte.18 ` trims to `age.gte.18`, giving column `age` and expression `gte.18`.
        const QString item = text.mid(start, pos - start).trimmed();
        const qsizetype dot = item.indexOf(u'.');
        // `dot <= 0` also refuses an item that starts with a dot, meaning one with no column.
        if (dot <= 0) throw ApiError::parse(u"failed to parse logic tree (%1)"_s.arg(whole), item);
        const QString column = item.left(dot);
        if (!isIdentifier(column))
            throw ApiError::parse(u"failed to parse logic tree (%1)"_s.arg(whole), item);
        return condition(column, item.mid(dot + 1), true);
    }

    // Items up to the end of `text` (top level) or up to the `)` closing an embedding (`nested`),
    // which is left at `pos`.
    QList<SelectItem> selectList(const QString& text, qsizetype& pos, int depth, bool nested) {
        // Each item leaves pos on `,`, `)` or the end. A `)` is left for selectItem, which
        // consumes it after the embedding.
        QList<SelectItem> items;
        for (;;) {
            items.append(selectItem(text, pos, depth));
            if (pos >= text.size()) {
                if (nested) throw unbalanced(text);
                return items;
            }
            if (text.at(pos) == u')') {
                // A top-level `)` has no embedding to close.
                if (!nested) throw unbalanced(text);
                return items;
            }
            ++pos; // ','
        }
    }

    // `[alias:]name[::cast][!hint][(items)]`; leaves `pos` at the `,` or `)` after it, or at the end.
    SelectItem selectItem(const QString& text, qsizetype& pos, int depth) {
        // Up to the `,`, `(` or `)` outside quotes and braces (which no valid item holds, but which
        // keep an item whole until it fails as a whole).
        const qsizetype start = pos;
        // `{}` and `[]` nest here only to keep an item whole; a closer without an opener fails at
        // once.
        int braces = 0;
        bool quoted = false;
        for (; pos < text.size(); ++pos) {
            const QChar c = text.at(pos);
            if (quoted) {
                if (c == u'\\' && pos + 1 < text.size())
                    ++pos;
                else if (c == u'"')
                    quoted = false;
            } else if (c == u'"') {
                quoted = true;
            } else if (braces > 0) {
                if (opens(c))
                    ++braces;
                else if (closes(c))
                    --braces;
            } else if (c == u'{' || c == u'[') {
                ++braces;
            } else if (c == u'}' || c == u']') {
                throw unbalanced(text);
            } else if (c == u',' || c == u'(' || c == u')') {
                break;
            }
        }
        if (quoted || braces != 0) throw unbalanced(text);
        QString head = text.mid(start, pos - start).trimmed();
        const auto fail = [&] {
            return ApiError::parse(u"failed to parse select parameter (%1)"_s.arg(text), head);
        };
        SelectItem item;
        const bool embed = pos < text.size() && text.at(pos) == u'(';
        // Every column or `*` is at least one key of the answer: a list longer than the limit fails early.
        if (!embed) countSelectColumn();
        if (embed) {
            if (depth + 1 > m_limits.nestingDepth()) throw tooDeep(u"select"_s);
            item.type = SelectItem::Type::Embed;
            ++pos; // '('
            skipSpaces(text, pos);
            // An empty embedding `t()` is read as `t(*)` and counted as one column.
            if (pos < text.size() && text.at(pos) == u')') {
                countSelectColumn();
                item.children.append(SelectItem{SelectItem::Type::Star, {}, {}, {}, {}});
            } else
                item.children = selectList(text, pos, depth + 1, true);
            // selectList returned at this `)`, so the cursor steps over it.
            ++pos; // ')'
            skipSpaces(text, pos);
            if (pos < text.size() && text.at(pos) != u',' && text.at(pos) != u')') throw fail();
        } else if (head.isEmpty()) {
            throw fail();
        } else if (head == u"*"_s) {
            item.type = SelectItem::Type::Star;
            return item;
        }
        const qsizetype colon = head.indexOf(u':');
        // A single `:` marks an alias and `::` marks a cast. E.g. `a:b::text` gives alias `a` and
        // name `b`, while `b::text` has no alias.
        if (colon >= 0 && !(colon + 1 < head.size() && head.at(colon + 1) == u':')) {
            item.alias = head.left(colon).trimmed();
            head = head.mid(colon + 1).trimmed();
            if (!isIdentifier(item.alias)) throw fail();
        }
        const qsizetype cast = head.indexOf(u"::"_s);
        if (cast >= 0) {
            // Casts are not supported (the value is returned as stored), but they are type names.
            for (const QChar c : QStringView(head).mid(cast + 2))
                if (c == u'"' || opens(c) || closes(c)) throw fail();
            head = head.left(cast);
        }
        const qsizetype bang = head.indexOf(u'!');
        if (bang >= 0) {
            // A `!hint` is allowed only on an embedding; e.g. `author:users!writer(name)` gives
            // alias `author`, name `users` and hint `writer`.
            if (!embed) throw fail();
            item.hint = head.mid(bang + 1).trimmed();
            head = head.left(bang);
            if (!isIdentifier(item.hint)) throw fail();
        }
        item.name = head.trimmed();
        if (!isIdentifier(item.name)) throw fail();
        return item;
    }

    void countSelectColumn() {
        // The limit used is maxSelectColumns itself; no ceiling caps it.
        if (++m_selectColumns > m_limits.maxSelectColumns)
            throw ApiError::parse(u"select list too long"_s,
                                  u"at most %1 columns are accepted"_s.arg(m_limits.maxSelectColumns));
    }

    const QueryLimits& m_limits;
    // m_conditions and m_orderTerms add up over every call on this Parser, while select resets
    // m_selectColumns.
    int m_conditions = 0;
    int m_orderTerms = 0;
    int m_selectColumns = 0;
};

} // namespace

QList<QPair<QString, QString>> QueryParser::decodePairs(const QByteArray& rawQuery) {
    QList<QPair<QString, QString>> pairs;
    for (const QByteArray& part : rawQuery.split('&')) {
        // Empty parts, from `&&` or a trailing `&`, are skipped.
        if (part.isEmpty()) continue;
        const qsizetype eq = part.indexOf('=');
        // A key with no `=` gets a null value. Only the first `=` splits, so `a=b=c` keeps `b=c`
        // as the value.
        if (eq < 0)
            pairs.append({decodeComponent(part), QString()});
        else
            pairs.append({decodeComponent(part.left(eq)), decodeComponent(part.mid(eq + 1))});
    }
    return pairs;
}

QList<SelectItem> QueryParser::parseSelect(const QString& text, const QueryLimits& limits) {
    // Each helper builds a fresh Parser, so its counters start at zero and exclude other
    // parameters.
    return Parser(limits).select(text);
}

FilterNode QueryParser::parseFilter(const QString& column, const QString& value, const QueryLimits& limits) {
    return Parser(limits).filter(column, value);
}

FilterNode QueryParser::parseLogic(const QString& key, const QString& value, const QueryLimits& limits) {
    return Parser(limits).logic(key, value);
}

QList<OrderTerm> QueryParser::parseOrder(const QString& text, const QueryLimits& limits) {
    return Parser(limits).order(text);
}

ParsedQuery QueryParser::parse(const QByteArray& rawQuery, const QueryLimits& limits) {
    // The length is checked on the raw, still-encoded bytes, before any decoding.
    if (rawQuery.size() > limits.maxQueryBytes)
        throw ApiError::parse(
            u"query string too long"_s,
            u"%1 bytes, at most %2 are accepted"_s.arg(rawQuery.size()).arg(limits.maxQueryBytes));
    Parser parser(limits);
    ParsedQuery q;
    q.params = decodePairs(rawQuery);
    // Parameters are handled in query order. A repeated `select`, `limit` or `offset` replaces the
    // earlier one, while repeated `order` terms are appended.
    for (const auto& [key, value] : q.params) {
        if (key == u"select"_s) {
            q.hasSelect = true;
            q.select = parser.select(value);
        } else if (key == u"order"_s) {
            q.order += parser.order(value);
        } else if (key == u"limit"_s) {
            q.limit = parseCount(key, value);
        } else if (key == u"offset"_s) {
            q.offset = parseCount(key, value);
        } else if (key == u"on_conflict"_s) {
            // Each comma-separated name must be an identifier, so an empty item, as in `a,,b`,
            // fails.
            for (const auto& c : value.split(u',')) {
                const QString name = c.trimmed();
                if (!isIdentifier(name))
                    throw ApiError::parse(u"failed to parse on_conflict (%1)"_s.arg(value));
                q.onConflict.append(name);
            }
        } else if (key == u"columns"_s || key == u"apikey"_s) {
            // The uniform arrays this API receives make the column list redundant.
        } else if (key == u"or"_s || key == u"and"_s || key == u"not.or"_s || key == u"not.and"_s) {
            // A logic tree becomes one more and-ed entry beside the plain column filters.
            q.filters.append(parser.logic(key, value));
        } else {
            // Any other key is taken as a column filter, and a key that is not an identifier, such
            // as `a.b`, is refused.
            if (!isIdentifier(key))
                throw ApiError::parse(u"failed to parse filter (%1)"_s.arg(key + u'=' + value));
            q.filters.append(parser.filter(key, value));
        }
    }
    return q;
}

} // namespace server
