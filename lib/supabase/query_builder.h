#pragma once

// A data API call on one table, built by chaining and sent with execute():
//
//   const QJsonValue rows = co_await client.from(u"children"_s).select(u"*"_s)
//       .eq(u"school_id"_s, schoolId).order(u"last_name"_s, true).execute();
//
// Filters render values as the server parses them (null/true/false, numbers,
// ISO dates); list items are always quoted. A builder is a value: copy it to
// branch, and execute() copies what it needs, so the builder may go away
// while the call runs.

#include "supabase/prepared_request.h"
#include "supabase/query_encoding.h"

#include <QCoroTask>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <type_traits>

namespace supabase {

class SupabaseClient;

class QueryBuilder {
public:
    QueryBuilder(SupabaseClient* client, QString table);

    const QString& table() const { return m_table; }

    // Columns to return (blanks outside quotes are dropped). On a write it also asks for the
    // written rows back.
    QueryBuilder& select(const QString& columns = QStringLiteral("*"));

    QueryBuilder& eq(const QString& column, const QVariant& value);
    QueryBuilder& neq(const QString& column, const QVariant& value);
    QueryBuilder& gt(const QString& column, const QVariant& value);
    QueryBuilder& gte(const QString& column, const QVariant& value);
    QueryBuilder& lt(const QString& column, const QVariant& value);
    QueryBuilder& lte(const QString& column, const QVariant& value);
    // `*` stands for any run of characters.
    QueryBuilder& like(const QString& column, const QString& pattern);
    QueryBuilder& ilike(const QString& column, const QString& pattern);
    // IS null / true / false (an invalid QVariant is null).
    QueryBuilder& is(const QString& column, const QVariant& value);
    QueryBuilder& in(const QString& column, const QStringList& values);
    template <typename T>
    requires(!std::is_same_v<T, QString>) QueryBuilder& in(const QString& column, const QList<T>& values) {
        return addFilter(column, QStringLiteral("in.(") +
                                     encoding::renderQuotedList(QVariant::fromValue(toVariants(values))) +
                                     u')');
    }
    // Array column holds every listed item: cs.{"a","b"}. A JSON object or array value is sent as
    // JSON (for jsonb columns).
    QueryBuilder& contains(const QString& column, const QStringList& values);
    QueryBuilder& contains(const QString& column, const QJsonValue& json);
    // not.<op>.<value>; for "in" and "cs" the value is a list.
    QueryBuilder& not_(const QString& column, const QString& op, const QVariant& value);
    // Any operator with the value text as the server should read it.
    QueryBuilder& filter(const QString& column, const QString& op, const QString& rawValue);
    // or=(<expression>), e.g. "assigned_class_id.is.null, assigned_class_id.eq.K1" (blanks next to
    // separators are dropped); the caller quotes values holding , . : ( ).
    QueryBuilder& orFilter(const QString& expression);

    // The direction is always stated; without nullsFirst the server's default placement applies
    // (ascending: nulls last, descending: nulls first). Several calls sort by several columns.
    QueryBuilder& order(const QString& column, bool ascending, std::optional<bool> nullsFirst = std::nullopt);
    QueryBuilder& limit(int count);
    QueryBuilder& offset(int count);

    // Exactly one row, as an object; 0 or several rows fail with 406 PGRST116.
    QueryBuilder& single();
    // At most one row: the object, or null for none; several rows fail with 406 PGRST116.
    QueryBuilder& maybeSingle();

    // Writes. They answer null unless returning() or select() asks for the rows.
    QueryBuilder& insert(const QJsonValue& rows);
    QueryBuilder& update(const QJsonObject& values);
    // Insert, or overwrite the row that matches on `onConflict` (comma-separated unique columns;
    // the primary key when empty).
    QueryBuilder& upsert(const QJsonValue& rows, const QString& onConflict = {});
    // Insert, leaving alone a row that already matches on `onConflict` (the primary key when empty): a
    // row sent again under the id it was first sent with is stored once.
    QueryBuilder& insertIgnoringDuplicates(const QJsonValue& rows, const QString& onConflict = {});
    QueryBuilder& remove();
    QueryBuilder& returning();

    // A read of the rows this call's filters name (same table and filters, no body, order or paging):
    // what a write that came back empty can ask afterwards to tell a row gone from a row it skipped.
    QueryBuilder sameRowsRead() const;

    // What execute() sends, before the key and token headers.
    PreparedRequest request() const;

    // Array of rows; an object for single(); object or null for maybeSingle(); null for a write
    // without returning(). Throws PostgrestError, or NetworkError when the server does not answer.
    QCoro::Task<QJsonValue> execute() const;

private:
    enum class Method { Get, Insert, Update, Upsert, Delete };
    enum class Cardinality { Many, Single, MaybeSingle };

    QueryBuilder& addFilter(const QString& column, const QString& text);
    QueryBuilder& setWrite(Method method, const QJsonValue& body);

    template <typename T> static QVariantList toVariants(const QList<T>& values) {
        QVariantList out;
        out.reserve(values.size());
        for (const auto& value : values)
            out.append(QVariant::fromValue(value));
        return out;
    }

    SupabaseClient* m_client;
    QString m_table;
    Method m_method = Method::Get;
    Cardinality m_cardinality = Cardinality::Many;
    std::optional<QString> m_select;
    encoding::QueryItems m_filters;
    QStringList m_order;
    std::optional<int> m_limit;
    std::optional<int> m_offset;
    QString m_onConflict;
    bool m_ignoreDuplicates = false;
    QJsonValue m_body;
    bool m_returning = false;
};

} // namespace supabase
