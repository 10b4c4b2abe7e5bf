#pragma once

// What the stored objects take, school by school: by bucket, by uploader, and what no row names any
// more. For the office, through the `usage` command.

#include "core/database.h"
#include "storage/object_references.h"

#include <QList>
#include <QString>

namespace server {

struct UsagePart {
    QString label; // a bucket, or an uploader's e-mail and role
    qint64 bytes = 0;
    int files = 0;
};

struct SchoolUsage {
    QString schoolId; // empty for objects uploaded with the service key
    QString schoolName;
    UsagePart total;
    QList<UsagePart> buckets;   // largest first
    QList<UsagePart> uploaders; // largest first
    UsagePart unnamed;          // named by no row (whatever their age)
};

// Throws std::runtime_error.
QList<SchoolUsage> storageUsage(Database& db);

} // namespace server
