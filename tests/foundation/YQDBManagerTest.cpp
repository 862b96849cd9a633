/*
 * Exercises the SQLite-backed object store through its public calls and, beside it, through raw
 * connections to the same file. The raw connections serve to inspect what was really written, to
 * plant rows that cannot be decoded, and to hold locks that make the store fail or wait.
 * Throughout, the tests tell three read results apart: rows found, certainly no rows (absent), and
 * cannot tell (unknown). The fixture shares one manager instance between tests, so table names
 * such as T and W can recur only because each test works in its own test home.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <thread>

#include "foundation/YQDBManager.h"
#include "platform/base/Dates.h"
#include "platform/base/Folders.h"
#include "platform/base/Log.h"
#include "platform/base/MainQueue.h"
#include "platform/testing/TestHome.h"

using nlohmann::json;

namespace {
// Smallest archivable record, used as the payload in most tests. It must be registered with the
// archiver under its class name, which the fixture does, so that stored rows can be turned back
// into a Note.
struct Note : platform::Archivable {
  std::string text;
  std::string archiveClassName() const override { return "DBTestNote"; }
  json encodeFields() const override { return {{"text", text}}; }
  void decodeFields(const json& fields) override { text = fields.value("text", ""); }
};

std::shared_ptr<Note> note(const std::string& text) {
  auto n = std::make_shared<Note>();
  n->text = text;
  return n;
}

// Flattens rows into strings that are easy to compare, keeping their order. A row that does not
// hold a Note falls back to its JSON text, so {"n":1} shows up as that literal string instead of
// being dropped.
std::vector<std::string> texts(const std::vector<YQDBObject>& objects) {
  std::vector<std::string> out;
  for (const auto& object : objects) {
    if (auto n = object.record<Note>()) {
      out.push_back(n->text);
    } else {
      out.push_back(object.value().dump());
    }
  }
  return out;
}

// Runs one statement straight on the file, beside the manager.
std::vector<std::vector<std::string>> rawQuery(const std::filesystem::path& file,
                                               const std::string& sql) {
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* statement = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK)
      << sqlite3_errmsg(db);
  std::vector<std::vector<std::string>> rows;
  // If the prepare failed, statement is still null and the loop is skipped, so a bad query gives a
  // failed expectation and no rows rather than a crash. SQL NULL comes back as a null pointer and
  // is turned into an empty string.
  while (statement && sqlite3_step(statement) == SQLITE_ROW) {
    std::vector<std::string> row;
    for (int i = 0; i < sqlite3_column_count(statement); ++i) {
      auto text = sqlite3_column_text(statement, i);
      row.push_back(text ? reinterpret_cast<const char*>(text) : "");
    }
    rows.push_back(row);
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return rows;
}
}  // namespace

class YQDBManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Archiver::registerClass<Note>();
    // The lock is needed because some tests call the store from several threads, and a line logged
    // there would otherwise race with other writes to logLines.
    platform::Log::setSink([this](platform::LogLevel, const std::string& line) {
      std::lock_guard lock(logMutex);
      logLines.push_back(line);
    });
    // Tests that hold the file from another connection need not wait the seconds the
    // application waits.
    db.setBusyWaitForTesting(20);
  }
  // The manager is the shared instance, so the short wait would carry over into later tests if it
  // were not put back.
  void TearDown() override { db.setBusyWaitForTesting(YQDBManager::kBusyWaitMilliseconds); }
  platform::testing::TestHome home;
  YQDBManager& db = YQDBManager::manager();
  std::mutex logMutex;
  std::vector<std::string> logLines;
};

TEST_F(YQDBManagerTest, SharedInstanceUsesTheDocumentsFile) {
  EXPECT_EQ(db.databasePath(), platform::Folders::documents() / "com.syw.dbManager.db");
  ASSERT_TRUE(db.insertObject(note("a"), "k", "Owner"));
  EXPECT_TRUE(std::filesystem::exists(db.databasePath()));
  // Reads the table definition back from SQLite's own catalogue. The text is compared exactly, so
  // changing the spacing or column order of the CREATE statement breaks this test even if the
  // table would work the same. The creation date is the primary key, which is why a key may occur
  // in several rows.
  auto schema = rawQuery(db.databasePath(), "SELECT sql FROM sqlite_master WHERE name='Owner'");
  ASSERT_EQ(schema.size(), 1u);
  EXPECT_EQ(schema[0][0],
            "CREATE TABLE Owner (createDate TEXT PRIMARY KEY,object TEXT NOT NULL, key TEXT NOT "
            "NULL)");
}

TEST_F(YQDBManagerTest, SameKeyTwiceKeepsBothRows) {
  ASSERT_TRUE(db.insertObject(note("older"), "k", "T"));
  ASSERT_TRUE(db.insertObject(note("other"), "x", "T"));
  ASSERT_TRUE(db.insertObject(note("newer"), "k", "T"));
  // The two reads run in opposite directions: by key the oldest row comes first, by table the
  // newest. Callers that take the first or last element depend on this.
  EXPECT_EQ(texts(db.objectForKey("k", "T").value()), (std::vector<std::string>{"older", "newer"}));
  EXPECT_EQ(texts(db.objectsAtTable("T").value()),
            (std::vector<std::string>{"newer", "other", "older"}));
  ASSERT_TRUE(db.deleteObjectForKey("k", "T"));
  // Once its last row is gone a key or table reads as absent, not as found with an empty list.
  EXPECT_TRUE(db.objectForKey("k", "T").isAbsent());
  EXPECT_EQ(texts(db.objectsAtTable("T").value()), (std::vector<std::string>{"other"}));
  ASSERT_TRUE(db.deleteAllAtTable("T"));
  EXPECT_TRUE(db.objectsAtTable("T").isAbsent());
}

TEST_F(YQDBManagerTest, PagesAreNewestFirst) {
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(db.insertObject(json{{"n", i}}, std::to_string(i), "Paged"));
  }
  struct Case {
    int64_t offset, limit;
    std::vector<int> expected;
  };
  // Rows 0 to 19 are numbered in order of insertion, so row 19 is at offset 0. Offset 15 with
  // limit 15 runs past the end and gives just the five oldest, 4 down to 0. An offset equal to the
  // row count gives nothing, and a limit of 0 means no rows, not unlimited.
  const std::vector<Case> cases = {
      {0, 3, {19, 18, 17}},
      {15, 15, {4, 3, 2, 1, 0}},
      {20, 5, {}},
      {18, 0, {}},
  };
  for (const auto& c : cases) {
    std::vector<int> got;
    // Holding the rows in the loop's init statement keeps the vector alive while its elements are
    // visited. The fallback gives an empty list for a page without rows, which the last two cases
    // expect.
    for (const auto readRows =
             db.objectsAtTable("Paged", c.offset, c.limit).valueOrEvenIfUnknown({});
         const auto& object : readRows) {
      got.push_back(object.value()["n"].get<int>());
    }
    EXPECT_EQ(got, c.expected) << "offset " << c.offset << " limit " << c.limit;
  }
}

TEST_F(YQDBManagerTest, UpdateRewritesEveryRowOfTheKeyInPlace) {
  ASSERT_TRUE(db.insertObject(note("a1"), "a", "U"));
  ASSERT_TRUE(db.insertObject(note("b"), "b", "U"));
  ASSERT_TRUE(db.insertObject(note("a2"), "a", "U"));
  ASSERT_TRUE(db.insertObject(note("c"), "c", "U"));
  ASSERT_TRUE(db.updateObject(note("A"), "a", "U"));
  // Both rows of key a now read A, yet they keep their old places: a1, b, a2, c reads newest first
  // as c, A, b, A. An update therefore does not make a row newer.
  EXPECT_EQ(texts(db.objectsAtTable("U").value()), (std::vector<std::string>{"c", "A", "b", "A"}));
  // Updating a key with no rows counts as success but inserts nothing, so the result cannot be
  // used to learn whether the key existed. The row count stays at 4.
  EXPECT_TRUE(db.updateObject(note("none"), "missing", "U"));
  EXPECT_EQ(db.objectsAtTable("U").value().size(), 4u);
}

TEST_F(YQDBManagerTest, SelectOnANewTableLeavesAnEmptyTable) {
  EXPECT_TRUE(db.objectsAtTable("Fresh").isAbsent());
  // The read above reported no rows but created the table as a side effect, which the catalogue
  // confirms.
  auto tables = rawQuery(db.databasePath(), "SELECT name FROM sqlite_master WHERE name='Fresh'");
  EXPECT_EQ(tables.size(), 1u);
  EXPECT_TRUE(db.isTableExists("Fresh"));
  // True is returned even for a name not used before in this test, so a true answer does not mean
  // that the table was there before the call.
  EXPECT_TRUE(db.isTableExists("Another"));
  EXPECT_FALSE(db.createTable("Fresh"));  // it exists already
  EXPECT_TRUE(db.createTable("Third"));
}

TEST_F(YQDBManagerTest, KeysAreBoundValues) {
  // Keys holding quotes, SQL text, non-ASCII characters or nothing at all must match themselves
  // exactly. Each lookup returns one row, which shows that no key is altered, cut short or run as
  // SQL.
  const std::vector<std::string> keys = {"it's", "a key with spaces", "\"; DROP TABLE K; --",
                                         "中文", ""};
  for (const auto& key : keys) ASSERT_TRUE(db.insertObject(note(key), key, "K"));
  for (const auto& key : keys) {
    EXPECT_EQ(texts(db.objectForKey(key, "K").value()), std::vector<std::string>{key}) << key;
  }
}

TEST_F(YQDBManagerTest, TableNamesOutsideLettersDigitsAndUnderscoreAreRefused) {
  ASSERT_TRUE(db.insertObject(note("kept"), "k", "Safe_1"));
  // A table name cannot be bound as an SQL parameter the way a key can, so it has to be restricted
  // instead. The empty name and a non-ASCII letter are refused too. Refused writes return false,
  // while a refused read is unknown, so callers do not mistake it for an empty table.
  for (const std::string table : {"Safe_1; DROP TABLE Safe_1", "a b", "x'y", "", "表"}) {
    EXPECT_FALSE(db.insertObject(note("x"), "k", table)) << table;
    EXPECT_TRUE(db.objectsAtTable(table).isUnknown()) << "refused, not empty";
    EXPECT_FALSE(db.deleteAllAtTable(table));
    EXPECT_FALSE(db.isTableExists(table));
  }
  EXPECT_EQ(texts(db.objectsAtTable("Safe_1").value()), std::vector<std::string>{"kept"});
}

TEST_F(YQDBManagerTest, StoredTextIsBase64InLinesOf64) {
  // Long enough to need several lines: 500 bytes encode to 668 base64 characters, which is ten
  // full lines of 64 and a shorter one, before anything the archive adds.
  std::string big(500, 'x');
  ASSERT_TRUE(db.insertObject(note(big), "k", "B"));
  auto rows = rawQuery(db.databasePath(), "SELECT object, key, createDate FROM B");
  ASSERT_EQ(rows.size(), 1u);
  const std::string& text = rows[0][0];
  std::size_t start = 0;
  int lines = 0;
  // Walks the text from one CRLF to the next. A line that is followed by a break must be exactly
  // 64 characters long; the last one has no break after it and may be shorter.
  while (true) {
    auto end = text.find("\r\n", start);
    auto line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    ++lines;
    if (end == std::string::npos) {
      EXPECT_LE(line.size(), 64u);
      break;
    }
    EXPECT_EQ(line.size(), 64u);
    start = end + 2;
  }
  EXPECT_GT(lines, 5);
  EXPECT_EQ(text.find('\n', 0) == std::string::npos, false);
  EXPECT_EQ(rows[0][1], "k");
  EXPECT_NE(rows[0][2].find('.'), std::string::npos);  // seconds with their fraction
  EXPECT_EQ(texts(db.objectForKey("k", "B").value()), std::vector<std::string>{big});
}

// Covers the payload shapes besides a single record: a dictionary, a list of records and a bare
// string. Non-ASCII text and integers must come back unchanged, and a record list comes back in
// order from one row through records().
TEST_F(YQDBManagerTest, ValuesListsAndRecordListsReadBack) {
  ASSERT_TRUE(db.insertObject(json{{"content", "失败"}, {"log_at", 1700000000}}, "d", "V"));
  ASSERT_TRUE(db.insertObject(std::vector<std::shared_ptr<Note>>{note("a"), note("b")}, "l", "V"));
  ASSERT_TRUE(db.insertObject(json("text"), "t", "V"));
  auto dict = db.objectForKey("d", "V").valueOrEvenIfUnknown({});
  ASSERT_EQ(dict.size(), 1u);
  EXPECT_EQ(dict[0].value()["content"], "失败");
  EXPECT_EQ(dict[0].value()["log_at"], 1700000000);
  auto list = db.objectForKey("l", "V").valueOrEvenIfUnknown({});
  ASSERT_EQ(list.size(), 1u);
  auto notes = list[0].records<Note>();
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[1]->text, "b");
  EXPECT_EQ(db.objectForKey("t", "V").value()[0].value(), "text");
}

TEST_F(YQDBManagerTest, DamagedAndUnknownRowsAreSkippedAndKept) {
  ASSERT_TRUE(db.insertObject(note("good1"), "k", "D"));
  {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(db.databasePath().c_str(), &raw), SQLITE_OK);
    // This row is properly encoded but names a class that was not registered, so it fails at a
    // later stage than the row above it, whose text is not base64 at all.
    const std::string unknown = YQDBManager::encodeObject(
        YQDBObject(json{{"$class", "NoSuchRecord"}, {"$fields", json::object()}}));
    const std::string sql =
        "INSERT INTO D VALUES ('1.5','not base64 !!',  'k');"
        "INSERT INTO D VALUES ('1.6','" +
        unknown + "', 'k');";
    ASSERT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
  }
  ASSERT_TRUE(db.insertObject(note("good2"), "k", "D"));
  EXPECT_EQ(texts(db.objectForKey("k", "D").value()), (std::vector<std::string>{"good1", "good2"}));
  EXPECT_EQ(texts(db.objectsAtTable("D").value()), (std::vector<std::string>{"good2", "good1"}));
  // Reading skipped the two bad rows but did not remove them: the two notes and the two planted
  // rows make 4.
  EXPECT_EQ(rawQuery(db.databasePath(), "SELECT key FROM D").size(), 4u);
  // A read that decides on what no row names cannot tell past a row it cannot read, nor can a
  // key whose only row is damaged.
  EXPECT_TRUE(db.objectsAtTable("D", YQDBManager::Undecodable::CannotTell).isUnknown());
  // The predicate accepts whatever it is given, yet rows that cannot be decoded survive the call.
  // That is why the key then reads as unknown; had they been deleted too, it would be absent.
  ASSERT_TRUE(
      db.deleteObjectsWhere("D", [](const std::string&, const YQDBObject&) { return true; }));
  EXPECT_TRUE(db.objectForKey("k", "D").isUnknown());
}

TEST_F(YQDBManagerTest, InsertsInTheSameInstantBothLand) {
  // Freezing the clock makes the inserts ask for the same creation date, which is the primary key.
  // The second must move on to a free value instead of failing: 1700000000.250000 is taken, so it
  // gets 1700000000.250001. Since the date also gives the order, the later insert still counts as
  // newer.
  platform::Dates::setNow(1700000000.25);
  ASSERT_TRUE(db.insertObject(note("first"), "k", "Same"));
  ASSERT_TRUE(db.insertObject(note("second"), "k", "Same"));
  EXPECT_EQ(texts(db.objectsAtTable("Same").value()),
            (std::vector<std::string>{"second", "first"}));
  // A second instance on the same file, at the same instant, finds the next free one.
  YQDBManager other;
  ASSERT_TRUE(other.insertObject(note("third"), "k", "Same"));
  EXPECT_EQ(texts(db.objectForKey("k", "Same").value()),
            (std::vector<std::string>{"first", "second", "third"}));
  auto dates = rawQuery(db.databasePath(), "SELECT createDate FROM Same ORDER BY createDate");
  ASSERT_EQ(dates.size(), 3u);
  EXPECT_EQ(dates[0][0], "1700000000.250000");
  EXPECT_EQ(dates[1][0], "1700000000.250001");
  // The frozen time is set through a static call and does not belong to the fixture, so it is
  // cleared here to keep it from reaching other tests.
  platform::Dates::setNow(std::nullopt);
}

// Two threads each insert 100 rows under their own key while reading a page on every tenth turn.
// Afterwards 200 rows must exist and key a must list a0 to a99 in order, so neither a lost insert
// nor a swapped creation date goes unnoticed.
TEST_F(YQDBManagerTest, TwoThreadsAtOnceLoseNothing) {
  constexpr int kPerThread = 100;
  auto writer = [this](const std::string& prefix) {
    for (int i = 0; i < kPerThread; ++i) {
      EXPECT_TRUE(db.insertObject(note(prefix + std::to_string(i)), prefix, "Busy"));
      if (i % 10 == 0) EXPECT_FALSE(db.objectsAtTable("Busy", 0, 5).isUnknown());
    }
  };
  std::thread a(writer, "a");
  std::thread b(writer, "b");
  a.join();
  b.join();
  EXPECT_EQ(db.objectsAtTable("Busy").value().size(), 2u * kPerThread);
  auto fromA = texts(db.objectForKey("a", "Busy").value());
  ASSERT_EQ(fromA.size(), static_cast<std::size_t>(kPerThread));
  for (int i = 0; i < kPerThread; ++i) EXPECT_EQ(fromA[i], "a" + std::to_string(i));
}

TEST_F(YQDBManagerTest, NamedFileAndUnopenableFile) {
  YQDBManager named("other.db");
  ASSERT_TRUE(named.insertObject(note("x"), "k", "T"));
  EXPECT_TRUE(std::filesystem::exists(platform::Folders::documents() / "other.db"));
  // The same table name in another file is a separate table, so the shared manager sees none of
  // the rows stored through the named one.
  EXPECT_TRUE(db.objectsAtTable("T").isAbsent());

  // A directory occupies the path, so SQLite cannot open it as a database file. Writes then fail
  // and reads are unknown.
  std::filesystem::create_directories(platform::Folders::documents() / "adir.db");
  YQDBManager broken("adir.db");
  EXPECT_FALSE(broken.insertObject(note("x"), "k", "T"));
  EXPECT_TRUE(broken.objectForKey("k", "T").isUnknown()) << "cannot tell, not empty";
  EXPECT_TRUE(broken.tablesNamedFrom("T").isUnknown());
  // Taken only after the calls that log. The sink locks this same non-recursive mutex, so holding
  // it during those calls would deadlock.
  std::lock_guard lock(logMutex);
  EXPECT_NE(std::find(logLines.begin(), logLines.end(), "the database open failure!"),
            logLines.end());
}

TEST_F(YQDBManagerTest, RestartReadsWhatWasStored) {
  ASSERT_TRUE(db.insertObject(note("kept"), "k", "R"));
  // A fresh instance has nothing in memory from the insert, so what it finds must have come from
  // the default file on disk.
  YQDBManager reopened;
  EXPECT_EQ(texts(reopened.objectForKey("k", "R").value()), std::vector<std::string>{"kept"});
}

TEST_F(YQDBManagerTest, DeleteWhereTakesOnlyThePickedRowsAndLeavesTheRestUntouched) {
  ASSERT_TRUE(db.insertObject(note("go"), "k", "W"));
  ASSERT_TRUE(db.insertObject(note("stay"), "k", "W"));
  ASSERT_TRUE(db.insertObject(note("go"), "other", "W"));
  ASSERT_TRUE(db.insertObject(json{{"n", 1}}, "k", "W"));
  const auto before = rawQuery(db.databasePath(), "SELECT createDate, key FROM W");
  std::vector<std::string> seen;
  // The predicate sees each of the four rows once, whatever its key. The null check on n matters
  // because the JSON row is not a Note and gives no record. Only the first row passes both tests:
  // the other "go" has a different key.
  ASSERT_TRUE(db.deleteObjectsWhere("W", [&](const std::string& key, const YQDBObject& object) {
    seen.push_back(key);
    auto n = object.record<Note>();
    return key == "k" && n && n->text == "go";
  }));
  EXPECT_EQ(seen.size(), 4u);
  EXPECT_EQ(texts(db.objectsAtTable("W").value()),
            (std::vector<std::string>{R"({"n":1})", "go", "stay"}));
  // The rows that stay keep their place: nothing was written again.
  const auto after = rawQuery(db.databasePath(), "SELECT createDate, key FROM W");
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(after[0], before[1]);
  EXPECT_EQ(after[1], before[2]);
  EXPECT_EQ(after[2], before[3]);

  // While another writer holds the file nothing is deleted, and the error is said.
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(db.databasePath().c_str(), &raw), SQLITE_OK);
  // BEGIN IMMEDIATE takes SQLite's write lock at once but still lets other connections read. The
  // delete must fail as a whole, leaving the three rows, and the same call succeeds once the lock
  // is released.
  ASSERT_EQ(sqlite3_exec(raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_FALSE(
      db.deleteObjectsWhere("W", [](const std::string&, const YQDBObject&) { return true; }));
  sqlite3_exec(raw, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(raw);
  EXPECT_EQ(db.objectsAtTable("W").value().size(), 3u);
  EXPECT_TRUE(
      db.deleteObjectsWhere("W", [](const std::string&, const YQDBObject&) { return true; }));
  EXPECT_TRUE(db.objectsAtTable("W").isAbsent());
}

// An owner finds its tables of every user by their common start; "_" in the start is a plain
// character, not a pattern.
TEST_F(YQDBManagerTest, TablesAreListedByTheStartOfTheirName) {
  EXPECT_TRUE(db.tablesNamedFrom("Up_").isAbsent()) << "nothing stored yet";
  for (const char* table : {"Up_2002", "Up_1001", "UpX1001", "Up", "Other_1001"}) {
    ASSERT_TRUE(db.insertObject(note(table), "k", table));
  }
  // With an SQL LIKE pattern the underscore would match any character and let UpX1001 in. The
  // names come back sorted by byte value rather than by insertion, which is why UpX1001 precedes
  // Up_1001 below: X is 0x58 and the underscore 0x5F.
  EXPECT_EQ(db.tablesNamedFrom("Up_").value(), (std::vector<std::string>{"Up_1001", "Up_2002"}));
  EXPECT_EQ(db.tablesNamedFrom("Up").value(),
            (std::vector<std::string>{"Up", "UpX1001", "Up_1001", "Up_2002"}));
  EXPECT_TRUE(db.tablesNamedFrom("Down").isAbsent());
}

// A read that another connection's lock kept from its end is "cannot tell", never "no rows";
// once the lock goes the same reads find what is stored.
TEST_F(YQDBManagerTest, AReadKeptFromItsEndAnswersNothingRatherThanNoRows) {
  ASSERT_TRUE(db.insertObject(note("kept"), "k", "Up_1001"));
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(db.databasePath().c_str(), &raw), SQLITE_OK);
  // BEGIN EXCLUSIVE keeps readers out as well as writers, unlike BEGIN IMMEDIATE. This holds for a
  // rollback journal; in WAL mode readers would still get through and these expectations would
  // fail.
  ASSERT_EQ(sqlite3_exec(raw, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_TRUE(db.tablesNamedFrom("Up_").isUnknown());
  EXPECT_TRUE(db.objectForKey("k", "Up_1001").isUnknown());
  EXPECT_TRUE(db.objectsAtTable("Up_1001").isUnknown());
  EXPECT_TRUE(db.objectsAtTable("Up_1001", 0, 5).isUnknown());
  EXPECT_TRUE(db.objectsAtTable("Fresh").isUnknown())
      << "a table that cannot be looked up is no table";
  sqlite3_exec(raw, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(raw);
  EXPECT_EQ(db.tablesNamedFrom("Up_").value(), std::vector<std::string>{"Up_1001"});
  EXPECT_EQ(texts(db.objectForKey("k", "Up_1001").value()), std::vector<std::string>{"kept"});
  EXPECT_TRUE(db.objectsAtTable("Fresh").isAbsent());
}

// Off the main queue the application waits for another connection that holds the file a while
// (a backup tool writing) instead of failing at once.
TEST_F(YQDBManagerTest, ABusyFileIsWaitedFor) {
  // Restores the application's long wait, since the fixture's 20 milliseconds would run out before
  // the holder lets go after 100.
  db.setBusyWaitForTesting(YQDBManager::kBusyWaitMilliseconds);
  ASSERT_TRUE(db.insertObject(note("kept"), "k", "W"));
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(db.databasePath().c_str(), &raw), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(raw, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  // Let go well within the wait (the default wait is seconds).
  std::thread holder([raw] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    sqlite3_exec(raw, "ROLLBACK", nullptr, nullptr, nullptr);
  });
  YQDBManager::Rows rows;
  // The read needs a thread of its own because the main queue gives up on a busy file early. Rows
  // is looked at only after the join, so the two threads do not race on it.
  std::thread reader([&] { rows = db.objectForKey("k", "W"); });
  reader.join();
  holder.join();
  sqlite3_close(raw);
  ASSERT_TRUE(rows.isFound());
  EXPECT_EQ(texts(rows.value()), std::vector<std::string>{"kept"});
  EXPECT_TRUE(db.insertObject(note("more"), "k", "W"));
}

// On the main queue an operation waits for a busy file only briefly, and fails (cannot tell)
// as a busy operation does; off it the whole wait stays. The screens never feel a backup
// tool or a second program holding the file.
TEST_F(YQDBManagerTest, TheMainQueueWaitsForABusyFileOnlyBriefly) {
  db.setBusyWaitForTesting(YQDBManager::kBusyWaitMilliseconds);
  ASSERT_TRUE(db.insertObject(note("kept"), "k", "W"));
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(db.databasePath().c_str(), &raw), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(raw, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  ASSERT_TRUE(platform::isMainThread());
  // The counter is a running total on the shared manager, so only differences mean anything. Three
  // operations follow, each allowed one brief wait, hence the limit of three times the constant.
  const long long before = db.mainQueueWaitedMilliseconds();
  EXPECT_TRUE(db.objectForKey("k", "W").isUnknown());
  EXPECT_FALSE(db.insertObject(note("more"), "k", "W"));
  EXPECT_TRUE(db.objectsAtTable("W").isUnknown());
  const long long waited = db.mainQueueWaitedMilliseconds() - before;
  EXPECT_GT(waited, 0) << "it did wait, briefly";
  EXPECT_LE(waited, 3 * YQDBManager::kMainQueueBusyWaitMilliseconds);
  // Another thread holding the store while it waits on the file does not hold the main queue.
  std::thread background([&] { EXPECT_TRUE(db.insertObject(note("late"), "k", "W")); });
  // Gives the background insert time to start and settle into its long wait on the file, so that
  // the next read meets a store that is already in use.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const long long beforeLock = db.mainQueueWaitedMilliseconds();
  EXPECT_TRUE(db.objectForKey("k", "W").isUnknown());
  EXPECT_LE(db.mainQueueWaitedMilliseconds() - beforeLock,
            2 * YQDBManager::kMainQueueLockWaitMilliseconds);
  // Releasing the file lets the background insert finish, and joining makes sure it has before the
  // rows are compared. The insert that failed on the main queue is not retried later, so "more" is
  // missing from the result.
  sqlite3_exec(raw, "ROLLBACK", nullptr, nullptr, nullptr);
  background.join();
  sqlite3_close(raw);
  EXPECT_EQ(texts(db.objectForKey("k", "W").value()), (std::vector<std::string>{"kept", "late"}));
}

// A table that is not there has no rows, even while another writer keeps it from being made.
TEST_F(YQDBManagerTest, ATableThatIsNotThereHasNoRowsThoughItCannotBeMade) {
  ASSERT_TRUE(db.insertObject(note("kept"), "k", "Other"));
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(db.databasePath().c_str(), &raw), SQLITE_OK);
  // This lock still admits readers, so the store can look the table up and find it missing even
  // though creating it fails. That is enough to answer absent; under BEGIN EXCLUSIVE the lookup
  // itself would fail and the answer would be unknown.
  ASSERT_EQ(sqlite3_exec(raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  const auto rows = db.objectForKey("k", "Never");
  sqlite3_exec(raw, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(raw);
  EXPECT_TRUE(rows.isAbsent()) << "certainly none, not cannot tell";
}
