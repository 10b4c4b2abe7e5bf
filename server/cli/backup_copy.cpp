#include "cli/backup_copy.h"

#include "core/private_files.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <memory>
#include <sqlite3.h>

namespace server::cli {

namespace {

// Deleter for Connection: the handle is closed when the owning pointer leaves scope, on every
// return path.
struct Closer {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using Connection = std::unique_ptr<sqlite3, Closer>;
struct Finalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, Finalizer>;

// The 10-second busy timeout lets the snapshot and the row lookups wait for the running server's
// write lock instead of failing at once with SQLITE_BUSY.
Connection openDatabase(const QString& path, int flags) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr);
    Connection connection(db);
    if (db) sqlite3_busy_timeout(db, 10000);
    return connection;
}

// Returns a null Statement when SQLite could not compile the SQL, for example when a table is
// missing. Callers test for that instead of reading a return code.
Statement prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    return Statement(statement);
}

// SQLITE_TRANSIENT is needed because `utf8` is destroyed when this function returns, before the
// statement is stepped.
void bindText(sqlite3_stmt* statement, int index, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text(statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// A NULL column gives a null pointer, which comes back as an empty QString.
QString columnText(sqlite3_stmt* statement, int column) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)));
}

// Makes the folders between `base` and the target before copying. The existing target is removed
// first because QFile::copy refuses to overwrite. Returns false if either the folder or the copy
// fails.
bool copyFile(const QString& source, const QString& target, const QString& base) {
    if (!makePrivateFolder(base, QFileInfo(target).path())) return false;
    QFile::remove(target);
    if (!QFile::copy(source, target)) return false;
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

// A source folder that does not exist counts as success, so a data folder without tls copies fine.
// Hidden files in every subfolder are copied with their relative path kept: from/a/b.pem goes to
// to/a/b.pem. Copying stops at the first file that fails.
bool copyTree(const QString& from, const QString& to, const QString& base, QTextStream& err) {
    if (!QFileInfo(from).isDir()) return true;
    QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        if (!copyFile(source, QDir(to).filePath(QDir(from).relativeFilePath(source)), base)) {
            err << "cannot copy " << source << "\n";
            return false;
        }
    }
    return true;
}

