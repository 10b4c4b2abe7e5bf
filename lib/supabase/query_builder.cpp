/*
 * Collects a data API call on one table and turns it into a PreparedRequest. The chained setters
 * only record state: columns, filter pairs in call order, order terms, paging, write method and
 * body, and cardinality. request() builds the query string (select, filters, order, limit, offset,
 * on_conflict), picks the HTTP verb and headers, and serializes the body. execute() hands that
 * request to the client. select and setWrite each check the other, so asking for rows back works
 * whichever is called first.
 */
#include "supabase/query_builder.h"

#include "supabase/http_transport.h"
#include "supabase/supabase_client.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace supabase {

QueryBuilder::QueryBuilder(SupabaseClient* client, QString table)
    : m_client(client)
    , m_table(std::move(table)) {}

QueryBuilder& QueryBuilder::select(const QString& columns) {
    m_select = encoding::stripBlanks(columns);
    // When a write was set before select, the written rows are asked for here. setWrite makes the
    // same check for the opposite order.
    if (m_method != Method::Get) m_returning = true;
    return *this;
}

QueryBuilder& QueryBuilder::addFilter(const QString& column, const QString& text) {
    // Filters are appended, never replaced: eq("a", 1).eq("a", 2) sends both a=eq.1 and a=eq.2.
    m_filters.append({column, text});
    return *this;
}

QueryBuilder& QueryBuilder::eq(const QString& column, const QVariant& value) {
    // eq("age", 5) gives the pair ("age", "eq.5"); an invalid QVariant gives "eq.null".
    return addFilter(column, u"eq."_s + encoding::renderValue(value));
}
QueryBuilder& QueryBuilder::neq(const QString& column, const QVariant& value) {
    return addFilter(column, u"neq."_s + encoding::renderValue(value));
}
QueryBuilder& QueryBuilder::gt(const QString& column, const QVariant& value) {
    return addFilter(column, u"gt."_s + encoding::renderValue(value));
}
QueryBuilder& QueryBuilder::gte(const QString& column, const QVariant& value) {
    return addFilter(column, u"gte."_s + encoding::renderValue(value));
}
QueryBuilder& QueryBuilder::lt(const QString& column, const QVariant& value) {
    return addFilter(column, u"lt."_s + encoding::renderValue(value));
}
QueryBuilder& QueryBuilder::lte(const QString& column, const QVariant& value) {
    return addFilter(column, u"lte."_s + encoding::renderValue(value));
}
QueryBuilder& QueryBuilder::like(const QString& column, const QString& pattern) {
    // The pattern is used as written, without renderValue.
    return addFilter(column, u"like."_s + pattern);
}
QueryBuilder& QueryBuilder::ilike(const QString& column, const QString& pattern) {
    return addFilter(column, u"ilike."_s + pattern);
}
QueryBuilder& QueryBuilder::is(const QString& column, const QVariant& value) {
    return addFilter(column, u"is."_s + encoding::renderValue(value));
}
QueryBuilder& QueryBuilder::in(const QString& column, const QStringList& values) {
    // in("id", {"a","b"}) gives in.("a","b").
    return addFilter(column, u"in.("_s + encoding::renderQuotedList(values) + u')');
}
QueryBuilder& QueryBuilder::contains(const QString& column, const QStringList& values) {
    return addFilter(column, u"cs.{"_s + encoding::renderQuotedList(values) + u'}');
}
QueryBuilder& QueryBuilder::contains(const QString& column, const QJsonValue& json) {
    // A JSON object or array goes as compact JSON, e.g. cs.{"k":1}; a JSON string goes as plain
    // text.
    return addFilter(column, u"cs."_s + encoding::renderValue(json));
}

// For "in", a list becomes a parenthesized quoted list. For "cs", a QVariantList or QStringList
// becomes a braced one, while JSON arrays fall through to renderValue and go as JSON text, as
// contains(QJsonValue) does. not_("s", "in", QStringList{"a","b"}) gives not.in.("a","b").
QueryBuilder& QueryBuilder::not_(const QString& column, const QString& op, const QVariant& value) {
    QString rendered;
    if (op == u"in"_s && encoding::isList(value))
        rendered = u'(' + encoding::renderQuotedList(value) + u')';
    else if (op == u"cs"_s && encoding::isList(value) && value.metaType().id() != QMetaType::QJsonArray &&
             value.metaType().id() != QMetaType::QJsonValue)
        rendered = u'{' + encoding::renderQuotedList(value) + u'}';
    else
        rendered = encoding::renderValue(value);
    return addFilter(column, u"not."_s + op + u'.' + rendered);
}

QueryBuilder& QueryBuilder::filter(const QString& column, const QString& op, const QString& rawValue) {
    // The op and rawValue are joined unchanged.
    return addFilter(column, op + u'.' + rawValue);
}

QueryBuilder& QueryBuilder::orFilter(const QString& expression) {
    // "or" takes the column slot: "a.is.null, b.eq.1" becomes the pair ("or",
    // "(a.is.null,b.eq.1)").
    return addFilter(u"or"_s, u'(' + encoding::stripBlanksAroundSeparators(expression) + u')');
}

