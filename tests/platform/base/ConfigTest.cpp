/*
 * Checks that settings come from the bundled resource file, can be overridden by a file or by a
 * direct set, and that the standard folders lie inside the test's home. Config is one shared
 * object, so each test starts with a TestHome of its own.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "platform/base/Config.h"
#include "platform/base/Folders.h"
#include "platform/testing/TestHome.h"

using platform::Config;

TEST(ConfigTest, DefaultsComeFromTheResourceFile) {
  platform::testing::TestHome home;
  auto& config = Config::shared();
  // rfind with position 0 looks at the start alone, so a result of 0 means the text has this
  // prefix.
  EXPECT_EQ(config.string("service.production").rfind("https://", 0), 0u);
  EXPECT_EQ(config.string("service.test").rfind("http://", 0), 0u);
  EXPECT_NE(config.string("service.production").find(".example"), std::string::npos);
  EXPECT_EQ(config.string("smsSalt").size(), 32u);
  EXPECT_EQ(config.string("push.channel"), "Publish channel");
  EXPECT_EQ(config.string("no.such.key", "fallback"), "fallback");
}

TEST(ConfigTest, FileNamedBySywConfigOverridesAndTestsCanSet) {
  platform::testing::TestHome home;
  auto file = home.path() / "override.json";
  std::ofstream(file) << R"({"service": {"test": "http://127.0.0.1:9"}})";
  setenv("SYW_CONFIG", file.c_str(), 1);
  // The variable has to be set while reload runs. It is cleared right after, so the second reload
  // below no longer sees the override file.
  Config::shared().reload();
  unsetenv("SYW_CONFIG");
  EXPECT_EQ(Config::shared().string("service.test"), "http://127.0.0.1:9");
  // The override names service.test alone, so the files are merged key by key; replacing the whole
  // service object would lose this one.
  EXPECT_NE(Config::shared().string("service.production"), "") << "other keys stay";
  Config::shared().set("service.production", "http://127.0.0.1:10");
  EXPECT_EQ(Config::shared().string("service.production"), "http://127.0.0.1:10");
  Config::shared().reload();
  EXPECT_NE(Config::shared().string("service.test"), "http://127.0.0.1:9");
}

TEST(FoldersTest, EverythingLivesUnderTheHomeFolder) {
  platform::testing::TestHome home;
  for (const auto& folder : {platform::Folders::documents(), platform::Folders::caches(),
                             platform::Folders::temporary(), platform::Folders::preferences()}) {
    EXPECT_EQ(folder.string().rfind(home.path().string(), 0), 0u) << folder;
    EXPECT_TRUE(std::filesystem::is_directory(folder));
  }
  EXPECT_TRUE(std::filesystem::exists(platform::Folders::resource("config.json")));
}
