/*
 * Exercises the UserDefaults store through its shared instance: typed reads and writes, the file
 * behind them, and what survives a restart. The fixture gives each test a fresh TestHome, and
 * home.restart() makes the store read its file again, so values checked after it have been through
 * the disk. After a restart or a change of home the tests call standard() again instead of using
 * an earlier reference.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <thread>
#include <vector>

#include "platform/base/Folders.h"
#include "platform/base/Log.h"
#include "platform/base/UserDefaults.h"
#include "platform/testing/TestHome.h"

using platform::UserDefaults;

class UserDefaultsTest : public ::testing::Test {
 protected:
  platform::testing::TestHome home;
};

TEST_F(UserDefaultsTest, AbsentValuesReadAsNoAndZero) {
  auto& d = UserDefaults::standard();
  EXPECT_FALSE(d.boolForKey("missing"));
  EXPECT_EQ(d.integerForKey("missing"), 0);
  EXPECT_EQ(d.doubleForKey("missing"), 0.0);
  EXPECT_FALSE(d.stringForKey("missing").has_value());
  EXPECT_FALSE(d.objectForKey("missing").has_value());
}

TEST_F(UserDefaultsTest, RestartReadsEveryWriteWithoutAnExplicitSave) {
  auto& d = UserDefaults::standard();
  d.setString("YQUserId", "42");
  d.setBool("com.syw.productionMode", true);
  d.setInteger("syw.appCrashCount", 2);
  d.setDouble("syw.lastcheckupdate", 1700000000.5);
  d.setDate("when", 1234.5);
  // The length is given because the bytes start with a zero, at which a plain C string would end.
  d.setData("YQUserModel", std::string("\x00\x01\xff", 3));
  d.setObject("list", nlohmann::json::array({"a", 1}));
  ASSERT_TRUE(d.synchronize());
  // Written after the last synchronize(), so these changes reach the next start only if the store
  // saves them without being told.
  d.setString("unsynced", "kept");
  d.setString("removed", "x");
  d.removeObjectForKey("removed");

  home.restart();
  auto& again = UserDefaults::standard();
  EXPECT_EQ(again.stringForKey("YQUserId"), "42");
  EXPECT_TRUE(again.boolForKey("com.syw.productionMode"));
  EXPECT_EQ(again.integerForKey("syw.appCrashCount"), 2);
  EXPECT_DOUBLE_EQ(again.doubleForKey("syw.lastcheckupdate"), 1700000000.5);
  EXPECT_EQ(again.dateForKey("when"), 1234.5);
  EXPECT_EQ(again.dataForKey("YQUserModel"), std::string("\x00\x01\xff", 3));
  EXPECT_EQ(again.objectForKey("list"), nlohmann::json::array({"a", 1}));
  EXPECT_EQ(again.stringForKey("unsynced"), "kept");
  EXPECT_FALSE(again.objectForKey("removed"));
}

TEST_F(UserDefaultsTest, WritesAfterTheHomeChangesGoToTheNewHome) {
  UserDefaults::standard().setString("where", "first");
  auto first = UserDefaults::standard().file();
  auto second = platform::Folders::makeTemporaryHome();
  platform::Folders::setHome(second);
  UserDefaults::standard().setString("where", "second");
  EXPECT_NE(UserDefaults::standard().file(), first);
  // rfind with position 0 looks at the start only, so a result of 0 means the path begins with the
  // new home.
  EXPECT_EQ(UserDefaults::standard().file().string().rfind(second.string(), 0), 0u);
  EXPECT_FALSE(UserDefaults::standard().stringForKey("missing"));

  // Back in the first home the old value is read again: the write of "second" did not leak into
  // it.
  platform::Folders::setHome(home.path());
  EXPECT_EQ(UserDefaults::standard().stringForKey("where"), "first");
  std::filesystem::remove_all(second);
}

TEST_F(UserDefaultsTest, FileIsPrivateToTheUser) {
  auto& d = UserDefaults::standard();
  d.setString("kYQAccessTokenKey", "secret");
  ASSERT_TRUE(d.synchronize());
  struct stat info {};
  ASSERT_EQ(stat(d.file().c_str(), &info), 0);
  // The mask keeps the nine permission bits and drops the file type; 0600 is read and write for
  // the owner and nothing for group or others.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(UserDefaultsTest, DamagedFileReadsEmptyAndIsLogged) {
  auto file = UserDefaults::standard().file();
  UserDefaults::standard().setString("a", "b");
  ASSERT_TRUE(UserDefaults::standard().synchronize());
  {
    // The block closes the stream, which flushes the broken JSON to disk before the restart reads
    // it.
    std::ofstream out(file, std::ios::trunc);
    out << "{\"a\": \"b\", broken";
  }
  std::vector<std::string> lines;
  platform::Log::setSink(
      [&](platform::LogLevel, const std::string& line) { lines.push_back(line); });
  home.restart();
  EXPECT_FALSE(UserDefaults::standard().stringForKey("a").has_value());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("damaged"), std::string::npos);
  UserDefaults::standard().setString("a", "c");
  EXPECT_TRUE(UserDefaults::standard().synchronize()) << "a damaged file is replaced";
}

TEST_F(UserDefaultsTest, ConcurrentWritersLoseNothing) {
  auto& d = UserDefaults::standard();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&d, t] {
      for (int i = 0; i < 100; ++i) {
        // Four threads with 100 keys each, k0-0 to k3-99, make 400 distinct keys, so no writer
        // overwrites another's value.
        d.setInteger("k" + std::to_string(t) + "-" + std::to_string(i), i);
        // Saves at i = 0, 25, 50 and 75, so that saves overlap with the writes of other threads.
        if (i % 25 == 0) d.synchronize();
      }
    });
  }
  for (auto& th : threads) th.join();
  ASSERT_TRUE(d.synchronize());
  home.restart();
  for (int t = 0; t < 4; ++t)
    for (int i = 0; i < 100; ++i)
      ASSERT_EQ(
          UserDefaults::standard().integerForKey("k" + std::to_string(t) + "-" + std::to_string(i)),
          i);
}

TEST_F(UserDefaultsTest, RemovingAndNullClearAKey) {
  auto& d = UserDefaults::standard();
  d.setString("a", "1");
  d.removeObjectForKey("a");
  EXPECT_FALSE(d.objectForKey("a"));
  d.setString("b", "1");
  d.setObject("b", nullptr);
  EXPECT_FALSE(d.objectForKey("b"));
}

TEST_F(UserDefaultsTest, SeveralKeysChangeInOneWrite) {
  auto& d = UserDefaults::standard();
  d.setString("gone", "x");
  // A null in the batch removes its key, as setObject with null does, while the other two keys are
  // set.
  d.setObjects({{"a", "1"}, {"b", 2}, {"gone", nullptr}});
  home.restart();
  auto& again = UserDefaults::standard();
  EXPECT_EQ(again.stringForKey("a"), "1");
  EXPECT_EQ(again.integerForKey("b"), 2);
  EXPECT_FALSE(again.objectForKey("gone"));
}
