#include "storage/storage_api.h"

#include <QJsonObject>

namespace server {

struct StorageApi::Impl {
    Database& db;
    StorageSettings settings;
};

StorageApi::StorageApi(Database& db, StorageSettings settings)
    : d(std::make_unique<Impl>(Impl{db, std::move(settings)})) {}

StorageApi::~StorageApi() = default;

void StorageApi::ensureSchema() {}

ApiResponse StorageApi::handle(const ApiRequest&) {
    return ApiResponse::json(501, QJsonObject{{QStringLiteral("message"), QStringLiteral("not implemented")}});
}

} // namespace server
