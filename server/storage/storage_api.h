#pragma once

// The storage API below "/storage/v1": public buckets of objects kept on disk under
// the data folder, with the path and ownership rules of each bucket.

#include "core/api_types.h"
#include "core/database.h"

#include <QString>
#include <memory>

namespace server {

struct StorageSettings {
    QString rootDir;                            // objects live below this folder
    qint64 maxObjectBytes = 50LL * 1024 * 1024; // larger uploads are refused (413)
};

class StorageApi {
public:
    StorageApi(Database& db, StorageSettings settings);
    ~StorageApi();
    StorageApi(const StorageApi&) = delete;
    StorageApi& operator=(const StorageApi&) = delete;

    // Creates its bookkeeping tables when missing.
    void ensureSchema();

    // request.path is below "/storage/v1", e.g. "object/avatars/child_1.jpg" or
    // "object/public/avatars/child_1.jpg" (public reads need no key; the frame lets them through).
    ApiResponse handle(const ApiRequest& request);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace server
