#pragma once

// One data API request on one table: read, insert, upsert, update or delete, with the
// caller's access rules. Writes run inside the caller's transaction (RestApi opens it).

#include "access/access_policy.h"
#include "core/account_directory.h"
#include "core/api_types.h"
#include "rest/answer_sink.h"
#include "rest/preferences.h"
#include "rest/query_model.h"
#include "rest/row_store.h"
#include "rest/select_plan.h"
#include "schema/table_schema.h"

namespace server {

class TableHandler {
public:
    // `accounts` is where a deleted person's account goes with the row.
    TableHandler(RowStore& store, AccessPolicy& access, AccountDirectory& accounts, const TableDef& table,
                 ParsedQuery query, Preferences prefer, int maxRows);

    // A long read answer goes to `sink` as it is produced (and read() then returns nothing of it).
    void streamTo(AnswerSink* sink) { m_sink = sink; }

    ApiResponse read();
    ApiResponse insert(const QByteArray& body);
    ApiResponse update(const QByteArray& body);
    ApiResponse remove();

private:
    ApiResponse upsert(const QList<QJsonObject>& payloads);
    ApiResponse anonymousEmailCheck();
    QString contentRange(qint64 offset, qint64 count, qint64 total) const;
    ApiResponse respondRows(int status, const QList<QJsonObject>& rows, bool filterReadable);
    QList<QJsonObject> matchingRows();
    QByteArray writeEmbeddingInBatches(const SelectPlan& plan, const ReadFrom& read, const QString& order,
                                       qint64 limit, qint64 offset, qsizetype* rows,
                                       const SelectPlan::Spill& spill);
    QList<QJsonObject> parsePayloads(const QByteArray& body);

    RowStore& m_store;
    AccessPolicy& m_access;
    AccountDirectory* m_accounts;
    const TableDef& m_table;
    ParsedQuery m_query;
    Preferences m_prefer;
    int m_maxRows;
    AnswerSink* m_sink = nullptr;
    QList<QJsonObject> m_removed;
};

} // namespace server
