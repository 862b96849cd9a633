#pragma once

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

struct sqlite3;

// The application's key/object store: one SQLite file in the documents folder, one table per
// owner, rows of (createDate, Base64 keyed archive, key). Every public operation runs whole
// under the database lock, in the caller's thread, so any thread may call it and none
// interleaves with another.
//
// A read answers its rows only when it was read to its end; a read that failed (the file busy
// with another connection past the busy wait, an I/O error) answers nothing, never an empty
// list, so that a caller deciding on "no rows" never decides on a failure.
class YQDBManager {
 public:
  static YQDBManager& manager();

  YQDBManager();
  explicit YQDBManager(std::string dbName);
  ~YQDBManager();
  YQDBManager(const YQDBManager&) = delete;
  YQDBManager& operator=(const YQDBManager&) = delete;

  // How long an operation waits for another connection that holds the file (a backup, a
  // second program) before it fails.
  static constexpr int kBusyWaitMilliseconds = 3000;

  bool isTableExists(const std::string& table);
  // The tables whose names begin with `prefix` (an owner's tables, one per user), sorted;
  // nothing when they could not be read.
  std::optional<std::vector<std::string>> tablesNamedFrom(const std::string& prefix);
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

  // The rows' objects (rows that no longer unarchive are skipped); nothing when the read failed.
  using Rows = std::optional<std::vector<YQDBObject>>;
  Rows objectForKey(const std::string& key, const std::string& table);
  Rows objectsAtTable(const std::string& table);
  Rows objectsAtTable(const std::string& table, int64_t offset, int64_t limit);

  // Tests shorten the wait on a busy file.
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

  // Runs `work` under the lock with the open connection and the table checked (created when
  // missing); answers `fallback` when the file or the table is unusable, or `whenMissing` (when
  // given) when the table is known to be absent and cannot be made.
  template <class Result, class Work>
  Result withTable(const std::string& table, Result fallback, Work&& work,
                   std::type_identity_t<std::optional<Result>> whenMissing = std::nullopt);
  Rows select(const std::string& table, const std::string& sql, const std::vector<int64_t>& numbers,
              const std::string* key);
  enum class TableState { Ready, Missing, Unknown };
  TableState tableStateLocked(const std::string& table);
  bool createTableLocked(const std::string& table);
  // Opens (or reopens, after the home folder changed) the file; false when it cannot.
  bool openLocked();

  std::string dbName_;
  // Recursive: the work of an operation may call the store again.
  std::recursive_mutex mutex_;
  std::unique_ptr<Connection> connection_;
  double lastCreateDate_ = 0;
  int busyWaitMilliseconds_ = kBusyWaitMilliseconds;
};