QueryBuilder& QueryBuilder::order(const QString& column, bool ascending, std::optional<bool> nullsFirst) {
    // order("name", false, true) gives "name.desc.nullsfirst"; request() joins the terms with
    // commas in call order.
    QString term = column + (ascending ? u".asc"_s : u".desc"_s);
    if (nullsFirst) term += *nullsFirst ? u".nullsfirst"_s : u".nullslast"_s;
    m_order.append(term);
    return *this;
}

QueryBuilder& QueryBuilder::limit(int count) {
    // The count is sent as given; a later call replaces it.
    m_limit = count;
    return *this;
}

QueryBuilder& QueryBuilder::offset(int count) {
    m_offset = count;
    return *this;
}

// single and maybeSingle set the same field, so the last call wins.
QueryBuilder& QueryBuilder::single() {
    m_cardinality = Cardinality::Single;
    return *this;
}

QueryBuilder& QueryBuilder::maybeSingle() {
    m_cardinality = Cardinality::MaybeSingle;
    return *this;
}

QueryBuilder& QueryBuilder::setWrite(Method method, const QJsonValue& body) {
    m_method = method;
    m_body = body;
    if (m_select) m_returning = true;
    return *this;
}

QueryBuilder& QueryBuilder::insert(const QJsonValue& rows) {
    return setWrite(Method::Insert, rows);
}
QueryBuilder& QueryBuilder::update(const QJsonObject& values) {
    return setWrite(Method::Update, values);
}
QueryBuilder& QueryBuilder::upsert(const QJsonValue& rows, const QString& onConflict) {
    // Clearing the flag makes an upsert after insertIgnoringDuplicates on the same builder merge
    // again.
    m_onConflict = encoding::stripBlanks(onConflict);
    m_ignoreDuplicates = false;
    return setWrite(Method::Upsert, rows);
}
QueryBuilder& QueryBuilder::insertIgnoringDuplicates(const QJsonValue& rows, const QString& onConflict) {
    // upsert clears the flag, so it must be set after that call.
    upsert(rows, onConflict);
    m_ignoreDuplicates = true;
    return *this;
}
QueryBuilder& QueryBuilder::remove() {
    // An undefined body is neither an object nor an array, so request() writes no body for a
    // delete.
    return setWrite(Method::Delete, QJsonValue());
}

QueryBuilder& QueryBuilder::returning() {
    m_returning = true;
    return *this;
}

QueryBuilder QueryBuilder::sameRowsRead() const {
    // A fresh builder, so method, select, order, paging, cardinality and returning all take their
    // defaults.
    QueryBuilder read(m_client, m_table);
    read.m_filters = m_filters;
    return read;
}

PreparedRequest QueryBuilder::request() const {
    encoding::QueryItems items;
    if (m_select) items.append({u"select"_s, *m_select});
    items.append(m_filters);
    if (!m_order.isEmpty()) items.append({u"order"_s, m_order.join(u',')});
    if (m_limit) items.append({u"limit"_s, QString::number(*m_limit)});
    if (m_offset) items.append({u"offset"_s, QString::number(*m_offset)});
    // on_conflict is sent only for Upsert, which insertIgnoringDuplicates also uses.
    if (m_method == Method::Upsert && !m_onConflict.isEmpty()) items.append({u"on_conflict"_s, m_onConflict});

    PreparedRequest request;
    request.url = m_client->transport().endpoint(u"/rest/v1/"_s + m_table);
    // encodeQuery has already percent-encoded every key and value, so the text is set strictly
    // rather than reinterpreted.
    if (!items.isEmpty()) request.url.setQuery(encoding::encodeQuery(items), QUrl::StrictMode);

    switch (m_method) {
    case Method::Get:
        request.method = "GET";
        break;
    case Method::Insert:
    case Method::Upsert:
        request.method = "POST";
        break;
    case Method::Update:
        request.method = "PATCH";
        break;
    case Method::Delete:
        request.method = "DELETE";
        break;
    }

    // Only Single changes the Accept header. MaybeSingle sends a plain array read, and the flag
    // passed in execute() handles it.
    if (m_cardinality == Cardinality::Single)
        request.setHeader("Accept", "application/vnd.pgrst.object+json");
    if (m_method != Method::Get) {
        request.setHeader("Content-Type", "application/json");
        // An upsert with select gives "return=representation,resolution=merge-duplicates".
        QByteArrayList prefer{m_returning ? "return=representation" : "return=minimal"};
        if (m_method == Method::Upsert)
            prefer.append(m_ignoreDuplicates ? "resolution=ignore-duplicates"
                                             : "resolution=merge-duplicates");
        request.setHeader("Prefer", prefer.join(','));
        // A body that is neither an object nor an array, such as a scalar given to insert, leaves
        // the body empty.
        if (m_body.isObject())
            request.body = QJsonDocument(m_body.toObject()).toJson(QJsonDocument::Compact);
        else if (m_body.isArray())
            request.body = QJsonDocument(m_body.toArray()).toJson(QJsonDocument::Compact);
    }
    return request;
}

QCoro::Task<QJsonValue> QueryBuilder::execute() const {
    // The MaybeSingle flag travels apart from the request, because that request looks like any
    // other read.
    return m_client->executeQuery(request(), m_cardinality == Cardinality::MaybeSingle);
}

} // namespace supabase
