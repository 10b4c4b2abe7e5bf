/*
 * Turns a parsed select list into a plan of output columns and to-one embeds, then renders rows by
 * it in three ways: QJsonObject rows through shape, stored value rows through writeArray, and rows
 * read straight from SQLite through writeArrayDirectly. plan resolves the items once through
 * columnsOf, which fills m_columns and m_embeds. The writers share the key prefixes from keyTexts,
 * and they gather each embed's targets in one query per call through embeddedRows rather than one
 * per row. writeArrayDirectly may only run when readsDirectly holds, that is, when the plan has no
 * embeds.
 */
#include "rest/select_plan.h"

#include "rest/api_error.h"
#include "rest/json_writer.h"
#include "schema/value_codec.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace server {

// Resolves the items in order. A star expands to every table column under its own name and
// position. A column item is checked against the table. An embed must resolve to exactly one
// relation, and its children are resolved against the target with embeds disallowed, so embeds
// nest one level at most. Embeds go into *embeds, never into the returned list.
QList<SelectPlan::Output> SelectPlan::columnsOf(const TableDef& table, const QList<SelectItem>& items,
                                                bool allowEmbeds, QList<Embed>* embeds) {
    QList<Output> out;
    for (const auto& item : items) {
        switch (item.type) {
        case SelectItem::Type::Star:
            for (int i = 0; i < table.columns.size(); ++i)
                out.append({table.columns.at(i).name, table.columns.at(i).name, i});
            break;
        case SelectItem::Type::Column:
            if (!table.hasColumn(item.name)) throw ApiError::unknownColumn(table.name, item.name);
            out.append({item.outputKey(), item.name, table.columnIndex(item.name)});
            break;
        case SelectItem::Type::Embed: {
            // With embeds disallowed the list stays empty, so a nested embed ends in the
            // NoRelation error below without a schema lookup; for the same reason the null embeds
            // pointer is never reached.
            const auto relations = allowEmbeds
                                       ? Schema::instance().relations(table.name, item.name, item.hint)
                                       : QList<RelationDef>{};
            if (relations.isEmpty())
                throw ApiError(
                    ApiErrorKind::NoRelation,
                    u"Could not find a relationship between '%1' and '%2' in the schema cache"_s.arg(
                        table.name, item.name),
                    u"Searched for a foreign key relationship between '%1' and '%2' in the schema "
                    "'public', but no matches were found."_s.arg(table.name, item.name));
            // Several matching relations cannot be told apart, so the request fails with a hint to
            // name a foreign key column instead.
            if (relations.size() > 1)
                throw ApiError(
                    ApiErrorKind::AmbiguousRelation,
                    u"Could not embed because more than one relationship was found for '%1' and '%2'"_s.arg(
                        table.name, item.name),
                    {}, u"Try changing '%1' to one of the foreign key columns"_s.arg(item.name));
            Embed e;
            e.key = item.outputKey();
            e.relation = relations.first();
            e.target = Schema::instance().table(e.relation.toTable);
            // The embed's own columns index into the target table, not into `table`.
            e.columns = columnsOf(*e.target, item.children, false, nullptr);
            embeds->append(e);
            break;
        }
        }
    }
    return out;
}

// An empty select list means every column, as if '*' had been sent. For a table with columns id
// and name this gives outputs id at 0 and name at 1.
SelectPlan SelectPlan::plan(const TableDef& table, const QList<SelectItem>& items) {
    SelectPlan p;
    const QList<SelectItem> effective =
        items.isEmpty() ? QList<SelectItem>{SelectItem{SelectItem::Type::Star, {}, {}, {}, {}}} : items;
    p.m_columns = columnsOf(table, effective, true, &p.m_embeds);
    return p;
}

// Copies each chosen column under its output key. A column missing from `row` yields an undefined
// value, and QJsonObject::insert drops the key instead of storing it.
QJsonObject SelectPlan::project(const QJsonObject& row, const QList<Output>& columns) {
    QJsonObject out;
    for (const auto& c : columns)
        out.insert(c.key, row.value(c.column));
    return out;
}

