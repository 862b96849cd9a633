#pragma once

// A disk that fails: while it fails, every read, write, sync and lock of the database files this
// process opens afterwards ends in an I/O error, as a worn or full disk's do; while it is locked,
// the locks a read or a write takes are answered "locked" (SQLITE_LOCKED, which no busy wait
// retries), as for a table another connection of the process holds. Installed once, beneath
// every SQLite connection opened after it (a file system over the default one).
class FailingDisk {
 public:
  enum class Fault {
    None,
    IoErrors,      // every read, write, sync and lock fails
    Locked,        // reads and writes are answered "locked"
    LockedWrites,  // writes are answered "locked"; reads pass
  };
  static void install();
  static void setFault(Fault fault);
};
