#include "app/data_folder_lock.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace server {

DataFolderLock::DataFolderLock(const QString& dataDir) {
    const QByteArray path = QFile::encodeName(QDir(dataDir).filePath(QStringLiteral("server.lock")));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        char text[32] = {};
        const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
        m_holder = n > 0 ? QByteArray(text, n).trimmed().toLongLong() : 0;
        ::close(fd);
        return;
    }
    const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
    if (::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.constData(), size_t(pid.size()), 0) == pid.size()) {
        m_fd = fd;
        return;
    }
    ::close(fd);
}

DataFolderLock::~DataFolderLock() {
    // The file stays: removing it could let a second server lock a new file while a third holds the old.
    if (m_fd >= 0) ::close(m_fd);
}

} // namespace server
