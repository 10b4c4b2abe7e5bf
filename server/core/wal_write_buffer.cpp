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

int logRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    LogFile* log = logOf(file);
    if (const int rc = writeHeld(log); rc != SQLITE_OK) return rc;
    return log->real()->pMethods->xRead(log->real(), buffer, amount, offset);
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
    LogFile* log = logOf(file);
    if (const int rc = writeHeld(log); rc != SQLITE_OK) return rc;
    return log->real()->pMethods->xTruncate(log->real(), size);
}

int logSync(sqlite3_file* file, int flags) {
    LogFile* log = logOf(file);
    if (const int rc = writeHeld(log); rc != SQLITE_OK) return rc;
    return log->real()->pMethods->xSync(log->real(), flags);
}

int logFileSize(sqlite3_file* file, sqlite3_int64* size) {
    LogFile* log = logOf(file);
    if (const int rc = writeHeld(log); rc != SQLITE_OK) return rc;
    return log->real()->pMethods->xFileSize(log->real(), size);
}

int logLock(sqlite3_file* file, int level) {
    return logOf(file)->real()->pMethods->xLock(logOf(file)->real(), level);
}
int logUnlock(sqlite3_file* file, int level) {
    return logOf(file)->real()->pMethods->xUnlock(logOf(file)->real(), level);
}
int logCheckReservedLock(sqlite3_file* file, int* out) {
    return logOf(file)->real()->pMethods->xCheckReservedLock(logOf(file)->real(), out);
}
int logFileControl(sqlite3_file* file, int op, void* arg) {
    LogFile* log = logOf(file);
    if (const int rc = writeHeld(log); rc != SQLITE_OK) return rc;
    return log->real()->pMethods->xFileControl(log->real(), op, arg);
}
int logSectorSize(sqlite3_file* file) {
    return logOf(file)->real()->pMethods->xSectorSize(logOf(file)->real());
}
int logDeviceCharacteristics(sqlite3_file* file) {
    return logOf(file)->real()->pMethods->xDeviceCharacteristics(logOf(file)->real());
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

int layerDelete(sqlite3_vfs*, const char* name, int syncDir) {
    return g_base->xDelete(g_base, name, syncDir);
}
int layerAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
    return g_base->xAccess(g_base, name, flags, out);
}
int layerFullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return g_base->xFullPathname(g_base, name, size, out);
}
void* layerDlOpen(sqlite3_vfs*, const char* name) {
    return g_base->xDlOpen(g_base, name);
}
void layerDlError(sqlite3_vfs*, int size, char* out) {
    g_base->xDlError(g_base, size, out);
}
void (*layerDlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) {
    return g_base->xDlSym(g_base, handle, symbol);
}
void layerDlClose(sqlite3_vfs*, void* handle) {
    g_base->xDlClose(g_base, handle);
}
int layerRandomness(sqlite3_vfs*, int size, char* out) {
    return g_base->xRandomness(g_base, size, out);
}
int layerSleep(sqlite3_vfs*, int micros) {
    return g_base->xSleep(g_base, micros);
}
int layerCurrentTime(sqlite3_vfs*, double* out) {
    return g_base->xCurrentTime(g_base, out);
}
int layerGetLastError(sqlite3_vfs*, int size, char* out) {
    return g_base->xGetLastError ? g_base->xGetLastError(g_base, size, out) : 0;
}
int layerCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
    return g_base->xCurrentTimeInt64(g_base, out);
}

} // namespace

void installWalWriteBuffer() {
    static std::once_flag once;
    std::call_once(once, [] {
        g_base = sqlite3_vfs_find(nullptr);
        if (!g_base || g_base->iVersion < 2) return;
        g_layer = sqlite3_vfs{};
        g_layer.iVersion = 2;
        g_layer.szOsFile = int(sizeof(LogFile)) + g_base->szOsFile;
        g_layer.mxPathname = g_base->mxPathname;
        g_layer.zName = "pimbrook-wal-gather";
        g_layer.xOpen = layerOpen;
        g_layer.xDelete = layerDelete;
        g_layer.xAccess = layerAccess;
        g_layer.xFullPathname = layerFullPathname;
        g_layer.xDlOpen = layerDlOpen;
        g_layer.xDlError = layerDlError;
        g_layer.xDlSym = layerDlSym;
        g_layer.xDlClose = layerDlClose;
        g_layer.xRandomness = layerRandomness;
        g_layer.xSleep = layerSleep;
        g_layer.xCurrentTime = layerCurrentTime;
        g_layer.xGetLastError = layerGetLastError;
        g_layer.xCurrentTimeInt64 = layerCurrentTimeInt64;
        sqlite3_vfs_register(&g_layer, 1);
    });
}

} // namespace server
