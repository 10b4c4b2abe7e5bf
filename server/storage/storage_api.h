#pragma once

// The storage API below "/storage/v1": public buckets of objects kept on disk under
// the data folder, with the path and ownership rules of each bucket.

#include "core/api_types.h"
#include "core/database.h"
#include "storage/object_store.h"

#include <QHash>
#include <QString>
#include <memory>

namespace server {

struct StorageSettings {
    QString rootDir;                                // objects live below this folder
    qint64 maxObjectBytes = 50LL * 1024 * 1024;     // larger uploads are refused (413)
    QHash<QString, qint64> maxObjectBytesPerBucket; // within maxObjectBytes; a bucket not named has no other
    qint64 schoolQuotaBytes = 0;                    // all objects of one school together, 0 = no bound
    // All objects one family account (PARENT, DELEGATE) uploaded, 0 = no bound. Families together also
    // leave the last tenth of the school's quota to the staff.
    qint64 familyShareBytes = 0;
};

class StorageApi {
public:
    StorageApi(Database& db, StorageSettings settings);
    ~StorageApi();
    StorageApi(const StorageApi&) = delete;
    StorageApi& operator=(const StorageApi&) = delete;

    // Creates its bookkeeping tables when missing.
    void ensureSchema();
    // What an interrupted run left on disk (ObjectStore::clearLeftovers).
    void clearLeftovers();
    // The objects no row of the school's tables names (see object_references) whose last version was
    // written before `settledBefore`: an upload whose row is still to come is younger.
    QList<StoredObject> unnamedObjects(const QDateTime& settledBefore);
    // Removes those objects (rows, then files); returns them.
    QList<StoredObject> removeUnnamed(const QDateTime& settledBefore);

    // request.path is below "/storage/v1", e.g. "object/avatars/child_1.jpg" or
    // "object/public/avatars/child_1.jpg" (public reads need no key; the frame lets them through).
    ApiResponse handle(const ApiRequest& request);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace server
