#pragma once

// The data folder's disk, as the server sees it. Below `minFreeBytes` free, uploads and large writes are
// refused (the writes people need to sign in, out and free space are small and still go). And a reserve
// file of the server's own holds space back while there is plenty: once another program has filled the
// disk, the reserve is given up, so that sign-ins and deletes still have room to be written; it is made
// again once there is room for it, below the minimum too.

#include <QString>
#include <QtGlobal>

namespace server {

class DiskSpace {
public:
    DiskSpace(QString dataDir, qint64 minFreeBytes, qint64 reserveBytes);

    // Bytes free to this process on the data folder's file system.
    qint64 freeBytes() const;
    // Whether uploads and large writes must wait: less than the minimum free, not counting the reserve's
    // worth while the reserve is not held (that space is for sign-ins and deletes).
    bool isLow() const;
    // Gives up the reserve when the disk is nearly full, makes it again once there is room.
    void upkeep();

    QString reservePath() const;

private:
    QString m_dataDir;
    qint64 m_minFreeBytes;
    qint64 m_reserveBytes;
};

} // namespace server
