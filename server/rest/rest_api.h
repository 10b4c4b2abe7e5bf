#pragma once

// The data API below "/rest/v1": tables and remote procedures over SQLite, with the
// schema's validation and the access rules of each role. Transport-neutral: the HTTP
// frame hands it an ApiRequest whose caller the gateway has already proved.

#include "core/account_directory.h"
#include "core/api_types.h"
#include "core/database.h"
#include "core/row_change.h"
#include "rest/query_limits.h"

#include <QJsonObject>
#include <memory>

namespace server {

class AnswerSink;
class KeptAccess;

struct DataSettings {
    int maxRows = 0; // 0 = no cap
    QueryLimits queryLimits;
};

class RestApi {
public:
    RestApi(Database& db, AccountDirectory& accounts, DataSettings settings = {});
    ~RestApi();
    RestApi(const RestApi&) = delete;
    RestApi& operator=(const RestApi&) = delete;

    // Creates the tables when missing; safe to call on every start.
    void ensureSchema();

    // Receives every committed row change, in commit order (realtime publishes them).
    void setChangeSink(ChangeSink sink);

    // request.path is "<table>" or "rpc/<name>"; request.rawQuery the undecoded query string.
    // With `sink`, a long table read goes there as it is produced; what is returned then is unused.
    ApiResponse handle(const ApiRequest& request, AnswerSink* sink = nullptr);

    // Whether `caller` may read `row` of `table` under the access rules (realtime deliveries).
    bool canRead(const Caller& caller, const QString& table, const QJsonObject& row);
    // The same decision from a subscriber's kept context, rebuilt first when a committed write
    // may have changed what it was built from.
    bool canRead(KeptAccess& kept, const Caller& caller, const QString& table, const QJsonObject& row);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace server
