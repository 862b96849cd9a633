#include <gtest/gtest.h>

#include <vector>

#include "platform/base/Log.h"
#include "platform/services/PatchScriptEngine.h"
#include "platform/testing/TestHome.h"

using platform::PatchScriptEngine;

class PatchScriptEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Log::setSink(
        [this](platform::LogLevel, const std::string& line) { lines.push_back(line); });
  }
  platform::testing::TestHome home;
  PatchScriptEngine engine;
  std::vector<std::string> lines;
};

TEST_F(PatchScriptEngineTest, ScriptLogsAndOpensOnlyRegisteredScreens) {
  std::vector<std::string> opened;
  engine.registerScreen("YQClassroomViewController", [&] { opened.push_back("classroom"); });
  ASSERT_TRUE(
      engine.evaluate("syw.log('hello ' + (1 + 2));"
                      "var a = syw.openScreen('YQClassroomViewController');"
                      "var b = syw.openScreen('YQSettingsViewController');"
                      "syw.log(a + ',' + b);"));
  EXPECT_EQ(opened, std::vector<std::string>{"classroom"});
  EXPECT_EQ(lines.front(), "patch script: hello 3");
  EXPECT_EQ(lines.back(), "patch script: true,false");
}

TEST_F(PatchScriptEngineTest, NothingBeyondTheAllowListIsReachable) {
  // No module loader, file, process or network objects exist in a script's world.
  ASSERT_TRUE(engine.evaluate(
      "syw.log([typeof require, typeof Duktape.modSearch, typeof print, typeof XMLHttpRequest,"
      " typeof process].join(','));"));
  EXPECT_EQ(lines.back(), "patch script: undefined,undefined,undefined,undefined,undefined");
  EXPECT_FALSE(engine.evaluate("require('fs')"));
}

TEST_F(PatchScriptEngineTest, ErrorsAreReportedNotFatal) {
  EXPECT_FALSE(engine.evaluate("this is not javascript"));
  EXPECT_FALSE(engine.evaluate("throw new Error('boom')"));
  EXPECT_NE(lines.back().find("boom"), std::string::npos);
  EXPECT_TRUE(engine.evaluate("1 + 1"));
}

TEST_F(PatchScriptEngineTest, DiscardingDropsEverythingAScriptDefined) {
  ASSERT_TRUE(engine.evaluate("var patched = 'yes';"));
  ASSERT_TRUE(engine.evaluate("syw.log(typeof patched);"));
  EXPECT_EQ(lines.back(), "patch script: string");
  engine.discardAllPatches();
  EXPECT_FALSE(engine.isStarted());
  ASSERT_TRUE(engine.evaluate("syw.log(typeof patched);"));
  EXPECT_EQ(lines.back(), "patch script: undefined");
}