// VACUUM INTO writes the whole database, as one read transaction sees it, into a new file, so the
// copy is consistent while the server writes. The target path is bound as ?1 rather than spliced
// into the SQL. The handle is null only when SQLite could not allocate it, hence that message.
bool snapshotDatabase(const QString& database, const QString& target, QTextStream& err) {
    const Connection db = openDatabase(database, SQLITE_OPEN_READONLY);
    const Statement vacuum = db ? prepare(db.get(), "VACUUM INTO ?1") : nullptr;
    int rc = SQLITE_ERROR;
    if (vacuum) {
        bindText(vacuum.get(), 1, target);
        rc = sqlite3_step(vacuum.get());
    }
    if (rc != SQLITE_DONE) {
        err << "cannot copy the database: " << (db ? sqlite3_errmsg(db.get()) : "out of memory") << "\n";
        return false;
    }
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

// One storage_objects row of the snapshot: its id, its bucket, and its file name inside that
// bucket's folder.
struct ObjectRow {
    QString id, bucket, file;
};

// Brings each object file of the snapshot into the copy and keeps the copy's rows matching the
// files it holds. It needs the snapshot's pimbrook.db to exist already, because it opens that file
// read-write.
class ObjectCopier {
public:
    // m_live is the server's database (read only) and m_copy is the snapshot. m_from and m_to are
    // the two storage folders, and m_base is the copy's root, under which private folders are
    // made.
    ObjectCopier(const QString& data, const QString& to)
        : m_live(openDatabase(QDir(data).filePath(QStringLiteral("pimbrook.db")), SQLITE_OPEN_READONLY))
        , m_copy(openDatabase(QDir(to).filePath(QStringLiteral("pimbrook.db")), SQLITE_OPEN_READWRITE))
        , m_from(QDir(data).filePath(QStringLiteral("storage")))
        , m_to(QDir(to).filePath(QStringLiteral("storage")))
        , m_base(to) {}

    bool run(QTextStream& err) {
        if (!m_live || !m_copy) {
            err << "cannot open the database\n";
            return false;
        }
        if (!makePrivateFolder(m_base, m_to)) {
            err << "cannot create " << m_to << "\n";
            return false;
        }
        // All rows are read before any file is copied, so the SELECT on storage_objects has
        // finished before takeCurrentVersion updates or deletes rows of that same table.
        QList<ObjectRow> rows;
        // A data folder without objects yet has no table for them either.
        const Statement list =
            prepare(m_copy.get(), "SELECT id, bucket, COALESCE(file, path) FROM storage_objects");
        // A null `list` (no storage_objects table yet) leaves `rows` empty, and run succeeds.
        while (list && sqlite3_step(list.get()) == SQLITE_ROW)
            rows.append({columnText(list.get(), 0), columnText(list.get(), 1), columnText(list.get(), 2)});
        for (const ObjectRow& row : rows) {
            // The common case: the file the snapshot's row names is still in place.
            if (copyObject(row.bucket, row.file)) continue;
            if (!takeCurrentVersion(row)) {
                err << "cannot copy the object " << row.bucket << "/" << row.file << "\n";
                return false;
            }
        }
        return true;
    }

private:
    bool copyObject(const QString& bucket, const QString& file) {
        const QString relative = bucket + u'/' + file;
        return copyFile(m_from + u'/' + relative, m_to + u'/' + relative, m_base);
    }

    // The row of an object whose snapshot version is gone: the server's version now, tried again while
    // further overwrites keep replacing it under the copy.
    bool takeCurrentVersion(const ObjectRow& row) {
        // Each try reads the live row and copies the file it names now. If an overwrite replaces
        // that file again before the copy, the next try reads the newer name. After 50 failed
        // tries the object is reported and the backup fails.
        for (int attempt = 0; attempt < 50; ++attempt) {
            const Statement now =
                prepare(m_live.get(), "SELECT COALESCE(file, path), size, content_type, cache_control,"
                                      " updated_at FROM storage_objects WHERE id = ?1");
            if (!now) return false;
            bindText(now.get(), 1, row.id);
            if (sqlite3_step(now.get()) != SQLITE_ROW)
                return execute("DELETE FROM storage_objects WHERE id = ?1", row.id, now.get());
            const QString file = columnText(now.get(), 0);
            // The copy's row takes the live file name and metadata, so it names the file just
            // copied.
            if (copyObject(row.bucket, file))
                return execute("UPDATE storage_objects SET file = ?2, size = ?3, content_type = ?4,"
                               " cache_control = ?5, updated_at = ?6 WHERE id = ?1",
                               row.id, now.get());
        }
        return false;
    }

    // Runs `sql` on the copy with ?1 = id and ?2… = the columns of `current`.
    bool execute(const char* sql, const QString& id, sqlite3_stmt* current) {
        const Statement statement = prepare(m_copy.get(), sql);
        if (!statement) return false;
        bindText(statement.get(), 1, id);
        for (int i = 2; i <= sqlite3_bind_parameter_count(statement.get()); ++i)
            sqlite3_bind_value(statement.get(), i, sqlite3_column_value(current, i - 2));
        return sqlite3_step(statement.get()) == SQLITE_DONE;
    }

    // m_copy is the snapshot written by snapshotDatabase and m_live is the running server's
    // database.
    Connection m_live;
    Connection m_copy;
    QString m_from;
    QString m_to;
    QString m_base;
};

} // namespace

// The snapshot must come first: ObjectCopier takes its rows from it and edits them. The && means
// objects are copied only after the tls tree copied without error. Each failure has already been
// reported on `err`.
bool copyDataFolder(const QString& data, const QString& to, QTextStream& err) {
    if (!snapshotDatabase(QDir(data).filePath(QStringLiteral("pimbrook.db")),
                          QDir(to).filePath(QStringLiteral("pimbrook.db")), err))
        return false;
    const QString secret = QDir(data).filePath(QStringLiteral("jwt_secret"));
    if (QFileInfo(secret).isFile() &&
        !copyFile(secret, QDir(to).filePath(QStringLiteral("jwt_secret")), to)) {
        err << "cannot copy " << secret << "\n";
        return false;
    }
    return copyTree(QDir(data).filePath(QStringLiteral("tls")), QDir(to).filePath(QStringLiteral("tls")), to,
                    err) &&
           ObjectCopier(data, to).run(err);
}

} // namespace server::cli
