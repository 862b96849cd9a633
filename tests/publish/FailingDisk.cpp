/*
 * Puts a layer over SQLite's default file system that returns errors on demand. install() must
 * come before the connections that should feel the faults are opened; from then on diskOpen()
 * wraps the real file in a File, whose methods either answer with the shared fault or forward.
 * Closing, unlocking and some other calls forward whatever the fault is, so a connection can still
 * be wound up. setFault() also acts on files already open, from their next call on.
 */
#include "FailingDisk.h"

#include <sqlite3.h>

#include <atomic>

namespace failing_disk {

// Atomic because the thread that sets the fault need not be the one SQLite runs on.
std::atomic<FailingDisk::Fault> fault{FailingDisk::Fault::None};

bool failing() { return fault == FailingDisk::Fault::IoErrors; }
// The default file system from before install(); null until then, which also marks that nothing is
// installed yet.
sqlite3_vfs* real = nullptr;

// A file of this disk: the real file follows it in the same allocation.
struct File {
  // Must stay first: SQLite holds a pointer to this member, and the code casts it back to File.
  sqlite3_file base;
  sqlite3_file* inner;
};

sqlite3_file* inner(sqlite3_file* file) { return reinterpret_cast<File*>(file)->inner; }

int fileClose(sqlite3_file* file) { return inner(file)->pMethods->xClose(inner(file)); }
int fileRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
  if (failing()) return SQLITE_IOERR_READ;
  return inner(file)->pMethods->xRead(inner(file), buffer, amount, offset);
}
int fileWrite(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
  // The real file is not touched, so what was stored before the fault can be read once it is
  // lifted.
  if (failing()) return SQLITE_IOERR_WRITE;
  return inner(file)->pMethods->xWrite(inner(file), buffer, amount, offset);
}
int fileTruncate(sqlite3_file* file, sqlite3_int64 size) {
  if (failing()) return SQLITE_IOERR_TRUNCATE;
  return inner(file)->pMethods->xTruncate(inner(file), size);
}
int fileSync(sqlite3_file* file, int flags) {
  if (failing()) return SQLITE_IOERR_FSYNC;
  return inner(file)->pMethods->xSync(inner(file), flags);
}
int fileSizeOf(sqlite3_file* file, sqlite3_int64* size) {
  if (failing()) return SQLITE_IOERR_FSTAT;
  return inner(file)->pMethods->xFileSize(inner(file), size);
}
// A read takes a shared lock; a write takes more.
int fileLock(sqlite3_file* file, int level) {
  if (failing()) return SQLITE_IOERR_LOCK;
  // Under LockedWrites a shared lock (level 1) passes while reserved and exclusive (2 and 4) are
  // refused, so reading goes on and writing fails.
  if (fault == FailingDisk::Fault::Locked ||
      (fault == FailingDisk::Fault::LockedWrites && level > SQLITE_LOCK_SHARED)) {
    // SQLite calls its busy handler for SQLITE_BUSY, not for this code, so the refusal comes back
    // without a wait.
    return SQLITE_LOCKED;
  }
  return inner(file)->pMethods->xLock(inner(file), level);
}
// Letting go always works: a connection that failed must be able to give its locks back.
int fileUnlock(sqlite3_file* file, int level) {
  return inner(file)->pMethods->xUnlock(inner(file), level);
}
int fileCheckReservedLock(sqlite3_file* file, int* out) {
  if (failing()) return SQLITE_IOERR_CHECKRESERVEDLOCK;
  return inner(file)->pMethods->xCheckReservedLock(inner(file), out);
}
int fileControlOf(sqlite3_file* file, int op, void* argument) {
  return inner(file)->pMethods->xFileControl(inner(file), op, argument);
}
int fileSectorSize(sqlite3_file* file) { return inner(file)->pMethods->xSectorSize(inner(file)); }
int fileDeviceCharacteristics(sqlite3_file* file) {
  return inner(file)->pMethods->xDeviceCharacteristics(inner(file));
}
int fileShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** map) {
  if (failing()) return SQLITE_IOERR_SHMMAP;
  return inner(file)->pMethods->xShmMap(inner(file), region, size, extend, map);
}
int fileShmLock(sqlite3_file* file, int offset, int count, int flags) {
  return inner(file)->pMethods->xShmLock(inner(file), offset, count, flags);
}
void fileShmBarrier(sqlite3_file* file) { inner(file)->pMethods->xShmBarrier(inner(file)); }
int fileShmUnmap(sqlite3_file* file, int deleteFlag) {
  return inner(file)->pMethods->xShmUnmap(inner(file), deleteFlag);
}
// Memory maps are declined: every page then goes through read().
int fileFetch(sqlite3_file*, sqlite3_int64, int, void** pointer) {
  *pointer = nullptr;
  return SQLITE_OK;
}
int fileUnfetch(sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; }