// Fetches in one query every target row whose relation column is among `keys`, with the keys bound
// as a single JSON array. It keeps only the rows the caller may read, masks and projects them, and
// indexes them by the target column's text. Empty keys return an empty map without a query. When
// two targets share a key, the later one read wins.
QHash<QString, QJsonObject> SelectPlan::embeddedRows(const Embed& e, const QJsonArray& keys, RowStore& store,
                                                     AccessPolicy& access) const {
    QHash<QString, QJsonObject> byKey;
    if (keys.isEmpty()) return byKey;
    const SqlFragment where{quoteIdentifier(e.relation.toColumn) + u" IN (SELECT value FROM json_each(?))"_s,
                            {QString::fromUtf8(QJsonDocument(keys).toJson(QJsonDocument::Compact))}};
    for (const auto& target : store.select(*e.target, where, {}, -1, 0, access.readSource(*e.target)))
        if (access.canRead(e.target->name, target))
            byKey.insert(target.value(e.relation.toColumn).toString(),
                         project(access.readableRow(e.target->name, target), e.columns));
    return byKey;
}

// Collects each embed's distinct non-empty keys across all rows and fetches them once, then
// projects every row and attaches each embed as the matched object, or null when the key is empty,
// unmatched or unreadable. Rows with keys "a", "a", "b" need one lookup for ["a","b"].
// embedded.at(i) is built in the same order as m_embeds, so index i pairs them.
QJsonArray SelectPlan::shape(const QList<QJsonObject>& rows, RowStore& store, AccessPolicy& access) const {
    QList<QHash<QString, QJsonObject>> embedded;
    for (const auto& e : m_embeds) {
        QJsonArray keys;
        QSet<QString> seen;
        for (const auto& row : rows) {
            const QString k = row.value(e.relation.column).toString();
            if (!k.isEmpty() && !seen.contains(k)) {
                seen.insert(k);
                keys.append(k);
            }
        }
        embedded.append(embeddedRows(e, keys, store, access));
    }
    QJsonArray out;
    for (const auto& row : rows) {
        QJsonObject shaped = project(row, m_columns);
        for (int i = 0; i < m_embeds.size(); ++i) {
            const auto& e = m_embeds.at(i);
            const auto it = embedded.at(i).find(row.value(e.relation.column).toString());
            shaped.insert(e.key,
                          it == embedded.at(i).end() ? QJsonValue(QJsonValue::Null) : QJsonValue(it.value()));
        }
        out.append(shaped);
    }
    return out;
}

// Each key is escaped once as a JSON string followed by a colon, so key name becomes "name": and
// the writers append it per row without escaping again.
QList<QByteArray> SelectPlan::keyTexts() const {
    QList<QByteArray> keys;
    for (const auto& c : m_columns) {
        JsonBuffer k;
        JsonWriter::appendString(k, c.key);
        k.append(':');
        keys.append(k.take());
    }
    return keys;
}

// Writes one JSON object per statement that store.readStored steps through, taking each value
// straight from the statement column at the table position. The row count lands in *rows. With
// `spill`, the pieces handed over plus the returned rest concatenate to the whole array.
QByteArray SelectPlan::writeArrayDirectly(const TableDef& table, RowStore& store, const ReadFrom& read,
                                          const QString& orderBy, qint64 limit, qint64 offset,
                                          qsizetype* rows, const Spill& spill, qsizetype spillBytes) const {
    Q_ASSERT(readsDirectly());
    const QList<QByteArray> keys = keyTexts();
    // The count is not known ahead: the body starts at a size most answers fit in and doubles from there.
    const qsizetype startBytes = spill ? spillBytes + spillBytes / 8 : 64 * 1024;
    JsonBuffer out(startBytes);
    out.append('[');
    bool first = true;
    *rows = store.readStored(
        table, read.where, orderBy, limit, offset,
        [&](sqlite3_stmt* statement) {
            // The check runs before a row is written, so every piece ends between rows and the
            // first piece carries the opening bracket.
            if (spill && out.size() >= spillBytes) {
                spill(out.take());
                out.reserve(startBytes);
            }
            // `first` lives outside the buffer, so a row that opens a new piece still gets its
            // leading comma.
            if (!first) out.append(',');
            first = false;
            out.append('{');
            for (int i = 0; i < m_columns.size(); ++i) {
                if (i > 0) out.append(',');
                out.append(keys.at(i));
                const int index = m_columns.at(i).index;
                JsonWriter::appendColumn(out, table.columns.at(index), statement, index);
            }
            out.append('}');
        },
        read.from);
    out.append(']');
    return out.take();
}

