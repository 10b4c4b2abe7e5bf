/*
 * Routes each data API request to a table handler or to a remote procedure, runs writes inside a
 * database transaction, and publishes row changes only after the whole request has succeeded.
 * handle() wraps Impl::dispatch. On any thrown error it drops the store's recorded changes,
 * forgets the caller's cached access context, bumps accessGeneration and returns the error as a
 * response. On success it takes the changes, bumps the generation once if any of them touches a
 * table the access rules read, and only then passes each change to the sink. The canRead overloads
 * judge realtime deliveries, either with a fresh AccessPolicy or through a kept context measured
 * against accessGeneration.
 */
#include "rest/rest_api.h"

#include "access/access_contexts.h"
#include "access/access_policy.h"
#include "access/kept_access.h"
#include "access/table_rules.h"
#include "procedures/procedures.h"
#include "rest/api_error.h"
#include "rest/preferences.h"
#include "rest/query_parser.h"
#include "rest/row_store.h"
#include "rest/table_handler.h"
#include "schema/schema_installer.h"

#include <QJsonParseError>

using namespace Qt::StringLiterals;

namespace server {

struct RestApi::Impl {
    Database& db;
    AccountDirectory& accounts;
    DataSettings settings;
    ChangeSink sink;
    RowStore store;
    // Counts the writes to the tables access contexts are built from; kept contexts built at an
    // older count are stale.
    quint64 accessGeneration = 0;
    AccessContexts accessContexts;

    ApiResponse dispatch(const ApiRequest& request, AnswerSink* sink);
    ApiResponse callProcedure(const ApiRequest& request, const QString& name);
    // Carries the response of `work` out of the transaction lambda. An exception from `work`
    // reaches handle(), which discards the store's recorded changes.
    ApiResponse inTransaction(const std::function<ApiResponse()>& work) {
        ApiResponse response;
        db.transaction([&] { response = work(); });
        return response;
    }
};

RestApi::RestApi(Database& db, AccountDirectory& accounts, DataSettings settings)
    : d(std::make_unique<Impl>(Impl{db, accounts, settings, {}, RowStore(db)})) {
    allTableRules(); // a table without its record of rules stops the server here, not at a request
    db.watchTables(AccessPolicy::readTables());
}

RestApi::~RestApi() = default;

void RestApi::ensureSchema() {
    SchemaInstaller::install(d->db);
}

void RestApi::setChangeSink(ChangeSink sink) {
    d->sink = std::move(sink);
}

ApiResponse RestApi::handle(const ApiRequest& request, AnswerSink* sink) {
    ApiResponse response;
    try {
        response = d->dispatch(request, sink);
    } catch (const ApiError& error) {
        // The caller's cached context is forgotten because it may have been built from rows that
        // this failed request wrote.
        d->store.discardChanges();
        d->accessContexts.forget(request.caller);
        // Inside an outer transaction the rows written before the failure may still commit.
        ++d->accessGeneration;
        return error.toResponse();
    } catch (const std::exception&) {
        d->store.discardChanges();
        d->accessContexts.forget(request.caller);
        ++d->accessGeneration;
        return ApiError(ApiErrorKind::Internal, u"internal error"_s).toResponse();
    }
    // Published only now: the transaction has committed, and in the order the rows changed.
    const QList<RowChange> changes = d->store.takeChanges();
    // Before any of them is published, so that even the change taking access away is judged
    // by a context that knows it.
    for (const auto& change : changes)
        if (AccessPolicy::readsTable(change.table)) {
            // A single bump is enough, because a kept context only compares its own count against
            // the current one.
            ++d->accessGeneration;
            break;
        }
    if (d->sink)
        for (const auto& change : changes)
            d->sink(change);
    return response;
}

ApiResponse RestApi::Impl::dispatch(const ApiRequest& request, AnswerSink* sink) {
    QString path = request.path;
    // Slashes are stripped from both ends, so "/rpc/x/" and "rpc/x" route alike, and mid(4) then
    // takes the name after "rpc/".
    while (path.startsWith(u'/'))
        path.remove(0, 1);
    while (path.endsWith(u'/'))
        path.chop(1);
    if (path.startsWith(u"rpc/"_s)) return callProcedure(request, path.mid(4));

    // A path with an inner slash, such as "items/1", never names a table and gets the same
    // UnknownTable error as an unknown name.
    const TableDef* table = path.contains(u'/') ? nullptr : Schema::instance().table(path);
    if (!table)
        throw ApiError(ApiErrorKind::UnknownTable,
                       u"Could not find the table 'public.%1' in the schema cache"_s.arg(path));

    ParsedQuery query = QueryParser::parse(request.rawQuery, settings.queryLimits);
    settings.queryLimits.checkSelect(*table, query.select);
    const auto access = accessContexts.policyFor(db, store, request.caller);
    TableHandler handler(store, *access, accounts, *table, std::move(query), Preferences::from(request),
                         settings.maxRows);
    const QByteArray method = request.method.toUpper();
    if (method == "GET") {
        // With a sink, the rows go there as they are produced, and the response returned after
        // that is unused.
        handler.streamTo(sink);
        return handler.read();
    }
    if (method == "HEAD") {
        // HEAD performs the full read and clears only the body, so its status and headers are
        // those of the matching GET.
        ApiResponse r = handler.read();
        r.body.clear();
        return r;
    }
    // Only the writes run inside a transaction; GET and HEAD read without one.
    if (method == "POST") return inTransaction([&] { return handler.insert(request.body); });
    if (method == "PATCH") return inTransaction([&] { return handler.update(request.body); });
    if (method == "DELETE") return inTransaction([&] { return handler.remove(); });
    throw ApiError(ApiErrorKind::MethodNotAllowed,
                   u"Unsupported HTTP method: %1"_s.arg(QString::fromLatin1(method)));
}

ApiResponse RestApi::Impl::callProcedure(const ApiRequest& request, const QString& name) {
    QJsonObject args;
    const QByteArray body = request.body.trimmed();
    // An empty body or a literal "null" means no arguments. Any other body must parse as a JSON
    // object, otherwise the request fails with InvalidBody carrying the parser's message.
    if (!body.isEmpty() && body != "null") {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
        if (error.error != QJsonParseError::NoError || !doc.isObject())
            throw ApiError(ApiErrorKind::InvalidBody, u"Empty or invalid json"_s, error.errorString());
        args = doc.object();
    }
    const auto access = accessContexts.policyFor(db, store, request.caller);
    Procedures procedures(store, *access, accounts);
    return inTransaction([&] { return procedures.call(name, args); });
}

bool RestApi::canRead(const Caller& caller, const QString& table, const QJsonObject& row) {
    if (!Schema::instance().table(table)) return false;
    try {
        // A fresh policy is built for each call. Any exception becomes false, so a check that
        // fails denies the delivery.
        AccessPolicy access(d->store, caller);
        return access.canRead(table, row);
    } catch (const std::exception&) {
        return false;
    }
}

bool RestApi::canRead(KeptAccess& kept, const Caller& caller, const QString& table, const QJsonObject& row) {
    if (!Schema::instance().table(table)) return false;
    try {
        // Uncommitted rows may yet be rolled back: a context that saw them is not kept.
        return kept.canRead(d->store, caller, d->accessGeneration, !d->db.inTransaction(), table, row);
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace server
