/*
 * Runs a RestApi over a database that the constructor opens, calling handle() directly with no
 * network in between. Each helper feeds request(), which fills an ApiRequest from the caller,
 * method, table path, raw query, body and headers. It turns the ApiResponse into a Reply, whose
 * methods parse the JSON body on demand. The constructor installs a change sink before any test
 * request runs, so changes collects every published RowChange in order, seeding included. seed()
 * and rows() act as the service role, to set up data before a request and to inspect it
 * afterwards.
 */
#pragma once

// A RestApi over a fresh in-memory database, driven directly through handle(), with a
// small recording account directory and a record of every published change.

#include "core/account_directory.h"
#include "core/database.h"
#include "rest/rest_api.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <memory>
#include <stdexcept>

namespace datatest {

// Stands in for the account directory: deleteAccount only appends the id it is given to deleted,
// so a test can see which accounts the API asked to remove, in call order.
class RecordingDirectory : public server::AccountDirectory {
public:
    void deleteAccount(const QString& userId) override { deleted.append(userId); }
    QStringList deleted;
};

struct Reply {
    int status = 0;
    QByteArray body;
    server::HeaderList headers;

    // QJsonDocument parses only an object or an array at the top level, so the body is wrapped in
    // brackets and the first element is taken, which lets a bare scalar body parse too. An empty
    // body gives Undefined, and then rows(), code() and message() yield empty values.
    QJsonValue json() const {
        if (body.isEmpty()) return QJsonValue(QJsonValue::Undefined);
        const QByteArray wrapped = "[" + body + "]";
        return QJsonDocument::fromJson(wrapped).array().first();
    }
    QJsonArray rows() const { return json().toArray(); }
    QString code() const { return json().toObject().value(QStringLiteral("code")).toString(); }
    QString message() const { return json().toObject().value(QStringLiteral("message")).toString(); }
    // The name must match exactly, byte for byte and case-sensitively. The first matching header
    // wins, and a missing header gives an empty array.
    QByteArray header(const QByteArray& name) const {
        for (const auto& [n, v] : headers)
            if (n == name) return v;
        return {};
    }
    // The `id` of every row, in order.
    QStringList ids() const {
        QStringList out;
        for (const auto& r : rows())
            out.append(r.toObject().value(QStringLiteral("id")).toString());
        return out;
    }
};

// Each caller sets a role and, for user(), an id; the remaining fields stay empty.
inline server::Caller service() {
    return {server::Caller::Role::Service, {}, {}, {}};
}
inline server::Caller anon() {
    return {server::Caller::Role::Anon, {}, {}, {}};
}
inline server::Caller user(const QString& id) {
    return {server::Caller::Role::Authenticated, id, {}, {}};
}

class DataFixture {
public:
    // db and accounts are declared before api, so they are constructed before RestApi receives
    // them. The database is opened only afterwards, and ensureSchema() must follow open(). The
    // sink appends every change the API publishes to changes.
    explicit DataFixture(const server::DataSettings& settings = {},
                         const QString& file = QStringLiteral(":memory:"))
        : api(std::make_unique<server::RestApi>(db, accounts, settings)) {
        db.open(file);
        api->ensureSchema();
        api->setChangeSink([this](const server::RowChange& c) { changes.append(c); });
    }

    Reply request(const server::Caller& caller, const QByteArray& method, const QString& path,
                  const QByteArray& query = {}, const QByteArray& body = {},
                  const server::HeaderList& headers = {}) {
        server::ApiRequest r;
        r.method = method;
        r.path = path;
        r.rawQuery = query;
        r.body = body;
        r.headers = headers;
        r.caller = caller;
        const server::ApiResponse response = api->handle(r);
        return {response.status, response.body, response.headers};
    }
    Reply get(const server::Caller& caller, const QString& table, const QByteArray& query = {},
              const server::HeaderList& headers = {}) {
        return request(caller, "GET", table, query, {}, headers);
    }
    Reply post(const server::Caller& caller, const QString& table, const QJsonValue& body,
               const QByteArray& query = {}, const server::HeaderList& headers = {}) {
        // toJson() turns anything other than an object or an array into an empty body.
        return request(caller, "POST", table, query, toJson(body), headers);
    }
    Reply patch(const server::Caller& caller, const QString& table, const QByteArray& query,
                const QJsonObject& body, const server::HeaderList& headers = {}) {
        return request(caller, "PATCH", table, query, toJson(body), headers);
    }
    Reply del(const server::Caller& caller, const QString& table, const QByteArray& query,
              const server::HeaderList& headers = {}) {
        return request(caller, "DELETE", table, query, {}, headers);
    }

    // Insert-or-replace as the service role; throws when the server refuses.
    void seed(const QString& table, const QJsonArray& rows) {
        // The merge-duplicates preference makes the post an upsert, so seeding a row again
        // replaces it. Both 200 and 201 count as success.
        const Reply r = post(service(), table, rows, {}, {{"prefer", "resolution=merge-duplicates"}});
        if (r.status != 201 && r.status != 200)
            throw std::runtime_error("seed " + table.toStdString() + " failed: " + r.body.toStdString());
    }
    // Reads as the service role, so tests compare against what that role sees rather than what the
    // caller under test sees.
    QJsonArray rows(const QString& table, const QByteArray& query = {}) {
        return get(service(), table, query).rows();
    }

    // Compact output keeps the body on one line; any other JSON value gives an empty array.
    static QByteArray toJson(const QJsonValue& v) {
        if (v.isObject()) return QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact);
        if (v.isArray()) return QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact);
        return {};
    }

    server::Database db;
    RecordingDirectory accounts;
    std::unique_ptr<server::RestApi> api;
    QList<server::RowChange> changes;
};

// return=representation makes writes answer with the written rows, which tests read through
// Reply::ids(). kSingle asks for a single object instead of an array.
inline const server::HeaderList kRepresentation{{"prefer", "return=representation"}};
inline const server::HeaderList kSingle{{"accept", "application/vnd.pgrst.object+json"}};

} // namespace datatest
