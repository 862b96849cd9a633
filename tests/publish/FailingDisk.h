#pragma once

// A disk that fails: while it is failing, every read, write, sync and lock of the database files
// this process opens afterwards ends in an I/O error, as a worn or full disk's do. Installed
// once, beneath every SQLite connection opened after it (a file system over the default one).
class FailingDisk {
 public:
  static void install();
  static void setFailing(bool failing);
};
