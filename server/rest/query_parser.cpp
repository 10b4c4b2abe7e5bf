#include "rest/query_parser.h"

#include "rest/api_error.h"

using namespace Qt::StringLiterals;

namespace server {

namespace {

QString decodeComponent(QByteArray raw) {
    raw.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(raw));
}

// Splits on `separator` outside double quotes and parentheses/braces.
QStringList splitTopLevel(const QString& text, QChar separator) {
    QStringList parts;
    QString current;
    int depth = 0;
    bool quoted = false;
    for (int i = 0; i < text.size(); ++i) {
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
        else if (c == u'(' || c == u'{' || c == u'[')
            ++depth;
        else if (c == u')' || c == u'}' || c == u']')
            --depth;
        if (c == separator && depth == 0) {
            parts.append(current);
            current.clear();
            continue;
        }
        current += c;
    }
    if (quoted || depth != 0) throw ApiError::parse(u"unbalanced quotes or parentheses"_s, text);
    parts.append(current);
    return parts;
}

QString unquote(const QString& text) {
    if (text.size() < 2 || !text.startsWith(u'"') || !text.endsWith(u'"')) return text;
    QString out;
    for (int i = 1; i < text.size() - 1; ++i) {
        QChar c = text.at(i);
        if (c == u'\\' && i + 1 < text.size() - 1) c = text.at(++i);
        out += c;
    }
    return out;
}

bool isIdentifier(const QString& s) {
    if (s.isEmpty()) return false;
    for (const QChar c : s)
        if (!(c.isLetterOrNumber() || c == u'_')) return false;
    return true;
}

std::optional<FilterOp> opFromName(const QString& name) {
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
    if (inner.trimmed().isEmpty()) return {};
    QStringList items;
    for (const auto& part : splitTopLevel(inner, u','))
        items.append(unquote(part.trimmed()));
    return items;
}

// `[not.]op.value` → condition on `column`. Inside logic trees values may be quoted.
FilterNode parseCondition(const QString& column, const QString& expression, bool inLogicTree) {
    FilterNode node;
    node.column = column;
    QString rest = expression;
    if (rest.startsWith(u"not."_s)) {
        node.negated = true;
        rest = rest.mid(4);
    }
    const qsizetype dot = rest.indexOf(u'.');
    const QString opName = dot < 0 ? rest : rest.left(dot);
    const auto op = opFromName(opName);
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
        if (value.startsWith(u'['))
            node.values = parseList(value, u'[', u']', expression);
        else
            node.values = parseList(value, u'{', u'}', expression);
        break;
    case FilterOp::Is: {
        const QString v = value.toLower();
        if (v != u"null"_s && v != u"true"_s && v != u"false"_s && v != u"unknown"_s)
            throw ApiError::parse(u"failed to parse filter (%1)"_s.arg(expression),
                                  u"is expects null, true, false or unknown"_s);
        node.value = v;
        break;
    }
    default:
        node.value = inLogicTree ? unquote(value) : value;
        break;
    }
    return node;
}

FilterNode parseLogicBody(FilterNode::Type type, bool negated, const QString& body, const QString& whole);

FilterNode parseLogicItem(const QString& item, const QString& whole) {
    QString text = item.trimmed();
    bool negated = false;
    if (text.startsWith(u"not.and("_s) || text.startsWith(u"not.or("_s)) {
        negated = true;
        text = text.mid(4);
    }
    if (text.startsWith(u"and("_s) || text.startsWith(u"or("_s)) {
        const bool isAnd = text.startsWith(u"and("_s);
        return parseLogicBody(isAnd ? FilterNode::Type::And : FilterNode::Type::Or, negated,
                              text.mid(isAnd ? 3 : 2), whole);
    }
    const qsizetype dot = text.indexOf(u'.');
    if (dot <= 0) throw ApiError::parse(u"failed to parse logic tree (%1)"_s.arg(whole), text);
    const QString column = text.left(dot);
    if (!isIdentifier(column)) throw ApiError::parse(u"failed to parse logic tree (%1)"_s.arg(whole), text);
    return parseCondition(column, text.mid(dot + 1), true);
}

FilterNode parseLogicBody(FilterNode::Type type, bool negated, const QString& body, const QString& whole) {
    if (body.size() < 2 || !body.startsWith(u'(') || !body.endsWith(u')'))
        throw ApiError::parse(u"failed to parse logic tree (%1)"_s.arg(whole), u"expected (…)"_s);
    FilterNode node;
    node.type = type;
    node.negated = negated;
    const QString inner = body.mid(1, body.size() - 2);
    if (inner.trimmed().isEmpty())
        throw ApiError::parse(u"failed to parse logic tree (%1)"_s.arg(whole), whole);
    for (const auto& item : splitTopLevel(inner, u','))
        node.children.append(parseLogicItem(item, whole));
    return node;
}

qint64 parseCount(const QString& name, const QString& value) {
    bool ok = false;
    const qint64 n = value.trimmed().toLongLong(&ok);
    if (!ok || n < 0) throw ApiError::parse(u"failed to parse %1 parameter (%2)"_s.arg(name, value));
    return n;
}

