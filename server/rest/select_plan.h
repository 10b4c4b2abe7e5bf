#pragma once

// A select tree checked against the schema, and the shaping of result rows by it: chosen
// columns under their output keys, plus to-one embedded rows (null when absent or hidden).

#include "access/access_policy.h"
#include "rest/query_model.h"
#include "rest/row_store.h"
#include "schema/table_schema.h"

#include <QJsonArray>
#include <functional>

namespace server {

class SelectPlan {
public:
    // Throws ApiError 42703 (unknown column), PGRST200/PGRST201 (embedding).
    static SelectPlan plan(const TableDef& table, const QList<SelectItem>& items);

    QJsonArray shape(const QList<QJsonObject>& rows, RowStore& store, AccessPolicy& access) const;
    // The same shaping written straight to JSON text from stored rows (table column order).
    QByteArray writeArray(const TableDef& table, const QList<QVariantList>& rows, RowStore& store,
                          AccessPolicy& access) const;
    // Without embedded rows, the same text written while the rows are read, straight from SQLite.
    bool readsDirectly() const { return m_embeds.isEmpty(); }
    // With `spill`, every time `spillBytes` of text are written they are handed to it and the
    // buffer starts over; what is returned is the rest.
    using Spill = std::function<void(QByteArray)>;
    QByteArray writeArrayDirectly(const TableDef& table, RowStore& store, const ReadFrom& read,
                                  const QString& orderBy, qint64 limit, qint64 offset, qsizetype* rows,
                                  const Spill& spill = {}, qsizetype spillBytes = 0) const;

private:
    struct Output {
        QString key;
        QString column;
        int index = -1; // position in the table's columns
    };
    struct Embed {
        QString key;
        RelationDef relation;
        const TableDef* target = nullptr;
        QList<Output> columns;
    };
    static QList<Output> columnsOf(const TableDef& table, const QList<SelectItem>& items, bool allowEmbeds,
                                   QList<Embed>* embeds);
    QList<QByteArray> keyTexts() const;
    static QJsonObject project(const QJsonObject& row, const QList<Output>& columns);
    QHash<QString, QJsonObject> embeddedRows(const Embed& embed, const QJsonArray& keys, RowStore& store,
                                             AccessPolicy& access) const;

    QList<Output> m_columns;
    QList<Embed> m_embeds;
};

} // namespace server
