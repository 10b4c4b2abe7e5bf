#include "app/disk_space.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <fcntl.h>
#include <unistd.h>

namespace server {

DiskSpace::DiskSpace(QString dataDir, qint64 minFreeBytes, qint64 reserveBytes)
    : m_dataDir(std::move(dataDir))
    , m_minFreeBytes(minFreeBytes)
    , m_reserveBytes(reserveBytes) {}

qint64 DiskSpace::freeBytes() const {
    return QStorageInfo(m_dataDir).bytesAvailable();
}

bool DiskSpace::isLow() const {
    if (m_minFreeBytes <= 0) return false;
    const bool held = m_reserveBytes <= 0 || QFileInfo(reservePath()).size() >= m_reserveBytes;
    return freeBytes() - (held ? 0 : m_reserveBytes) < m_minFreeBytes;
}

QString DiskSpace::reservePath() const {
    return QDir(m_dataDir).filePath(QStringLiteral("space_reserve"));
}

void DiskSpace::upkeep() {
    if (m_reserveBytes <= 0) return;
    const qint64 free = freeBytes();
    const QString path = reservePath();
    const bool held = QFileInfo(path).size() >= m_reserveBytes;
    if (held && free < m_reserveBytes / 4) {
        QFile::remove(path);
        qWarning("the disk of the data folder is full: the space held in reserve is given up");
    } else if (!held && free > m_reserveBytes + m_reserveBytes / 2) {
        // Taken whatever the minimum: a server started on a disk already below it needs the reserve
        // most. Half a reserve stays free after it, well above the point where it is given up.
        // Blocks really taken (not a sparse file), so that giving them up frees them.
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) return;
        const bool made = ::posix_fallocate(fd, 0, m_reserveBytes) == 0;
        ::close(fd);
        if (!made) QFile::remove(path);
    }
}

} // namespace server
