/*
 * Stores archived objects as Base64 text in SQLite tables of one common layout and reads them back
 * as answers that keep found, absent and unknown apart. For work on the rows of a table, withTable
 * takes the lock through hold, opens the file with openLocked, makes sure of the table and then
 * runs cached statements on the Connection. Methods ending in Locked need the lock already held.
 * On the main thread the wait is bounded both for the lock and for a file that another connection
 * keeps busy.
 */
#include "foundation/YQDBManager.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <set>
#include <thread>

#include "platform/base/Crypto.h"
#include "platform/base/Dates.h"
#include "platform/base/Folders.h"
#include "platform/base/Log.h"
#include "platform/base/MainQueue.h"
#include "platform/base/Text.h"

namespace fs = std::filesystem;
using platform::Log;
using platform::Text;

namespace {
constexpr const char* kDefaultDbName = "com.syw.dbManager.db";
constexpr std::size_t kBase64LineLength = 64;
// Inserts in the same instant take the next free microsecond instead of failing.
constexpr double kCreateDateStep = 1e-6;
// At one microsecond a step, an insert looks at most a millisecond ahead for a free createDate.
constexpr int kCreateDateAttempts = 1000;

constexpr const char* kTableTest = "SELECT name FROM sqlite_master WHERE type='table' AND name=?";
// A plain comparison of the name's start: LIKE would read "_" in a prefix as any character.
constexpr const char* kTablesFrom =
    "SELECT name FROM sqlite_master WHERE type='table' AND substr(name,1,length(?1))=?1 "
    "ORDER BY name";
// createDate is the primary key and key carries no uniqueness, so one key can stand in several
// rows; an update or delete by key then touches all of them.
constexpr const char* kCreate =
    "CREATE TABLE %@ (createDate TEXT PRIMARY KEY,object TEXT NOT NULL, key TEXT NOT NULL)";
constexpr const char* kInsert = "INSERT INTO %@ (createDate,object,key) VALUES (?,?,?)";
constexpr const char* kUpdate = "UPDATE %@ SET object = ? WHERE key = ?";
constexpr const char* kDeleteByKey = "DELETE FROM %@ WHERE key = ?";
constexpr const char* kDeleteAll = "DELETE FROM %@";
constexpr const char* kDeleteRow = "DELETE FROM %@ WHERE createDate = ?";
constexpr const char* kSelectRows = "SELECT createDate,key,object FROM %@";
constexpr const char* kSelectByKey = "SELECT object FROM %@ WHERE key = ?";
constexpr const char* kSelectAll = "SELECT object FROM %@ ORDER BY createDate Desc";
constexpr const char* kSelectPage =
    "SELECT object FROM %@ ORDER BY createDate DESC LIMIT ? OFFSET ?";

// SQLite binds values but not table names, so the name is written into the text. The text may only
// be run once isValidTableName has accepted the name, as withTable and createTable see to.
std::string sql(const char* pattern, const std::string& table) {
  return Text::format(pattern, {table});
}

std::string createDateText(double seconds) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.6f", seconds);
  return buffer;
}

bool isBase64Character(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '/' || c == '=';
}
}  // namespace

// The open file with its prepared statements and the tables known to exist, kept between
// operations; used only under the database lock.
class YQDBManager::Connection {
 public:
  // A prepared statement borrowed from the cache; reset and unbound when it goes.
  class Statement {
   public:
    explicit Statement(sqlite3_stmt* statement) : statement_(statement) {}
    ~Statement() {
      if (statement_) {
        // Without the reset the cached statement would stay in the middle of its rows, keep its
        // read open and refuse new bindings at its next use.
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
      }
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    explicit operator bool() const { return statement_ != nullptr; }
    sqlite3_stmt* get() const { return statement_; }
    void bind(int index, const std::string& text) {
      // SQLITE_TRANSIENT makes SQLite take its own copy, so the text may be gone before step runs.
      sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()),
                        SQLITE_TRANSIENT);
    }
    void bind(int index, int64_t number) { sqlite3_bind_int64(statement_, index, number); }
    int step() { return sqlite3_step(statement_); }

