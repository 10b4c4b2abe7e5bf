// `usage` and `prune`: what the stored files take, school by school, and the removal of those no row
// names any more. Both may run beside a live server.

#include "app/backend_server.h"
#include "cli/commands.h"
#include "storage/storage_usage.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace server::cli {

namespace {

// The shortest prune age: an upload the app has made but whose row it has not written yet is seconds old.
constexpr qint64 kMinPruneAgeMinutes = 10;
constexpr qint64 kDefaultPruneAgeMinutes = 24 * 60;
// Uploaders listed per school, largest first.
constexpr qsizetype kListedUploaders = 10;

QString sizeText(qint64 bytes) {
    return QLocale::c().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

QString partLine(const UsagePart& part) {
    return u"%1  %2 in %3 files"_s.arg(part.label.leftJustified(40), sizeText(part.bytes).rightJustified(9))
        .arg(part.files);
}

// The folder must hold a server's data: neither command makes one.
bool hasData(const QString& data, QTextStream& err) {
    if (QFileInfo::exists(QDir(data).filePath(u"pimbrook.db"_s))) return true;
    err << "no pimbrook-server data in " << data << "\n";
    return false;
}

ServerSettings quietSettings() {
    ServerSettings settings;
    settings.logRequests = false;
    return settings;
}

} // namespace

int usage(const CommandLine& line, QTextStream& out, QTextStream& err) {
    const QString data = line.value(u"data"_s);
    if (!hasData(data, err)) return 1;
    BackendServer backend(data, quietSettings());
    const QList<SchoolUsage> schools = storageUsage(backend.database());
    if (schools.isEmpty()) out << "no stored files\n";
    for (const SchoolUsage& school : schools) {
        const QString name =
            school.schoolId.isEmpty()
                ? u"(uploaded with the service key)"_s
                : u"%1 (%2)"_s.arg(school.schoolName.isEmpty() ? u"?"_s : school.schoolName, school.schoolId);
        out << "school " << name << ": " << sizeText(school.total.bytes) << " in " << school.total.files
            << " files\n";
        out << "  by bucket:\n";
        for (const UsagePart& part : school.buckets)
            out << "    " << partLine(part) << "\n";
        out << "  by uploader:\n";
        for (const UsagePart& part : school.uploaders.mid(0, kListedUploaders))
            out << "    " << partLine(part) << "\n";
        if (school.uploaders.size() > kListedUploaders)
            out << "    … " << school.uploaders.size() - kListedUploaders << " more\n";
        out << "  named by no row: " << sizeText(school.unnamed.bytes) << " in " << school.unnamed.files
            << " files (the server removes them a day after their upload; `prune` does it now)\n";
    }
    return 0;
}

int prune(const CommandLine& line, QTextStream& out, QTextStream& err) {
    qint64 minutes = kDefaultPruneAgeMinutes;
    if (line.has(u"min-age-minutes"_s)) {
        bool ok = false;
        minutes = line.value(u"min-age-minutes"_s).toLongLong(&ok);
        if (!ok || minutes < kMinPruneAgeMinutes || minutes > 1'000'000) {
            err << "--min-age-minutes must be a number from " << kMinPruneAgeMinutes << " to 1000000\n";
            return 2;
        }
    }
    const QString data = line.value(u"data"_s);
    if (!hasData(data, err)) return 1;
    BackendServer backend(data, quietSettings());
    const QList<StoredObject> removed =
        backend.storage().removeUnnamed(QDateTime::currentDateTimeUtc().addSecs(-minutes * 60));
    qint64 bytes = 0;
    for (const StoredObject& object : removed) {
        out << "removed " << object.bucket << '/' << object.path << " (" << sizeText(object.size) << ")\n";
        bytes += object.size;
    }
    out << "removed " << removed.size() << " files named by no row, " << sizeText(bytes) << "\n";
    return 0;
}

} // namespace server::cli
