#include "rest/rest_api.h"

namespace server {

struct RestApi::Impl {
    Database& db;
    AccountDirectory& accounts;
    DataSettings settings;
    ChangeSink sink;
};

RestApi::RestApi(Database& db, AccountDirectory& accounts, DataSettings settings)
    : d(std::make_unique<Impl>(Impl{db, accounts, settings, {}})) {}

RestApi::~RestApi() = default;

void RestApi::ensureSchema() {}

void RestApi::setChangeSink(ChangeSink sink) { d->sink = std::move(sink); }

ApiResponse RestApi::handle(const ApiRequest&) {
    return ApiResponse::json(501, QJsonObject{{QStringLiteral("message"), QStringLiteral("not implemented")}});
}

bool RestApi::canRead(const Caller&, const QString&, const QJsonObject&) { return false; }

} // namespace server