   private:
    sqlite3_stmt* statement_;
  };

  Connection(sqlite3* db, fs::path home) : db_(db), home_(std::move(home)) {}
  ~Connection() {
    // The statements go first: sqlite3_close_v2 keeps the database open as long as one of them is
    // not finalized.
    for (auto& [text, statement] : statements_) sqlite3_finalize(statement);
    sqlite3_close_v2(db_);
  }

  const fs::path& home() const { return home_; }
  // Tables are never dropped: once seen, a table is not looked up again.
  bool knowsTable(const std::string& table) const { return tables_.count(table) != 0; }
  void rememberTable(const std::string& table) { tables_.insert(table); }
  std::string errorMessage() const { return sqlite3_errmsg(db_); }
  int extendedErrorCode() const { return sqlite3_extended_errcode(db_); }

  // The cache is keyed by the full SQL text, so two loans of the same text share one statement and
  // must not overlap. A text that fails to prepare gives a false Statement and is not cached, so
  // the next call tries it again.
  Statement prepare(const std::string& text) {
    auto found = statements_.find(text);
    if (found != statements_.end()) return Statement(found->second);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, text.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
      sqlite3_finalize(statement);
      return Statement(nullptr);
    }
    statements_.emplace(text, statement);
    return Statement(statement);
  }

  // Runs a statement that answers no rows; false on an error.
  bool run(const std::string& text, const std::vector<std::string>& values) {
    auto statement = prepare(text);
    if (!statement) return false;
    for (std::size_t i = 0; i < values.size(); ++i) {
      statement.bind(static_cast<int>(i + 1), values[i]);
    }
    return statement.step() == SQLITE_DONE;
  }

 private:
  sqlite3* db_;
  fs::path home_;
  std::map<std::string, sqlite3_stmt*> statements_;
  std::set<std::string> tables_;
};

YQDBManager& YQDBManager::manager() {
  static YQDBManager shared;
  return shared;
}

// Opens the same default file as manager() but has its own mutex and connection, so long work here
// does not hold the lock of manager(). Where both want the file, SQLite's own locking and onBusy
// decide.
YQDBManager& YQDBManager::offMainQueue() {
  static YQDBManager shared;
  return shared;
}

YQDBManager::YQDBManager() : YQDBManager(kDefaultDbName) {}

YQDBManager::YQDBManager(std::string dbName) : dbName_(std::move(dbName)) {
  std::lock_guard lock(mutex_);
  openLocked();
}

YQDBManager::~YQDBManager() {
  std::lock_guard lock(mutex_);
  connection_.reset();
}

void YQDBManager::setBusyWaitForTesting(int milliseconds) {
  {
    std::lock_guard lock(mutex_);
    busyWaitMilliseconds_ = milliseconds;
    // Opened again with the new wait at the next operation.
    connection_.reset();
  }
  if (this == &manager()) offMainQueue().setBusyWaitForTesting(milliseconds);
}

fs::path YQDBManager::databasePath() const { return platform::Folders::documents() / dbName_; }

// Answers true with a connection for the present home folder, or false with none. The old
// connection goes first, so its statements and known tables are not applied to another file.
bool YQDBManager::openLocked() {
  // The shared instance follows the home folder (each test has its own).
  const fs::path home = platform::Folders::home();
  if (connection_ && connection_->home() == home) return true;
  connection_.reset();
  sqlite3* db = nullptr;
  const std::string path = databasePath().string();
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    // SQLite usually hands out a handle even when opening fails, and that one has to be closed
    // too.
    sqlite3_close_v2(db);
    return false;
  }
  // Another connection holding the file (a backup tool, a second program) is waited for a
  // while rather than read as an error at once.
  sqlite3_busy_handler(db, &YQDBManager::onBusy, this);
  connection_ = std::make_unique<Connection>(db, home);
  // The new connection may be to another file, so its first insert starts from the clock alone.
  lastCreateDate_ = 0;
  return true;
}

// The caller must test owns_lock(): on the main thread the mutex is tried for a limited time,
// elsewhere it is waited for without limit. Once it is held, the values that onBusy reads are set
// for this operation.
YQDBManager::Lock YQDBManager::hold() {
  const bool onMainQueue = platform::isMainThread();
  Lock lock(mutex_, std::defer_lock);
  if (onMainQueue) {
    const auto start = std::chrono::steady_clock::now();
    const bool taken = lock.try_lock_for(std::chrono::milliseconds(kMainQueueLockWaitMilliseconds));
    mainQueueWaited_ += std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - start)
                            .count();
    if (!taken) {
      Log::error("the database is held by other work; the main queue does not wait for it");
      return lock;
    }
    waitMilliseconds_ = std::min(kMainQueueBusyWaitMilliseconds, busyWaitMilliseconds_);
  } else {
    lock.lock();
    waitMilliseconds_ = busyWaitMilliseconds_;
  }
  // The budget covers the whole time the lock is held, so several busy statements in one operation
  // share it.
  waitedMilliseconds_ = 0;
  onMainQueue_ = onMainQueue;
  return lock;
}

