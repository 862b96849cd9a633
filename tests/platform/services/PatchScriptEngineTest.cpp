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

TEST_F(PatchScriptEngineTest, OpenersGetThePlainDataTheScriptHandsThem) {
  std::vector<nlohmann::json> values;
  engine.registerScreen("YQClassroomOfferCoursePageController",
                        [&](const nlohmann::json& value) { values.push_back(value); });
  ASSERT_TRUE(
      engine.evaluate("var a = syw.openScreen('YQClassroomOfferCoursePageController',"
                      "  {course_id: '12', section_count: 3, ratio: 0.5, open: true, none: null,"
                      "   tags: ['a', 'b', [1, 2]], nested: {inner: {deep: '深'}}});"
                      "var b = syw.openScreen('YQClassroomOfferCoursePageController');"
                      "var c = syw.openScreen('YQClassroomOfferCoursePageController', 'text');"
                      "syw.log([a, b, c].join(','));"));
  EXPECT_EQ(lines.back(), "patch script: true,true,true");
  ASSERT_EQ(values.size(), 3u);
  EXPECT_EQ(values[0], nlohmann::json::parse(R"({"course_id": "12", "section_count": 3,
      "ratio": 0.5, "open": true, "none": null, "tags": ["a", "b", [1, 2]],
      "nested": {"inner": {"deep": "深"}}})"));
  EXPECT_TRUE(values[0]["section_count"].is_number_integer());
  EXPECT_TRUE(values[1].is_null()) << "no value";
  EXPECT_EQ(values[2], "text");
}

TEST_F(PatchScriptEngineTest, ValuesThatAreNotPlainDataAreRefusedAndTheScriptGoesOn) {
  int opened = 0;
  engine.registerScreen("YQClassroomViewController", [&](const nlohmann::json&) { ++opened; });
  const std::vector<std::string> refused = {
      "function () {}",
      "{f: function () {}}",
      "[1, undefined]",
      "new Date(0)",
      "/x/",
      "new Error('e')",
      "(function () { var o = {}; o.self = o; return o; })()",
      "[1 / 0]",
      "NaN",
      "new Uint8Array(2)",
      "{syw: syw}",
      "(function () { function K() {} return new K(); })()",
  };
  for (const auto& value : refused) {
    ASSERT_TRUE(engine.evaluate("syw.log('result ' + syw.openScreen('YQClassroomViewController', " +
                                value + "));"))
        << value;
    EXPECT_EQ(lines.back(), "patch script: result false") << value;
    ASSERT_GE(lines.size(), 2u);
    EXPECT_NE(lines[lines.size() - 2].find("refused"), std::string::npos) << value;
  }
  EXPECT_EQ(opened, 0);
  // An object without a prototype is still plain data.
  ASSERT_TRUE(engine.evaluate(
      "var o = Object.create(null); o.id = 1; syw.openScreen('YQClassroomViewController', o);"));
  EXPECT_EQ(opened, 1);
  // An unknown name stays refused with any value.
  ASSERT_TRUE(engine.evaluate("syw.log('unknown ' + syw.openScreen('Nope', {a: 1}));"));
  EXPECT_EQ(lines.back(), "patch script: unknown false");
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
