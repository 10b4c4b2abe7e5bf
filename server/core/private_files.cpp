/*
 * Makes data-folder entries owner-only: missing folders are created top-down from the first
 * existing ancestor, each as 0700; files are created exclusively as 0600; existing entries get
 * their permissions narrowed.
 */
#include "core/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace server {

namespace {

constexpr QFileDevice::Permissions kFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions kFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

} // namespace

bool makePrivateFolder(const QString& base, const QString& path) {
    const QString root = QDir::cleanPath(base);
    const QString target = QDir::cleanPath(path);
    QStringList missing;
    QString current = target;
    // The walk stops at base or at anything outside it: for base /d and path /d/a/b with neither
    // present, missing becomes [/d/a, /d/a/b] and current stops at /d.
    while (!QFileInfo::exists(current) && current != root && current.startsWith(root + u'/')) {
        missing.prepend(current);
        current = QFileInfo(current).path();
    }
    if (!QFileInfo::exists(current) && !QDir().mkpath(current)) return false;
    for (const QString& folder : std::as_const(missing)) {
        // Made owner-only from the start, so no other user can open it in between.
        if (!QDir().mkdir(folder, kFolder) && !QFileInfo(folder).isDir()) return false;
    }
    return QFile::setPermissions(target, kFolder);
}

bool makePrivateFile(const QString& path) {
    QFile file(path);
    if (!file.exists()) {
        // When the exclusive open fails, success is only whether the file exists by now.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kFile)) return file.exists();
        file.close();
        return true;
    }
    return file.setPermissions(kFile);
}

void narrowToOwner(const QString& path) {
    if (QFileInfo::exists(path)) QFile::setPermissions(path, kFile);
}

} // namespace server