// Returning 1 makes SQLite try again, 0 lets the statement fail as busy. With a budget of 12 ms it
// sleeps 5, 5 and 2 ms, and the fourth call gives up.
int YQDBManager::onBusy(void* manager, int /*count*/) {
  constexpr int kStepMilliseconds = 5;
  auto& self = *static_cast<YQDBManager*>(manager);
  const int left = self.waitMilliseconds_ - self.waitedMilliseconds_;
  if (left <= 0) return 0;
  const int step = std::min(kStepMilliseconds, left);
  std::this_thread::sleep_for(std::chrono::milliseconds(step));
  self.waitedMilliseconds_ += step;
  if (self.onMainQueue_) self.mainQueueWaited_ += step;
  return 1;
}

bool YQDBManager::isValidTableName(const std::string& table) {
  if (table.empty()) return false;
  for (char c : table) {
    const bool ok =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

// Looks a table up until it is known to this connection, and makes it when it is not there.
// Missing therefore means that it could not be created, Unknown that the lookup itself failed.
YQDBManager::TableState YQDBManager::tableStateLocked(const std::string& table) {
  if (connection_->knowsTable(table)) return TableState::Ready;
  // The block around the lookup resets its statement before the table is made, so no read is left
  // open on the connection.
  bool exists = false;
  {
    auto statement = connection_->prepare(kTableTest);
    if (!statement) return TableState::Unknown;
    statement.bind(1, table);
    const int step = statement.step();
    if (step == SQLITE_ROW) {
      auto name = sqlite3_column_text(statement.get(), 0);
      exists = name && *name;
    } else if (step != SQLITE_DONE) {
      Log::error("cannot read the tables, error=" + connection_->errorMessage());
      return TableState::Unknown;
    }
  }
  if (!exists && !createTableLocked(table)) return TableState::Missing;
  connection_->rememberTable(table);
  return TableState::Ready;
}

bool YQDBManager::createTableLocked(const std::string& table) {
  if (connection_->run(sql(kCreate, table), {})) return true;
  Log::error("create table failure,error=" + connection_->errorMessage());
  return false;
}

// Runs work with the lock held, once name, file and table are in order. A failure on the way gives
// fallback, except that a table that could not be made gives whenMissing if there is one; select
// uses this to answer absent instead of unknown. type_identity_t leaves Result to be deduced from
// fallback alone, so whenMissing can be left out or given as a plain value.
template <class Result, class Work>
Result YQDBManager::withTable(const std::string& table, Result fallback, Work&& work,
                              std::type_identity_t<std::optional<Result>> whenMissing) {
  if (!isValidTableName(table)) {
    Log::error("invalid table name:" + table);
    return fallback;
  }
  auto lock = hold();
  if (!lock.owns_lock()) return fallback;
  if (!openLocked()) {
    Log::error("the database open failure!");
    return fallback;
  }
  switch (tableStateLocked(table)) {
    case TableState::Ready:
      return work();
    case TableState::Missing:
      return whenMissing ? *whenMissing : fallback;
    case TableState::Unknown:
      break;
  }
  return fallback;
}

// withTable makes a missing table, so asking about a valid name can create it; false means that
// the name, the lock, the file or the creation failed.
bool YQDBManager::isTableExists(const std::string& table) {
  return withTable(table, false, [] { return true; });
}

YQLookup<std::vector<std::string>> YQDBManager::tablesNamedFrom(const std::string& prefix) {
  using Tables = YQLookup<std::vector<std::string>>;
  auto lock = hold();
  if (!lock.owns_lock()) return Tables::unknown("the database is held by other work");
  if (!openLocked()) return Tables::unknown("the database cannot be opened");
  auto statement = connection_->prepare(kTablesFrom);
  if (!statement) return Tables::unknown(connection_->errorMessage());
  statement.bind(1, prefix);
  std::vector<std::string> names;
  int step = SQLITE_DONE;
  while ((step = statement.step()) == SQLITE_ROW) {
    if (auto name = sqlite3_column_text(statement.get(), 0)) {
      names.emplace_back(reinterpret_cast<const char*>(name));
    }
  }
  // Names read before an error are dropped, since a partial list would pass for a complete one.
  if (step != SQLITE_DONE) {
    Log::error("cannot read the tables, error=" + connection_->errorMessage());
    return Tables::unknown(connection_->errorMessage());
  }
  return names.empty() ? Tables::absent() : Tables::found(std::move(names));
}

bool YQDBManager::createTable(const std::string& table) {
  if (!isValidTableName(table)) {
    Log::error("invalid table name:" + table);
    return false;
  }
  auto lock = hold();
  if (!lock.owns_lock()) return false;
  if (!openLocked()) {
    Log::error("the database open failure!");
    return false;
  }
  // The statement has no IF NOT EXISTS, so a table that is already there makes this answer false.
  if (!createTableLocked(table)) return false;
  connection_->rememberTable(table);
  return true;
}

// Breaks the Base64 text into lines of 64 characters: 150 characters become lines of 64, 64 and 22
// with two breaks between them, 154 in all, which is just what is reserved.
std::string YQDBManager::encodeObject(const YQDBObject& object) {
  const std::string base64 = platform::Crypto::base64Encode(object.archivedData());
  std::string text;
  text.reserve(base64.size() + base64.size() / kBase64LineLength * 2);
  for (std::size_t at = 0; at < base64.size(); at += kBase64LineLength) {
    if (at > 0) text += "\r\n";
    text.append(base64, at, kBase64LineLength);
  }
  return text;
}

// Drops the line breaks and anything else outside the Base64 alphabet before decoding. The buffer
// starts at the size of the text, the most that can remain, and is then cut to what was kept.
std::optional<YQDBObject> YQDBManager::decodeObject(std::string_view text) {
  std::string base64(text.size(), '\0');
  char* out = base64.data();
  for (char c : text) {
    if (isBase64Character(c)) *out++ = c;
  }
  base64.resize(static_cast<std::size_t>(out - base64.data()));
  auto bytes = platform::Crypto::base64Decode(base64, false);
  if (!bytes) return std::nullopt;
  return YQDBObject::unarchive(*bytes);
}

// Adds a row even when the key is already in use; nothing is replaced. A record object without a
// record is refused before the database is touched.
bool YQDBManager::insertObject(const YQDBObject& object, const std::string& key,
                               const std::string& table) {
  if (object.kind() == YQDBObject::Kind::Record && !object.record<platform::Archivable>()) {
    Log::error("failure insert into table:" + table + ", error:no object");
    return false;
  }
  const std::string text = encodeObject(object);
  return withTable(table, false, [&] {
    // Steps past the last createDate when the clock has not moved on or was set back: after
    // 100.000005, an insert at 100.000002 gets 100.000006.
    double createDate = std::max(platform::Dates::now(), lastCreateDate_ + kCreateDateStep);
    const std::string statementText = sql(kInsert, table);
    for (int attempt = 0; attempt < kCreateDateAttempts; ++attempt) {
      if (connection_->run(statementText, {createDateText(createDate), text, key})) {
        lastCreateDate_ = createDate;
        return true;
      }
      // Another writer of the same file took this instant: try the next one.
      if (connection_->extendedErrorCode() != SQLITE_CONSTRAINT_PRIMARYKEY) break;
      createDate += kCreateDateStep;
    }
    Log::error("failure insert into table:" + table + ", error:" + connection_->errorMessage());
    return false;
  });
}

// True means that the statement ran, not that a row changed: a key without rows gives true as
// well.
bool YQDBManager::updateObject(const YQDBObject& object, const std::string& key,
                               const std::string& table) {
  const std::string text = encodeObject(object);
  return withTable(table, false, [&] {
    if (connection_->run(sql(kUpdate, table), {text, key})) return true;
    Log::error("update failure at table:" + table + " with key:" + key +
               ", error:" + connection_->errorMessage());
    return false;
  });
}

bool YQDBManager::deleteObjectForKey(const std::string& key, const std::string& table) {
  return withTable(table, false, [&] {
    if (connection_->run(sql(kDeleteByKey, table), {key})) return true;
    Log::error("failure delete object with key:" + key + ", error:" + connection_->errorMessage());
    return false;
  });
}

bool YQDBManager::deleteAllAtTable(const std::string& table) {
  return withTable(table, false, [&] {
    if (connection_->run(sql(kDeleteAll, table), {})) return true;
    Log::error("failure delete object with table:" + table +
               ", error:" + connection_->errorMessage());
    return false;
  });
}

// Deletes all the chosen rows or none of them. shouldGo runs with the lock and the write
// transaction held, so a slow one delays others who use the file. A row that does not decode is
// not shown to it and stays.
bool YQDBManager::deleteObjectsWhere(
    const std::string& table,
    const std::function<bool(const std::string& key, const YQDBObject& object)>& shouldGo) {
  return withTable(table, false, [&] {
    // IMMEDIATE takes the write lock before the first read, so no other connection can change rows
    // between the selection and the deletes.
    if (!connection_->run("BEGIN IMMEDIATE", {})) {
      Log::error("failure delete objects at table:" + table +
                 ", error:" + connection_->errorMessage());
      return false;
    }
    // Holds createDates, not keys, because of several rows sharing a key perhaps only some should
    // go.
    std::vector<std::string> doomed;
    bool ok = true;
    {
      auto statement = connection_->prepare(sql(kSelectRows, table));
      ok = static_cast<bool>(statement);
      int step = SQLITE_DONE;
      while (ok && (step = statement.step()) == SQLITE_ROW) {
        auto text = [&](int column) {
          auto data = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), column));
          return data ? std::string(data, static_cast<std::size_t>(
                                              sqlite3_column_bytes(statement.get(), column)))
                      : std::string();
        };
        auto object = decodeObject(text(2));
        if (object && shouldGo(text(1), *object)) doomed.push_back(text(0));
      }
      ok = ok && step == SQLITE_DONE;
    }
    const std::string deleteRow = sql(kDeleteRow, table);
    for (std::size_t i = 0; ok && i < doomed.size(); ++i) {
      ok = connection_->run(deleteRow, {doomed[i]});
    }
    if (ok && connection_->run("COMMIT", {})) return true;
    // Logged before ROLLBACK, whose own outcome would replace the error message.
    Log::error("failure delete objects at table:" + table +
               ", error:" + connection_->errorMessage());
    connection_->run("ROLLBACK", {});
    return false;
  });
}

