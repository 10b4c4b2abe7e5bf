/*
 * Builds the office's storage report in one pass over storage_objects joined with school names and
 * uploader profiles. Rows are grouped by the uploader's school in a Tally. Each object is added to
 * its school's total, its bucket and its uploader, and also to the unnamed part when no row names
 * it. Schools come out ordered by id, with their parts largest first.
 */
#include "storage/storage_usage.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace server {

namespace {

void count(UsagePart& part, qint64 bytes) {
    part.bytes += bytes;
    ++part.files;
}

QList<UsagePart> largestFirst(const QHash<QString, UsagePart>& parts) {
    QList<UsagePart> list = parts.values();
    std::sort(list.begin(), list.end(), [](const UsagePart& a, const UsagePart& b) {
        // Ties in size are ordered by label: buckets a and b of 10 bytes and c of 20 come out as
        // c, a, b.
        return a.bytes != b.bytes ? a.bytes > b.bytes : a.label < b.label;
    });
    return list;
}

struct Tally {
    SchoolUsage usage;
    QHash<QString, UsagePart> buckets;
    QHash<QString, UsagePart> uploaders;
};

} // namespace

QList<SchoolUsage> storageUsage(Database& db) {
    const ObjectNames names = ObjectNames::read(db);
    QSqlQuery q(db.connection());
    q.setForwardOnly(true);
    // The LEFT JOINs keep objects whose school or uploader profile is gone; their name, e-mail and
    // role then read as null.
    if (!q.exec(u"SELECT o.owner_school_id, t.name, o.bucket, o.path, o.size, o.owner_id, p.email, p.role"
                u" FROM storage_objects o LEFT JOIN school_tenants t ON t.id = o.owner_school_id"
                u" LEFT JOIN profiles p ON p.id = o.owner_id"_s))
        throw std::runtime_error((u"storage usage unreadable: "_s + q.lastError().text()).toStdString());
    QHash<QString, Tally> schools;
    QStringList order;
    while (q.next()) {
        const QString schoolId = q.value(0).toString();
        auto it = schools.find(schoolId);
        // A school's first row fixes its name. A null school id reads as an empty string, so
        // service-key objects form one group.
        if (it == schools.end()) {
            it = schools.insert(schoolId, {});
            it->usage.schoolId = schoolId;
            it->usage.schoolName = q.value(1).toString();
            order.append(schoolId);
        }
        const QString bucket = q.value(2).toString();
        const qint64 bytes = q.value(4).toLongLong();
        QString uploader;
        // A null owner_id marks a service-key upload. An owner id with no profile row is labelled
        // with the id and "(account deleted)"; otherwise the label is the e-mail followed by the
        // role in parentheses.
        if (q.value(5).isNull())
            uploader = u"(service key)"_s;
        else if (q.value(6).isNull())
            uploader = q.value(5).toString() + u" (account deleted)"_s;
        else
            uploader = q.value(6).toString() + u" ("_s + q.value(7).toString() + u')';
        count(it->usage.total, bytes);
        UsagePart& byBucket = it->buckets[bucket];
        byBucket.label = bucket;
        count(byBucket, bytes);
        UsagePart& byUploader = it->uploaders[uploader];
        byUploader.label = uploader;
        count(byUploader, bytes);
        if (!names.names(bucket, q.value(3).toString())) count(it->usage.unnamed, bytes);
    }
    // Sorting the ids puts the empty id of service-key objects first.
    std::sort(order.begin(), order.end());
    QList<SchoolUsage> result;
    for (const QString& id : std::as_const(order)) {
        Tally& tally = schools[id];
        tally.usage.buckets = largestFirst(tally.buckets);
        tally.usage.uploaders = largestFirst(tally.uploaders);
        result.append(tally.usage);
    }
    return result;
}

} // namespace server
