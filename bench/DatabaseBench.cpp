// The key/object database against plain SQLite statements on the same file: inserts, and
// reads by key in a table of the size the application's caches reach.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <memory>

#include "foundation/YQDBManager.h"
#include "platform/base/Folders.h"

namespace {
// The benchmarks take their keys modulo this, so however many iterations run, they use only the
// keys "0" to "199".
constexpr int kRows = 200;

// Built on the first call and shared afterwards, so the inserts are not timed with making the JSON
// again.
const nlohmann::json& sampleObject() {
  static const nlohmann::json object = {
      {"content", "upload failed: the connection was lost while sending part 3"},
      {"log_at", 1700000000}};
  return object;
}

// A home folder of its own for each benchmark, removed at the end.
struct BenchHome {
  // The home is set for the whole process, so this must be constructed before the manager that is
  // to use it. Being declared first, it is also destroyed last, after the database objects.
  BenchHome() : path(platform::Folders::makeTemporaryHome("syw-bench")) {
    platform::Folders::setHome(path);
  }
  ~BenchHome() {
    // The overload with an error code is used because a destructor must not throw when the folder
    // cannot be removed.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::filesystem::path path;
};

// The same file, opened directly, with the statements prepared once.
struct PlainSQLite {
  explicit PlainSQLite(const std::filesystem::path& file) {
    sqlite3_open(file.c_str(), &db);
    sqlite3_prepare_v2(db, "INSERT INTO Plain (createDate,object,key) VALUES (?,?,?)", -1, &insert,
                       nullptr);
    sqlite3_prepare_v2(db, "SELECT object FROM Plain WHERE key = ?", -1, &select, nullptr);
  }
  // The statements go first: sqlite3_close refuses to close a connection that still has
  // unfinalized ones.
  ~PlainSQLite() {
    sqlite3_finalize(insert);
    sqlite3_finalize(select);
    sqlite3_close(db);
  }
  // Binds in the order of the statement's columns: date, object, key. The reset is needed after
  // success and failure alike, since a statement that has been stepped takes no new bindings until
  // then.
  bool add(const std::string& date, const std::string& object, const std::string& key) {
    sqlite3_bind_text(insert, 1, date.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 2, object.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 3, key.c_str(), -1, SQLITE_TRANSIENT);
    const bool ok = sqlite3_step(insert) == SQLITE_DONE;
    sqlite3_reset(insert);
    return ok;
  }
  // Steps through every row of the key and adds up the object sizes, so a key without rows gives
  // 0. The reset ends the read and readies the statement for the next key.
  std::size_t read(const std::string& key) {
    std::size_t bytes = 0;
    sqlite3_bind_text(select, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(select) == SQLITE_ROW) bytes += sqlite3_column_bytes(select, 0);
    sqlite3_reset(select);
    return bytes;
  }
  sqlite3* db = nullptr;
  sqlite3_stmt* insert = nullptr;
  sqlite3_stmt* select = nullptr;
};

void BM_DBManagerInsert(benchmark::State& state) {
  BenchHome home;
  YQDBManager db("bench.db");
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(db.insertObject(sampleObject(), std::to_string(i++ % kRows), "Bench"));
  }
}
// Wall-clock time is used so that waiting for the disk counts, which CPU time would leave out.
BENCHMARK(BM_DBManagerInsert)->UseRealTime();

// A home, the table made by the manager, and the same file opened directly.
struct PlainSetup {
  // The order matters: the table must exist before the plain connection is opened, because
  // preparing a statement against a missing table fails. The object is encoded here once, so the
  // plain inserts store the manager's text without being timed for encoding it.
  PlainSetup() : db("bench.db"), object(YQDBManager::encodeObject(sampleObject())) {
    db.isTableExists("Plain");
    plain = std::make_unique<PlainSQLite>(db.databasePath());
  }
  BenchHome home;
  YQDBManager db;
  std::string object;
  std::unique_ptr<PlainSQLite> plain;
};

void BM_PlainSQLiteInsert(benchmark::State& state) {
  PlainSetup setup;
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        setup.plain->add(std::to_string(i) + ".000000", setup.object, std::to_string(i % kRows)));
    ++i;
  }
}
BENCHMARK(BM_PlainSQLiteInsert)->UseRealTime();

void BM_DBManagerReadByKey(benchmark::State& state) {
  BenchHome home;
  YQDBManager db("bench.db");
  // Filled before the loop, so only the reads are timed and every key asked for has been inserted.
  for (int i = 0; i < kRows; ++i) db.insertObject(sampleObject(), std::to_string(i), "Bench");
  std::size_t i = 0;
  for (auto _ : state) {
    auto objects = db.objectForKey(std::to_string(i++ % kRows), "Bench").valueOrEvenIfUnknown({});
    benchmark::DoNotOptimize(objects);
  }
}
BENCHMARK(BM_DBManagerReadByKey)->UseRealTime();

void BM_PlainSQLiteReadByKey(benchmark::State& state) {
  PlainSetup setup;
  // Inserts the same 200 keys as the manager's read benchmark, so both look up a key among equally
  // many.
  for (int i = 0; i < kRows; ++i) {
    setup.plain->add(std::to_string(i) + ".0", setup.object, std::to_string(i));
  }
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(setup.plain->read(std::to_string(i++ % kRows)));
}
BENCHMARK(BM_PlainSQLiteReadByKey)->UseRealTime();
}  // namespace