YQDBManager::Rows YQDBManager::select(const std::string& table, const std::string& text,
                                      const std::vector<int64_t>& numbers, const std::string* key,
                                      Undecodable undecodable) {
  return withTable(
      table, Rows::unknown("the table " + table + " cannot be read"),
      [&]() -> Rows {
        auto statement = connection_->prepare(text);
        if (!statement) {
          Log::error("failure select from table:" + table +
                     ", error:" + connection_->errorMessage());
          return Rows::unknown(connection_->errorMessage());
        }
        // Placeholders are filled in order, the key first and then the numbers, so numbers must
        // follow the order of the marks in text.
        int index = 1;
        if (key) statement.bind(index++, *key);
        for (int64_t number : numbers) statement.bind(index++, number);
        int column = -1;
        for (int i = 0; i < sqlite3_column_count(statement.get()); ++i) {
          if (std::string(sqlite3_column_name(statement.get(), i)) == "object") column = i;
        }
        if (column < 0) return Rows::unknown("the table " + table + " has no object column");
        std::vector<YQDBObject> objects;
        bool skipped = false;
        int step = SQLITE_DONE;
        while ((step = statement.step()) == SQLITE_ROW) {
          // The text is fetched before its size is asked for, because sqlite3_column_bytes then
          // counts the bytes of that very text.
          auto data = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), column));
          const int size = data ? sqlite3_column_bytes(statement.get(), column) : 0;
          // A row that no longer unarchives stays until its owner deletes it.
          auto object = data ? decodeObject(std::string_view(data, static_cast<std::size_t>(size)))
                             : std::nullopt;
          if (object) {
            objects.push_back(std::move(*object));
          } else {
            skipped = true;
          }
        }
        if (step != SQLITE_DONE) {
          Log::error("failure select from table:" + table +
                     ", error:" + connection_->errorMessage());
          return Rows::unknown(connection_->errorMessage());
        }
        // What a row that cannot be read holds cannot be told.
        if (skipped && (undecodable == Undecodable::CannotTell || (key && objects.empty()))) {
          return Rows::unknown("a row of " + table + " no longer decodes");
        }
        return objects.empty() ? Rows::absent() : Rows::found(std::move(objects));
      },
      // No such table (it could not be made): certainly no rows.
      Rows::absent());
}

// Rows can share a key, so a found answer may hold several objects, in no set order.
YQDBManager::Rows YQDBManager::objectForKey(const std::string& key, const std::string& table) {
  return select(table, sql(kSelectByKey, table), {}, &key);
}

YQDBManager::Rows YQDBManager::objectsAtTable(const std::string& table, Undecodable undecodable) {
  return select(table, sql(kSelectAll, table), {}, nullptr, undecodable);
}

YQDBManager::Rows YQDBManager::objectsAtTable(const std::string& table, int64_t offset,
                                              int64_t limit) {
  // The page query has LIMIT before OFFSET, hence the swapped order: offset 20 and limit 10 give
  // the 21st to 30th newest rows, less those that do not decode.
  return select(table, sql(kSelectPage, table), {limit, offset}, nullptr);
}
