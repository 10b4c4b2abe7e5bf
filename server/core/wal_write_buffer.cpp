#include "core/wal_write_buffer.h"

#include <QByteArray>
#include <cstring>
#include <mutex>
#include <new>
#include <sqlite3.h>

namespace server {

namespace {

constexpr int kFrameHeaderBytes = 24;
// The most held before writing: SQLite's own file layer takes at most 128 kB in one write (it is
// made for pages), and a larger transaction (a bulk import) is written in pieces of this size.
constexpr qsizetype kMaxHeldBytes = 120 * 1024;

sqlite3_vfs* g_base = nullptr;
sqlite3_vfs g_layer;

struct LogFile {
    sqlite3_file base; // our methods
    QByteArray* held;  // consecutive bytes not yet written
    sqlite3_int64 heldAt;
    bool commitFrameNext; // the next write is the page of a commit frame
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

LogFile* logOf(sqlite3_file* file) {
    return reinterpret_cast<LogFile*>(file);
}

int writeHeld(LogFile* log) {
    if (log->held->isEmpty()) return SQLITE_OK;
    sqlite3_file* real = log->real();
    const int rc = real->pMethods->xWrite(real, log->held->constData(), int(log->held->size()), log->heldAt);
    log->held->resize(0); // keeps its room for the next commit
    return rc;
}

int logClose(sqlite3_file* file) {
    LogFile* log = logOf(file);
    const int written = writeHeld(log);
    sqlite3_file* real = log->real();
    const int closed = real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
    delete log->held;
    log->held = nullptr;
    return written != SQLITE_OK ? written : closed;
}

sqlite3_file* realOf(sqlite3_file* file) {
    return logOf(file)->real();
}

// `call` on the file underneath, once what is held has been written (it may read or change the file).
template <typename Call> int afterHeld(sqlite3_file* file, Call call) {
    if (const int rc = writeHeld(logOf(file)); rc != SQLITE_OK) return rc;
    return call(realOf(file));
}

int logRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    return afterHeld(file,
                     [&](sqlite3_file* real) { return real->pMethods->xRead(real, buffer, amount, offset); });
}

int logWrite(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
    LogFile* log = logOf(file);
    QByteArray& held = *log->held;
    if (!held.isEmpty() && (offset != log->heldAt + held.size() || held.size() + amount > kMaxHeldBytes)) {
        if (const int rc = writeHeld(log); rc != SQLITE_OK) return rc;
    }
    if (held.isEmpty()) log->heldAt = offset;
    held.append(static_cast<const char*>(data), amount);

    if (log->commitFrameNext) {
        // The commit's last page: written before SQLite tells readers the commit is there.
        log->commitFrameNext = false;
        return writeHeld(log);
    }
    // A frame header whose "database size after commit" is set marks the last frame of a commit.
    if (amount == kFrameHeaderBytes) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        log->commitFrameNext = (bytes[4] | bytes[5] | bytes[6] | bytes[7]) != 0;
    }
    return SQLITE_OK;
}

int logTruncate(sqlite3_file* file, sqlite3_int64 size) {
    return afterHeld(file, [&](sqlite3_file* real) { return real->pMethods->xTruncate(real, size); });
}
int logSync(sqlite3_file* file, int flags) {
    return afterHeld(file, [&](sqlite3_file* real) { return real->pMethods->xSync(real, flags); });
}
int logFileSize(sqlite3_file* file, sqlite3_int64* size) {
    return afterHeld(file, [&](sqlite3_file* real) { return real->pMethods->xFileSize(real, size); });
}
int logFileControl(sqlite3_file* file, int op, void* arg) {
    return afterHeld(file, [&](sqlite3_file* real) { return real->pMethods->xFileControl(real, op, arg); });
}
int logLock(sqlite3_file* file, int level) {
    return realOf(file)->pMethods->xLock(realOf(file), level);
}
int logUnlock(sqlite3_file* file, int level) {
    return realOf(file)->pMethods->xUnlock(realOf(file), level);
}
int logCheckReservedLock(sqlite3_file* file, int* out) {
    return realOf(file)->pMethods->xCheckReservedLock(realOf(file), out);
}
int logSectorSize(sqlite3_file* file) {
    return realOf(file)->pMethods->xSectorSize(realOf(file));
}
int logDeviceCharacteristics(sqlite3_file* file) {
    return realOf(file)->pMethods->xDeviceCharacteristics(realOf(file));
}

// Version 1 methods only: the log file is never mapped, and shared memory belongs to the database file.
const sqlite3_io_methods kLogMethods = {
    1,
    logClose,
    logRead,
    logWrite,
    logTruncate,
    logSync,
    logFileSize,
    logLock,
    logUnlock,
    logCheckReservedLock,
    logFileControl,
    logSectorSize,
    logDeviceCharacteristics,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

int layerOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    // Every other file is the base's own, with its own methods.
    if (!(flags & SQLITE_OPEN_WAL)) return g_base->xOpen(g_base, name, file, flags, outFlags);
    LogFile* log = logOf(file);
    log->base.pMethods = nullptr;
    log->held = nullptr;
    log->heldAt = 0;
    log->commitFrameNext = false;
    sqlite3_file* real = log->real();
    std::memset(real, 0, size_t(g_base->szOsFile));
    const int rc = g_base->xOpen(g_base, name, real, flags, outFlags);
    if (rc != SQLITE_OK) {
        if (real->pMethods) real->pMethods->xClose(real);
        return rc;
    }
    log->held = new (std::nothrow) QByteArray;
    if (!log->held) {
        real->pMethods->xClose(real);
        return SQLITE_NOMEM;
    }
    log->base.pMethods = &kLogMethods;
    return SQLITE_OK;
}

} // namespace

void installWalWriteBuffer() {
    static std::once_flag once;
    std::call_once(once, [] {
        g_base = sqlite3_vfs_find(nullptr);
        if (!g_base) return;
        // The base's own entries for everything but opening: they take the layer's copy of its settings.
        g_layer = *g_base;
        g_layer.pNext = nullptr;
        g_layer.szOsFile = int(sizeof(LogFile)) + g_base->szOsFile;
        g_layer.zName = "pimbrook-wal-gather";
        g_layer.xOpen = layerOpen;
        sqlite3_vfs_register(&g_layer, 1);
    });
}

} // namespace server