// `rows` hold values in table column order, so every output reads its value by table position.
// Each embedded object is encoded to compact text once and reused by every row that points at it.
QByteArray SelectPlan::writeArray(const TableDef& table, const QList<QVariantList>& rows, RowStore& store,
                                  AccessPolicy& access) const {
    QList<QHash<QString, QByteArray>> embedded;
    QList<int> embedIndex;
    for (const auto& e : m_embeds) {
        const int index = table.columnIndex(e.relation.column);
        embedIndex.append(index);
        QJsonArray keys;
        QSet<QString> seen;
        for (const auto& row : rows) {
            const QString k = row.at(index).toString();
            if (!k.isEmpty() && !seen.contains(k)) {
                seen.insert(k);
                keys.append(k);
            }
        }
        QHash<QString, QByteArray> texts;
        const auto objects = embeddedRows(e, keys, store, access);
        for (auto it = objects.begin(); it != objects.end(); ++it)
            texts.insert(it.key(), QJsonDocument(it.value()).toJson(QJsonDocument::Compact));
        embedded.append(texts);
    }

    const QList<QByteArray> keys = keyTexts();
    // Rows of one table are alike in size: once a few are written, their average sizes the rest of the
    // body, so it is allocated about once rather than regrown (each regrowth copies all written so far).
    constexpr qsizetype kFirstGuess = 1024;
    qsizetype rowGuess = kFirstGuess;
    // The first allocation covers at most 16 rows at the first guess, plus the brackets: 100 rows
    // start at 16 * 1024 + 2 = 16386 bytes.
    JsonBuffer out(qMin<qsizetype>(rows.size(), 16) * kFirstGuess + 2);
    out.append('[');
    for (int r = 0; r < rows.size(); ++r) {
        // When less than two rows' room is left, the average so far re-estimates the row size, and
        // the rest is reserved with a quarter to spare. After 16 rows in 16000 bytes, rowGuess is
        // 1001, and with 84 rows left the reserve is 16000 + 105105 + 2002 + 2 = 123109 bytes.
        if (out.capacity() - out.size() < 2 * rowGuess) {
            rowGuess = r == 0 ? kFirstGuess : out.size() / r + 1;
            out.reserve(out.size() + (rows.size() - r) * rowGuess * 5 / 4 + 2 * rowGuess + 2);
        }
        const QVariantList& row = rows.at(r);
        if (r > 0) out.append(',');
        out.append('{');
        for (int i = 0; i < m_columns.size(); ++i) {
            if (i > 0) out.append(',');
            out.append(keys.at(i));
            JsonWriter::appendStored(out, table.columns.at(m_columns.at(i).index),
                                     row.at(m_columns.at(i).index));
        }
        for (int i = 0; i < m_embeds.size(); ++i) {
            // A comma comes first when a column or an earlier embed precedes, so a select of only
            // one embed gives {"key":...}.
            if (!m_columns.isEmpty() || i > 0) out.append(',');
            JsonWriter::appendString(out, m_embeds.at(i).key);
            out.append(':');
            const auto it = embedded.at(i).find(row.at(embedIndex.at(i)).toString());
            if (it == embedded.at(i).end())
                out.append("null", 4);
            else
                out.append(it.value());
        }
        out.append('}');
    }
    out.append(']');
    return out.take();
}

} // namespace server