SelectItem parseSelectItem(const QString& rawItem, const QString& whole) {
    const QString text = rawItem.trimmed();
    const auto fail = [&] {
        return ApiError::parse(u"failed to parse select parameter (%1)"_s.arg(whole), text);
    };
    if (text.isEmpty()) throw fail();
    SelectItem item;
    if (text == u"*"_s) {
        item.type = SelectItem::Type::Star;
        return item;
    }
    QString head = text;
    QString body;
    const qsizetype paren = text.indexOf(u'(');
    if (paren >= 0) {
        if (!text.endsWith(u')')) throw fail();
        head = text.left(paren);
        body = text.mid(paren + 1, text.size() - paren - 2);
        item.type = SelectItem::Type::Embed;
    }
    const qsizetype colon = head.indexOf(u':');
    if (colon >= 0 && !(colon + 1 < head.size() && head.at(colon + 1) == u':')) {
        item.alias = head.left(colon).trimmed();
        head = head.mid(colon + 1).trimmed();
        if (!isIdentifier(item.alias)) throw fail();
    }
    const qsizetype cast = head.indexOf(u"::"_s);
    if (cast >= 0) head = head.left(cast); // casts are not supported; the value is returned as stored
    const qsizetype bang = head.indexOf(u'!');
    if (bang >= 0) {
        if (item.type != SelectItem::Type::Embed) throw fail();
        item.hint = head.mid(bang + 1).trimmed();
        head = head.left(bang);
        if (!isIdentifier(item.hint)) throw fail();
    }
    item.name = head.trimmed();
    if (!isIdentifier(item.name)) throw fail();
    if (item.type == SelectItem::Type::Embed) {
        if (body.trimmed().isEmpty()) {
            item.children.append(SelectItem{SelectItem::Type::Star, {}, {}, {}, {}});
        } else {
            for (const auto& child : splitTopLevel(body, u','))
                item.children.append(parseSelectItem(child, whole));
        }
    }
    return item;
}

} // namespace

QList<QPair<QString, QString>> QueryParser::decodePairs(const QByteArray& rawQuery) {
    QList<QPair<QString, QString>> pairs;
    for (const QByteArray& part : rawQuery.split('&')) {
        if (part.isEmpty()) continue;
        const qsizetype eq = part.indexOf('=');
        if (eq < 0)
            pairs.append({decodeComponent(part), QString()});
        else
            pairs.append({decodeComponent(part.left(eq)), decodeComponent(part.mid(eq + 1))});
    }
    return pairs;
}

QList<SelectItem> QueryParser::parseSelect(const QString& text) {
    QList<SelectItem> items;
    for (const auto& part : splitTopLevel(text, u','))
        items.append(parseSelectItem(part, text));
    return items;
}

FilterNode QueryParser::parseFilter(const QString& column, const QString& value) {
    return parseCondition(column, value, false);
}

FilterNode QueryParser::parseLogic(const QString& key, const QString& value) {
    bool negated = key.startsWith(u"not."_s);
    const QString op = negated ? key.mid(4) : key;
    return parseLogicBody(op == u"and"_s ? FilterNode::Type::And : FilterNode::Type::Or, negated, value,
                          key + u'=' + value);
}

QList<OrderTerm> QueryParser::parseOrder(const QString& text) {
    QList<OrderTerm> terms;
    for (const auto& raw : text.split(u',')) {
        const QStringList parts = raw.trimmed().split(u'.');
        OrderTerm term;
        term.column = parts.value(0);
        if (!isIdentifier(term.column)) throw ApiError::parse(u"failed to parse order (%1)"_s.arg(text), raw);
        for (int i = 1; i < parts.size(); ++i) {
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

ParsedQuery QueryParser::parse(const QByteArray& rawQuery) {
    ParsedQuery q;
    q.params = decodePairs(rawQuery);
    for (const auto& [key, value] : q.params) {
        if (key == u"select"_s) {
            q.hasSelect = true;
            q.select = parseSelect(value);
        } else if (key == u"order"_s) {
            q.order += parseOrder(value);
        } else if (key == u"limit"_s) {
            q.limit = parseCount(key, value);
        } else if (key == u"offset"_s) {
            q.offset = parseCount(key, value);
        } else if (key == u"on_conflict"_s) {
            for (const auto& c : value.split(u',')) {
                const QString name = c.trimmed();
                if (!isIdentifier(name))
                    throw ApiError::parse(u"failed to parse on_conflict (%1)"_s.arg(value));
                q.onConflict.append(name);
            }
        } else if (key == u"columns"_s || key == u"apikey"_s) {
            // The uniform arrays this API receives make the column list redundant.
        } else if (key == u"or"_s || key == u"and"_s || key == u"not.or"_s || key == u"not.and"_s) {
            q.filters.append(parseLogic(key, value));
        } else {
            if (!isIdentifier(key))
                throw ApiError::parse(u"failed to parse filter (%1)"_s.arg(key + u'=' + value));
            q.filters.append(parseFilter(key, value));
        }
    }
    return q;
}

} // namespace server
