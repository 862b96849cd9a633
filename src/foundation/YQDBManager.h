#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "foundation/YQDBObject.h"
#include "foundation/YQLookup.h"

struct sqlite3;

// The application's key/object store: one SQLite file in the documents folder, one table per
// owner, rows of (createDate, Base64 keyed archive, key). Every public operation runs whole
// under the database lock, in the caller's thread, so any thread may call it and none
// interleaves with another. The main queue never waits long: an operation called there waits
// at most `kMainQueueBusyWaitMilliseconds` for the lock and for another connection that holds
// the file, then fails as any busy operation does; work that may wait longer runs off it.
//
// A read answers its rows only when it was read to its end, and "not there" when it read no row;
// a read that failed (the file busy with another connection past the busy wait, an I/O error)
// cannot tell, never an empty list, so that a caller deciding on "no rows" never decides on a
// failure.
class YQDBManager {
 public:
  static YQDBManager& manager();
  // The same file through a connection of its own, for work off the main queue that may wait
  // long on a busy file: its wait never holds the main queue's operations on `manager()`.
  static YQDBManager& offMainQueue();

  YQDBManager();
  explicit YQDBManager(std::string dbName);
  ~YQDBManager();
  YQDBManager(const YQDBManager&) = delete;
  YQDBManager& operator=(const YQDBManager&) = delete;

  // How long an operation waits for another connection that holds the file (a backup, a
  // second program) before it fails.
  static constexpr int kBusyWaitMilliseconds = 3000;
  // The same on the main queue: a busy file costs a screen nothing it can feel.
  static constexpr int kMainQueueBusyWaitMilliseconds = 25;
  // How long the main queue waits for another thread's operation on this instance (which takes
  // milliseconds unless it waits on a busy file: work that may wait long uses an instance of its
  // own).
  static constexpr int kMainQueueLockWaitMilliseconds = 100;
  // How long operations on the main queue have waited, in all (tests count it).
  long long mainQueueWaitedMilliseconds() const { return mainQueueWaited_; }

  bool isTableExists(const std::string& table);
  // The tables whose names begin with `prefix` (an owner's tables, one per user), sorted.
  YQLookup<std::vector<std::string>> tablesNamedFrom(const std::string& prefix);
  bool createTable(const std::string& table);

  bool insertObject(const YQDBObject& object, const std::string& key, const std::string& table);
  bool updateObject(const YQDBObject& object, const std::string& key, const std::string& table);
  bool deleteObjectForKey(const std::string& key, const std::string& table);
  bool deleteAllAtTable(const std::string& table);
  // Deletes, in one transaction, the rows whose object `shouldGo` picks (rows that no longer
  // unarchive are left alone); the others stay as they are. `shouldGo` runs under the
  // database lock and must not call the store. False, with nothing deleted, on an error.
  bool deleteObjectsWhere(
      const std::string& table,
      const std::function<bool(const std::string& key, const YQDBObject& object)>& shouldGo);

  // The rows' objects. A row that no longer unarchives is skipped by a read that only shows
  // (`Undecodable::Skip`); for a read that decides on what no row names it cannot tell.
  using Rows = YQLookup<std::vector<YQDBObject>>;
  enum class Undecodable { Skip, CannotTell };
  Rows objectForKey(const std::string& key, const std::string& table);
  Rows objectsAtTable(const std::string& table, Undecodable undecodable = Undecodable::Skip);
  Rows objectsAtTable(const std::string& table, int64_t offset, int64_t limit);

  // Tests shorten the wait on a busy file (of `offMainQueue()` too, when set on `manager()`).
  void setBusyWaitForTesting(int milliseconds);

  // The file this instance works on (in the current documents folder).
  std::filesystem::path databasePath() const;

  // The object column's text: the archive in Base64 with CR LF after every 64 characters.
  static std::string encodeObject(const YQDBObject& object);
  static std::optional<YQDBObject> decodeObject(std::string_view text);
  // Owners name their tables after themselves: letters, digits and "_" only.
  static bool isValidTableName(const std::string& table);

 private:
  class Connection;
  using Lock = std::unique_lock<std::recursive_timed_mutex>;

  // The database lock, waited for as long as the calling thread may wait (and the wait for a
  // busy file set for it); not owned when it could not be taken in time.
  Lock hold();
  // SQLite's busy handler: waits in short steps until the operation's wait is spent.
  static int onBusy(void* manager, int count);

  // Runs `work` under the lock with the open connection and the table checked (created when
  // missing); answers `fallback` when the file or the table is unusable, or `whenMissing` (when
  // given) when the table is known to be absent and cannot be made.
  template <class Result, class Work>
  Result withTable(const std::string& table, Result fallback, Work&& work,
                   std::type_identity_t<std::optional<Result>> whenMissing = std::nullopt);
  Rows select(const std::string& table, const std::string& sql, const std::vector<int64_t>& numbers,
              const std::string* key, Undecodable undecodable = Undecodable::Skip);
  enum class TableState { Ready, Missing, Unknown };
  TableState tableStateLocked(const std::string& table);
  bool createTableLocked(const std::string& table);
  // Opens (or reopens, after the home folder changed) the file; false when it cannot.
  bool openLocked();

  std::string dbName_;
  // Recursive: the work of an operation may call the store again.
  std::recursive_timed_mutex mutex_;
  // The wait of the operation under the lock, what it has waited, and whether it runs on the
  // main queue.
  int waitMilliseconds_ = kBusyWaitMilliseconds;
  int waitedMilliseconds_ = 0;
  bool onMainQueue_ = false;
  std::atomic<long long> mainQueueWaited_{0};
  std::unique_ptr<Connection> connection_;
  double lastCreateDate_ = 0;
  int busyWaitMilliseconds_ = kBusyWaitMilliseconds;
};
