#pragma once

// One data folder, one server: `serve` holds an exclusive lock on <data>/server.lock for as long as it
// runs, with its process id written in the file, so a second one can say who holds the folder. The
// system drops the lock with the process, however it ends.

#include <QString>

namespace server {

class DataFolderLock {
public:
    // Tries to take the lock of `dataDir` (which must exist).
    explicit DataFolderLock(const QString& dataDir);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    bool held() const { return m_fd >= 0; }
    // When not held: the process holding it, 0 when it cannot be told.
    qint64 holder() const { return m_holder; }

private:
    int m_fd = -1;
    qint64 m_holder = 0;
};

} // namespace server
