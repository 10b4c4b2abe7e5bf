// `backup`: a consistent copy of a data folder while the server runs (cli/backup_copy), into a folder
// named (--to) or into a new folder of its own, named by the time, inside a folder of backups (--into),
// where --keep N then removes all but the newest N. A copy is written under a ".partial" name and given
// its own only once whole, so an interrupted backup is never taken for one, nor counted; --keep also removes
// the ".partial" copies of interrupted backups, never one a running backup is writing (it holds a lock on
// its folder for as long as it runs).

#include "cli/backup_copy.h"
#include "cli/commands.h"
#include "core/private_files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

namespace server::cli {

namespace {

const QString kNamePrefix = QStringLiteral("pimbrook-backup-");
const QString kNamePattern = QStringLiteral("^pimbrook-backup-\\d{4}-\\d\\d-\\d\\d-\\d{6}(-\\d+)?");

// An exclusive flock on a file or folder, dropped with the object or the process, however it ends.
class Flock {
public:
    Flock(const QString& path, int openFlags, bool wait) {
        m_fd = ::open(QFile::encodeName(path).constData(), openFlags | O_CLOEXEC, 0600);
        if (m_fd >= 0 && ::flock(m_fd, LOCK_EX | (wait ? 0 : LOCK_NB)) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~Flock() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Flock(const Flock&) = delete;
    Flock& operator=(const Flock&) = delete;
    bool held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// Held while a backup makes its folder and locks it, and while --keep looks for unfinished ones: a folder
// is never taken for an interrupted backup between its making and its lock. The file stays.
std::unique_ptr<Flock> lockBackups(const QDir& folder) {
    return std::make_unique<Flock>(folder.filePath(QStringLiteral(".pimbrook-backups.lock")),
                                   O_RDWR | O_CREAT, true);
}

// A backup's own folder, locked for as long as it writes there.
std::unique_ptr<Flock> lockCopy(const QString& path, bool wait) {
    return std::make_unique<Flock>(path, O_RDONLY | O_DIRECTORY, wait);
}

// Removes the ".partial" folders in `folder` no running backup holds.
void removeUnfinished(const QDir& folder, QTextStream& out) {
    static const QRegularExpression name(kNamePattern + QStringLiteral("\\.partial$"));
    const auto guard = lockBackups(folder);
    for (const QString& entry : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (!name.match(entry).hasMatch()) continue;
        const QString path = folder.filePath(entry);
        const auto copy = lockCopy(path, false);
        if (!copy->held()) continue; // still being written
        QDir(path).removeRecursively();
        out << "removed the unfinished backup " << path << Qt::endl;
    }
}

// Backups made in the folder by this command, oldest first.
QStringList madeBackups(const QDir& folder) {
    static const QRegularExpression name(kNamePattern + u'$');
    QStringList names;
    for (const QString& entry : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (name.match(entry).hasMatch()) names.append(entry);
    // Same-second copies ("…-2", "…-10") after their first, in the order they were made.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const auto key = [](const QString& n) {
            return std::pair(n.left(kNamePrefix.size() + 17), n.mid(kNamePrefix.size() + 18).toInt());
        };
        return key(a) < key(b);
    });
    return names;
}

// A new folder inside `folder` named by the time; two backups in one second get "-2", "-3"…, always after
// the highest of that second still there, so that a name freed by --keep is never given to a newer copy.
QString newBackupName(const QDir& folder) {
    const QString base =
        kNamePrefix + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
    int highest = 0;
    for (const QString& entry : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QString name = entry;
        if (name.endsWith(QStringLiteral(".partial"))) name.chop(8);
        if (name == base)
            highest = std::max(highest, 1);
        else if (name.startsWith(base + u'-'))
            highest = std::max(highest, name.mid(base.size() + 1).toInt());
    }
    return highest == 0 ? base : base + u'-' + QString::number(highest + 1);
}

} // namespace

int backup(const CommandLine& line, QTextStream& out, QTextStream& err) {
    const QDir data(line.value(QStringLiteral("data")));
    const bool into = line.has(QStringLiteral("into"));
    if (into == line.has(QStringLiteral("to"))) {
        err << "give either --to DIR (a new folder) or --into DIR (a folder of backups)\n";
        return 2;
    }
    int keep = 0;
    if (line.has(QStringLiteral("keep"))) {
        bool ok = false;
        keep = line.value(QStringLiteral("keep")).toInt(&ok);
        if (!into || !ok || keep < 1) {
            err << "--keep N goes with --into and keeps at least 1 backup\n";
            return 2;
        }
    }
    if (!QFileInfo(data.filePath(QStringLiteral("pimbrook.db"))).isFile()) {
        err << "no database in " << data.absolutePath() << "\n";
        return 1;
    }

    QString target;
    QString work;
    std::unique_ptr<Flock> writing;
    if (into) {
        const QString folder = QDir(line.value(QStringLiteral("into"))).absolutePath();
        if (!QDir().mkpath(folder)) {
            err << "cannot create " << folder << "\n";
            return 1;
        }
        const auto guard = lockBackups(QDir(folder));
        target = QDir(folder).filePath(newBackupName(QDir(folder)));
        work = target + QStringLiteral(".partial");
        if (!makePrivateFolder(folder, work)) {
            err << "cannot create " << work << "\n";
            return 1;
        }
        // Where the file system takes no locks the copy is made all the same: --keep then leaves every
        // unfinished one alone.
        writing = lockCopy(work, true);
    } else {
        target = work = QDir(line.value(QStringLiteral("to"))).absolutePath();
        if (QFileInfo::exists(target) &&
            !QDir(target).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
            err << target << " is not empty: a backup goes into a new folder (or use --into DIR)\n";
            return 2;
        }
    }
    if (!into && !makePrivateFolder(QFileInfo(work).path(), work)) {
        err << "cannot create " << work << "\n";
        return 1;
    }
    if (!copyDataFolder(data.absolutePath(), work, err)) {
        if (into) QDir(work).removeRecursively();
        return 1;
    }
    if (work != target && !QDir().rename(work, target)) {
        err << "cannot rename " << work << " to " << target << "\n";
        return 1;
    }
    out << "backup written to " << target << Qt::endl;

    if (keep > 0) {
        const QDir folder = QFileInfo(target).dir();
        removeUnfinished(folder, out);
        const QStringList made = madeBackups(folder);
        for (qsizetype i = 0; i + keep < made.size(); ++i) {
            QDir(folder.filePath(made.at(i))).removeRecursively();
            out << "removed the older backup " << folder.filePath(made.at(i)) << Qt::endl;
        }
    }
    return 0;
}

} // namespace server::cli
