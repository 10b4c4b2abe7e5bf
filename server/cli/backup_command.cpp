// A copy of a data folder that is consistent while the server runs: the database through SQLite's own
// snapshot (VACUUM INTO reads one transaction), then the files beside it. Stored objects are copied
// after the snapshot, so every object a row of the copy names is there (one deleted in between aside).

#include "cli/commands.h"
#include "core/private_files.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace server::cli {

namespace {

bool copyTree(const QString& from, const QString& to, const QString& base, QTextStream& err) {
    if (!QFileInfo(from).isDir()) return true;
    QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = QDir(to).filePath(QDir(from).relativeFilePath(source));
        if (!makePrivateFolder(base, QFileInfo(target).path()) || !QFile::copy(source, target)) {
            // A file gone since it was listed (an object deleted meanwhile) is no fault of the copy.
            if (!QFileInfo::exists(source)) continue;
            err << "cannot copy " << source << " to " << target << "\n";
            return false;
        }
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    return true;
}

} // namespace

int backup(const CommandLine& line, QTextStream& out, QTextStream& err) {
    const QDir data(line.value(QStringLiteral("data")));
    const QString to = QDir(line.value(QStringLiteral("to"))).absolutePath();
    if (line.value(QStringLiteral("to")).isEmpty()) {
        err << "--to DIR is required\n";
        return 2;
    }
    const QString database = data.filePath(QStringLiteral("pimbrook.db"));
    if (!QFileInfo(database).isFile()) {
        err << "no database in " << data.absolutePath() << "\n";
        return 1;
    }
    if (QFileInfo::exists(to) && !QDir(to).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        err << to << " is not empty: a backup goes into a new folder\n";
        return 2;
    }
    if (!makePrivateFolder(QFileInfo(to).path(), to)) {
        err << "cannot create " << to << "\n";
        return 1;
    }

    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(database.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(db, 10000);
        const QByteArray target = QDir(to).filePath(QStringLiteral("pimbrook.db")).toUtf8();
        sqlite3_stmt* statement = nullptr;
        rc = sqlite3_prepare_v2(db, "VACUUM INTO ?1", -1, &statement, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_bind_text(statement, 1, target.constData(), int(target.size()), SQLITE_TRANSIENT);
            rc = sqlite3_step(statement);
            if (rc == SQLITE_DONE) rc = SQLITE_OK;
        }
        sqlite3_finalize(statement);
    }
    if (rc != SQLITE_OK) {
        err << "cannot copy the database: " << (db ? sqlite3_errmsg(db) : "out of memory") << "\n";
        sqlite3_close(db);
        return 1;
    }
    sqlite3_close(db);
    QFile::setPermissions(QDir(to).filePath(QStringLiteral("pimbrook.db")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    for (const QString& name : {QStringLiteral("jwt_secret")}) {
        const QString source = data.filePath(name);
        if (QFileInfo(source).isFile() && !QFile::copy(source, QDir(to).filePath(name))) {
            err << "cannot copy " << source << "\n";
            return 1;
        }
    }
    for (const QString& folder : {QStringLiteral("tls"), QStringLiteral("storage")})
        if (!copyTree(data.filePath(folder), QDir(to).filePath(folder), to, err)) return 1;
    out << "backup written to " << to << Qt::endl;
    return 0;
}

} // namespace server::cli
