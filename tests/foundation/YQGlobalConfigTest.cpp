/*
 * Checks the simple settings kept in the user defaults: the last version that ran, two flags and
 * the user id, plus the mapping from content types to screen numbers. The running version comes
 * from the shared configuration, which tests set first, and is compared with the stored one.
 * Restarting the test home shows which values were really persisted.
 */
#include <gtest/gtest.h>

#include "foundation/YQGlobalConfig.h"
#include "platform/base/Config.h"
#include "platform/base/UserDefaults.h"
#include "platform/testing/TestHome.h"

using platform::UserDefaults;

class YQGlobalConfigTest : public ::testing::Test {
 protected:
  void runVersion(const std::string& version) {
    platform::Config::shared().set("bundle.shortVersion", version);
  }
  platform::testing::TestHome home;
};

TEST_F(YQGlobalConfigTest, FirstLaunchIsNewOnce) {
  runVersion("2.3.0");
  EXPECT_EQ(YQGlobalConfig::currentVersion(), "2.3.0");
  // Asking has a side effect: the first call stores the running version, so the second already
  // answers false. A caller that needs the answer twice must keep it.
  EXPECT_TRUE(YQGlobalConfig::isNewBuildVersion());
  EXPECT_FALSE(YQGlobalConfig::isNewBuildVersion());
  home.restart();  // the write was synchronised
  EXPECT_EQ(UserDefaults::standard().stringForKey("com.syw.appVersion"), "2.3.0");
  EXPECT_FALSE(YQGlobalConfig::isNewBuildVersion());
}

TEST_F(YQGlobalConfigTest, VersionsCompareByTheirNumbers) {
  struct Case {
    std::string stored, running;
    bool isNew;
    std::string storedAfter;
  };
  // Parts compare as numbers, so 1.10 is newer than 1.9 although it sorts lower as text. Running
  // an older version than the stored one is not new and leaves the stored 1.10 in place, so going
  // back and forth does not count as an upgrade again.
  const std::vector<Case> cases = {
      {"1.9", "1.10", true, "1.10"},
      {"1.10", "1.9", false, "1.10"},
      {"1.10", "1.10", false, "1.10"},
      {"2.0.1", "2.0.2", true, "2.0.2"},
  };
  for (const auto& c : cases) {
    UserDefaults::standard().setString("com.syw.appVersion", c.stored);
    runVersion(c.running);
    EXPECT_EQ(YQGlobalConfig::isNewBuildVersion(), c.isNew) << c.stored << " → " << c.running;
    EXPECT_EQ(UserDefaults::standard().stringForKey("com.syw.appVersion"), c.storedAfter);
  }
}

TEST_F(YQGlobalConfigTest, FlagsDefaultToNoAndPersist) {
  EXPECT_FALSE(YQGlobalConfig::isProductionMode());
  EXPECT_FALSE(YQGlobalConfig::isEnableDebug());
  YQGlobalConfig::setProductionMode(true);
  YQGlobalConfig::setEnableDebug(true);
  home.restart();
  EXPECT_TRUE(YQGlobalConfig::isProductionMode());
  EXPECT_TRUE(YQGlobalConfig::isEnableDebug());
  EXPECT_TRUE(UserDefaults::standard().boolForKey("com.syw.productionMode"));
  YQGlobalConfig::setEnableDebug(false);
  EXPECT_FALSE(YQGlobalConfig::isEnableDebug());
}

TEST_F(YQGlobalConfigTest, UserIdIsKeptAndNilIsIgnored) {
  EXPECT_FALSE(YQGlobalConfig::userId().has_value());
  YQGlobalConfig::saveUserId("10086");
  // An absent id is ignored, so it cannot be used to sign the user out; the earlier id is still
  // there after the restart.
  YQGlobalConfig::saveUserId(std::nullopt);
  home.restart();
  EXPECT_EQ(YQGlobalConfig::userId(), "10086");
  EXPECT_EQ(UserDefaults::standard().stringForKey("YQUserId"), "10086");
}

TEST_F(YQGlobalConfigTest, ContentTypesMapToScreenNumbers) {
  // The numbers do not follow the types: "2" gives 4 and "4" gives 2. Matching is on the exact
  // string, so " 2" and "02" are not read as "2" and fall to the default 2, as do unknown, empty
  // and absent types.
  const std::vector<std::pair<std::optional<std::string>, int>> cases = {
      {"1", 1}, {"2", 4}, {"3", 3},          {"4", 2},  {"5", 0},
      {"6", 2}, {"", 2},  {std::nullopt, 2}, {" 2", 2}, {"02", 2}};
  for (const auto& [type, number] : cases) {
    EXPECT_EQ(YQGlobalConfig::contentType(type), number) << type.value_or("nil");
  }
}