sqlite3_io_methods makeMethods() {
  sqlite3_io_methods made{};
  // Version 3 tells SQLite that the shared-memory methods (2) and the fetch methods (3) are filled
  // in.
  made.iVersion = 3;
  made.xClose = fileClose;
  made.xRead = fileRead;
  made.xWrite = fileWrite;
  made.xTruncate = fileTruncate;
  made.xSync = fileSync;
  made.xFileSize = fileSizeOf;
  made.xLock = fileLock;
  made.xUnlock = fileUnlock;
  made.xCheckReservedLock = fileCheckReservedLock;
  made.xFileControl = fileControlOf;
  made.xSectorSize = fileSectorSize;
  made.xDeviceCharacteristics = fileDeviceCharacteristics;
  made.xShmMap = fileShmMap;
  made.xShmLock = fileShmLock;
  made.xShmBarrier = fileShmBarrier;
  made.xShmUnmap = fileShmUnmap;
  made.xFetch = fileFetch;
  made.xUnfetch = fileUnfetch;
  return made;
}
const sqlite3_io_methods methods = makeMethods();

int diskOpen(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
  auto* ours = reinterpret_cast<File*>(file);
  ours->inner = reinterpret_cast<sqlite3_file*>(ours + 1);
  ours->base.pMethods = nullptr;
  // Passes real, not this layer's own object, as the real functions may look up their data in it.
  // Opening ignores the fault: under IoErrors an open can succeed and the first read then fails.
  const int opened = real->xOpen(real, name, ours->inner, flags, outFlags);
  // SQLite closes a file only when it has methods.
  if (ours->inner->pMethods) ours->base.pMethods = &methods;
  return opened;
}

int diskDelete(sqlite3_vfs*, const char* name, int syncDir) {
  if (failing()) return SQLITE_IOERR_DELETE;
  return real->xDelete(real, name, syncDir);
}
int diskAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
  if (failing()) return SQLITE_IOERR_ACCESS;
  return real->xAccess(real, name, flags, out);
}
int diskFullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
  return real->xFullPathname(real, name, size, out);
}
void* diskDlOpen(sqlite3_vfs*, const char* name) { return real->xDlOpen(real, name); }
void diskDlError(sqlite3_vfs*, int size, char* out) { real->xDlError(real, size, out); }
void (*diskDlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) {
  return real->xDlSym(real, handle, symbol);
}
void diskDlClose(sqlite3_vfs*, void* handle) { real->xDlClose(real, handle); }
int diskRandomness(sqlite3_vfs*, int size, char* out) { return real->xRandomness(real, size, out); }
int diskSleep(sqlite3_vfs*, int microseconds) { return real->xSleep(real, microseconds); }
int diskCurrentTime(sqlite3_vfs*, double* now) { return real->xCurrentTime(real, now); }
int diskLastError(sqlite3_vfs*, int size, char* out) {
  return real->xGetLastError ? real->xGetLastError(real, size, out) : 0;
}
int diskCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* now) {
  return real->xCurrentTimeInt64(real, now);
}

}  // namespace failing_disk

using namespace failing_disk;

void FailingDisk::install() {
  // Static because SQLite keeps the pointer after registering.
  static sqlite3_vfs disk;
  // A second call must stop here: the default would by then be this layer, real would point back
  // at it, and forwarding would call itself without end.
  if (real) return;
  real = sqlite3_vfs_find(nullptr);
  disk = sqlite3_vfs{};
  // Version 2 lets SQLite use xCurrentTimeInt64; version 3 would promise system-call hooks that
  // are not set here.
  disk.iVersion = 2;
  // SQLite allocates this many bytes per open file. With a File of 16 bytes and a real size of 120
  // that makes 136, the File in front and the real file right behind it, where diskOpen() places
  // it.
  disk.szOsFile = static_cast<int>(sizeof(File)) + real->szOsFile;
  disk.mxPathname = real->mxPathname;
  disk.zName = "failing-disk";
  disk.xOpen = diskOpen;
  disk.xDelete = diskDelete;
  disk.xAccess = diskAccess;
  disk.xFullPathname = diskFullPathname;
  disk.xDlOpen = diskDlOpen;
  disk.xDlError = diskDlError;
  disk.xDlSym = diskDlSym;
  disk.xDlClose = diskDlClose;
  disk.xRandomness = diskRandomness;
  disk.xSleep = diskSleep;
  disk.xCurrentTime = diskCurrentTime;
  disk.xGetLastError = diskLastError;
  disk.xCurrentTimeInt64 = diskCurrentTimeInt64;
  // The 1 makes it the default, so connections opened without naming a file system go through it
  // too.
  sqlite3_vfs_register(&disk, 1);
}

void FailingDisk::setFault(Fault faultNow) { fault = faultNow; }
