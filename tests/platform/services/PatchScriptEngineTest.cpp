#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/Folders.h"
#include "platform/base/Log.h"
#include "platform/scripts/PatchScriptWorker.h"
#include "platform/services/PatchScriptEngine.h"
#include "platform/testing/TestHome.h"

using platform::PatchScriptEngine;

class PatchScriptEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Log::setSink(
        [this](platform::LogLevel, const std::string& line) { lines.push_back(line); });
    // Under the sanitizers on a busy machine the larger scripts here take seconds of wall time;
    // only the test of the limit itself runs under a short one.
    engine.setTimeLimit(std::chrono::hours(1));
  }
  // A worker started, then `limit` for the runs.
  void startWorkerThenLimit(std::chrono::milliseconds limit) {
    engine.setTimeLimit(std::chrono::hours(1));
    engine.start();
    ASSERT_TRUE(engine.isStarted());
    engine.setTimeLimit(limit);
  }
  platform::testing::TestHome home;
  PatchScriptEngine engine;
  std::vector<std::string> lines;
};

namespace {

// One of the scripts that broke the engine, as the patch service would deliver it.
std::string brokenScript(const std::string& name) {
  std::ifstream in(std::string(SYW_PATCH_SCRIPTS_DIR) + "/" + name);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_FALSE(text.str().empty()) << name;
  return text.str();
}

bool logged(const std::vector<std::string>& lines, const std::string& part) {
  for (const auto& line : lines)
    if (line.find(part) != std::string::npos) return true;
  return false;
}

}  // namespace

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

TEST_F(PatchScriptEngineTest, ScriptsPastTheirTimeLimitAreStoppedAndTheEngineGoesOn) {
  using Outcome = PatchScriptEngine::Outcome;
  const std::vector<std::string> endless = {
      "while (true) {}",
      // Catching the stop does not get past it.
      "while (true) { try { while (true) {} } catch (e) {} finally { while (true) {} } }",
      // Nor does a screen's value that never ends being read.
      "var v = {}; Object.defineProperty(v, 'x', {enumerable: true,"
      " get: function () { while (true) {} }});"
      "while (true) { syw.openScreen('YQClassroomViewController', v); }",
  };
  engine.registerScreen("YQClassroomViewController", [](const nlohmann::json&) {});
  for (const auto& script : endless) {
    startWorkerThenLimit(std::chrono::milliseconds(50));
    EXPECT_EQ(engine.run(script), Outcome::TimedOut) << script;
    EXPECT_NE(lines.back().find("ran past its 50 ms"), std::string::npos) << lines.back();
    EXPECT_FALSE(logged(lines, "not plain data")) << script;
  }
  // Each run has a limit of its own.
  startWorkerThenLimit(std::chrono::milliseconds(50));
  EXPECT_EQ(engine.run("var n = 0; for (var i = 0; i < 1000; i++) n += i; syw.log(n);"),
            Outcome::Ran);
  EXPECT_EQ(lines.back(), "patch script: 499500");
  EXPECT_EQ(engine.run("throw new Error('boom')"), Outcome::Failed);
}

TEST_F(PatchScriptEngineTest, AStopForTheProgramsEndEndsTheRunningScriptAndAnyLater) {
  using Outcome = PatchScriptEngine::Outcome;
  engine.setTimeLimit(std::chrono::hours(1));
  // The stop comes while the script runs, as a signal's would.
  platform::Log::setSink([this](platform::LogLevel, const std::string& line) {
    lines.push_back(line);
    if (line == "patch script: stop") engine.stopScripts();
  });
  EXPECT_EQ(engine.run("syw.log('stop'); while (true) {}"), Outcome::Stopped);
  EXPECT_EQ(engine.run("syw.log('after');"), Outcome::Stopped);
  EXPECT_NE(lines.back(), "patch script: after");
}

// What the opener gets is what was checked: each part of the value is read once.
TEST_F(PatchScriptEngineTest, ValuesAreReadOnceAndCheckedAsTheyAreHandedOver) {
  std::vector<nlohmann::json> values;
  engine.registerScreen("YQClassroomViewController",
                        [&](const nlohmann::json& value) { values.push_back(value); });
  ASSERT_TRUE(engine.evaluate(
      "function deep(levels) { var top = {}, o = top;"
      "  for (var i = 0; i < levels; i++) { o.x = {}; o = o.x; } return top; }"
      "function changing(first, later) { var calls = 0, v = {};"
      "  Object.defineProperty(v, 'data', {enumerable: true,"
      "    get: function () { return ++calls === 1 ? first : later; }});"
      "  return v; }"
      "syw.log('flat then deep ' +"
      "  syw.openScreen('YQClassroomViewController', changing(1, deep(900))));"
      "syw.log('deep then flat ' +"
      "  syw.openScreen('YQClassroomViewController', changing(deep(900), 1)));"
      "syw.log('depth 32 ' + syw.openScreen('YQClassroomViewController', deep(32)));"
      "syw.log('depth 33 ' + syw.openScreen('YQClassroomViewController', deep(33)));"
      "var text = 'abcdefghij'; while (text.length < 70000) text += text;"
      "syw.log('64 KiB ' + syw.openScreen('YQClassroomViewController', text.substring(0, 65534)));"
      "syw.log('past 64 KiB ' +"
      "  syw.openScreen('YQClassroomViewController', text.substring(0, 65535)));"
      // Counted in bytes: 30,000 + 3 × 12,000 of them in 42,000 characters.
      "var wide = '课'; while (wide.length < 12000) wide += wide;"
      "wide = text.substring(0, 30000) + wide.substring(0, 12000);"
      "syw.log('wide ' + syw.openScreen('YQClassroomViewController', wide));"
      "var many = []; for (var i = 0; i < 40000; i++) many.push(0);"
      "syw.log('long list ' + syw.openScreen('YQClassroomViewController', many));"));
  const std::vector<std::string> expected = {
      "patch script: flat then deep true", "patch script: deep then flat false",
      "patch script: depth 32 true",       "patch script: depth 33 false",
      "patch script: 64 KiB true",         "patch script: past 64 KiB false",
      "patch script: wide false",          "patch script: long list false"};
  std::vector<std::string> results;
  for (const auto& line : lines)
    if (line.find(" true") != std::string::npos || line.find(" false") != std::string::npos)
      results.push_back(line);
  EXPECT_EQ(results, expected);
  ASSERT_EQ(values.size(), 3u);
  EXPECT_EQ(values[0], nlohmann::json::parse(R"({"data": 1})"));
  EXPECT_EQ(values[2].get<std::string>().size(), 65534u);
}

// The worker is stopped at the limit whatever the script is inside: one regular expression
// that backtracks for minutes, a loop of short ones, one native call over a huge array-like.
TEST_F(PatchScriptEngineTest, ARunIsStoppedAtItsLimitInsideNativeCalls) {
  using Outcome = PatchScriptEngine::Outcome;
  const std::chrono::milliseconds limit(200);
  for (const char* name : {"patch-regexp.js", "patch-regexp-loop.js", "patch-indexof-native.js"}) {
    startWorkerThenLimit(limit);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(engine.run(brokenScript(name)), Outcome::TimedOut) << name;
    const auto took = std::chrono::steady_clock::now() - started;
    // Each of them runs for seconds to hours when nothing stops it.
    EXPECT_LT(took, limit + std::chrono::seconds(2)) << name;
    EXPECT_FALSE(logged(lines, "done after")) << name;
    EXPECT_FALSE(logged(lines, "indexof: ended")) << name;
    EXPECT_NE(lines.back().find("ran past its 200 ms"), std::string::npos) << lines.back();
    EXPECT_FALSE(engine.isStarted()) << "the context went with its worker";
  }
  // The next run has a worker and a limit of its own.
  startWorkerThenLimit(limit);
  EXPECT_EQ(engine.run("syw.log('next');"), Outcome::Ran);
  EXPECT_EQ(lines.back(), "patch script: next");
}

// A run that asks for more than a handful of screens is running away, even when it ends.
TEST_F(PatchScriptEngineTest, ARunAskingForTooManyScreensFailsAndOpensNone) {
  using Outcome = PatchScriptEngine::Outcome;
  int opened = 0;
  engine.registerScreen("YQClassroomOfferCoursePageController",
                        [&](const nlohmann::json&) { ++opened; });
  EXPECT_EQ(engine.run(brokenScript("patch-opens-that-end-well.js")), Outcome::Failed);
  EXPECT_EQ(opened, 0);
  EXPECT_FALSE(logged(lines, "2000 opens asked")) << "stopped at the first open too many";
  EXPECT_TRUE(logged(lines, "asked for more than 8 screens"));
  EXPECT_TRUE(logged(lines, "8 screen opens it asked for are dropped"));

  const std::string open = "syw.openScreen('YQClassroomOfferCoursePageController', {n: 1});";
  std::string eight;
  for (std::size_t i = 0; i < PatchScriptEngine::kMaximumOpens; ++i) eight += open;
  EXPECT_EQ(engine.run(eight), Outcome::Ran);
  EXPECT_EQ(opened, 8);
  EXPECT_EQ(engine.run(eight + open), Outcome::Failed);
  EXPECT_EQ(opened, 8);
  // Refused opens count too: a script cannot ask without end.
  EXPECT_EQ(engine.run("for (;;) syw.openScreen('Nope');"), Outcome::Failed);
}

// A finalizer runs when the context is destroyed, outside any run: the limit holds there too.
TEST_F(PatchScriptEngineTest, AFinalizerThatNeverEndsIsStoppedWhenTheContextGoes) {
  using Outcome = PatchScriptEngine::Outcome;
  startWorkerThenLimit(std::chrono::milliseconds(50));
  EXPECT_EQ(engine.run(brokenScript("patch-finalizer.js")), Outcome::TimedOut);
  engine.discardAllPatches();  // never returned
  EXPECT_FALSE(engine.isStarted());
  EXPECT_EQ(engine.memoryInUse(), 0u);
  startWorkerThenLimit(std::chrono::milliseconds(50));
  EXPECT_EQ(engine.run("syw.log('next');"), Outcome::Ran);
  EXPECT_EQ(lines.back(), "patch script: next");
  // A script that ended well leaves the finalizer to the discarding, which has the same limit.
  EXPECT_EQ(engine.run("var kept = {}; Duktape.fin(kept, function () { while (true) {} });"),
            Outcome::Ran);
  const auto started = std::chrono::steady_clock::now();
  engine.discardAllPatches();
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
  EXPECT_FALSE(engine.isStarted());
  EXPECT_TRUE(logged(lines, "took past its 50 ms to go"));
}

TEST_F(PatchScriptEngineTest, AScriptsMemoryIsCappedAndItsRunFailsPastTheCap) {
  using Outcome = PatchScriptEngine::Outcome;
  // The delivered script, against the cap every script has.
  EXPECT_EQ(engine.run(brokenScript("patch-alloc.js")), Outcome::OutOfMemory);
  EXPECT_LE(engine.memoryInUse(), PatchScriptEngine::kDefaultMemoryLimit);
  EXPECT_GT(engine.memoryInUse(), PatchScriptEngine::kDefaultMemoryLimit / 2) << "it got close";
  EXPECT_NE(lines.back().find("asked for more than its 65536 KiB"), std::string::npos)
      << lines.back();
  engine.discardAllPatches();
  EXPECT_EQ(engine.memoryInUse(), 0u) << "every block counted is given back";

  // Catching the refusal does not get the script past it.
  engine.setMemoryLimit(4 * 1024 * 1024);
  EXPECT_EQ(engine.run("var kept = []; try { for (;;) kept.push('x'.repeat(1 << 16) + kept.length);"
                       " } catch (e) { kept = null; } syw.log('caught');"),
            Outcome::OutOfMemory);
  EXPECT_EQ(lines[lines.size() - 2], "patch script: caught");
  EXPECT_LE(engine.memoryInUse(), 4u * 1024 * 1024);
  engine.discardAllPatches();
  // A script within its cap runs as before.
  EXPECT_EQ(engine.run("var t = 'z'.repeat(1 << 20); syw.log(t.length);"), Outcome::Ran);
  EXPECT_EQ(lines.back(), "patch script: 1048576");
  engine.discardAllPatches();
  // Every block Duktape grew, shrank and gave back kept within its size.
  EXPECT_EQ(engine.damagedBlocks(), 0u);
}

// Screens open only when the run that asked for them ended well.
TEST_F(PatchScriptEngineTest, TheScreensAStoppedOrFailedRunAskedForAreDropped) {
  using Outcome = PatchScriptEngine::Outcome;
  int opened = 0;
  engine.registerScreen("YQClassroomOfferCoursePageController",
                        [&](const nlohmann::json&) { ++opened; });
  EXPECT_EQ(engine.run(brokenScript("patch-opener2.js")), Outcome::Failed);
  EXPECT_EQ(opened, 0);
  EXPECT_TRUE(logged(lines, "screen opens it asked for are dropped"));

  const std::string open = "syw.openScreen('YQClassroomOfferCoursePageController', {n: 1});";
  EXPECT_EQ(engine.run(open + "throw new Error('late');"), Outcome::Failed);
  EXPECT_EQ(opened, 0);
  engine.setMemoryLimit(4 * 1024 * 1024);
  engine.discardAllPatches();
  EXPECT_EQ(engine.run(open + "var k = []; try { for (;;) k.push('m'.repeat(1 << 16) + k.length);"
                              " } catch (e) {}"),
            Outcome::OutOfMemory);
  EXPECT_EQ(opened, 0);
  // Nothing dropped lingers: a run that ends well opens what it asked for, once.
  EXPECT_EQ(engine.run(open + open), Outcome::Ran);
  EXPECT_EQ(opened, 2);
}

namespace {

// A worker program of the test's own: a shell script with its channel at descriptor 3.
std::string fakeWorker(const std::string& body) {
  static int count = 0;
  const auto file = platform::Folders::temporary() / ("worker-" + std::to_string(++count));
  {
    std::ofstream out(file);
    out << "#!/bin/sh\n" << body << "\n";
  }
  std::filesystem::permissions(file, std::filesystem::perms::owner_all);
  return file.string();
}

const std::string kReady = "printf '%s\\n' '{\"ready\":true}' >&3\n";
const std::string kReadRun = "read -r run <&3\n";
// Reads on until it is told to discard its context, then ends as a worker does.
const std::string kUntilDiscarded =
    "while read -r line <&3; do case \"$line\" in *discard*) exit 0;; esac; done\n";

// True once the process is gone or only its exit status is left.
bool ended(pid_t pid) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    const auto state = line.find(") ");
    if (state != std::string::npos && line[state + 2] == 'Z') return true;
    std::this_thread::yield();
  }
  return false;
}

pid_t pidIn(const std::filesystem::path& file) {
  std::ifstream in(file);
  pid_t pid = 0;
  in >> pid;
  return pid;
}

// An open whose value's brackets nest `depth` deep (the message's own object aside).
std::string nestedOpen(int depth) {
  return "{\"open\":\"s\",\"value\":" + std::string(static_cast<std::size_t>(depth), '[') +
         std::string(static_cast<std::size_t>(depth), ']') + "}";
}

}  // namespace

// A worker that cannot start is no fault of the script: the run says so, within the start
// limit, and no worker is tried again.
TEST_F(PatchScriptEngineTest, AWorkerThatCannotStartRunsNothingWithinTheLimit) {
  using Outcome = PatchScriptEngine::Outcome;
  const std::chrono::milliseconds limit(300);
  engine.setStartLimit(limit);
  struct Case {
    const char* what;
    std::string worker;
  };
  const std::vector<Case> cases = {
      {"missing", (platform::Folders::temporary() / "no-such-worker").string()},
      {"exits at once", fakeWorker("exit 0")},
      {"never says ready", fakeWorker("exec sleep 60")},
      {"half a ready", fakeWorker("printf '{\"rea' >&3\nexec sleep 60")},
      {"half a ready, then ends", fakeWorker("printf '{\"rea' >&3")},
      {"floods log lines",
       fakeWorker("while :; do printf '%s\\n' '{\"log\":\"flood\",\"level\":1}' >&3; done")},
      {"not a message", fakeWorker("exec yes >&3")},
      {"a ready that is not", fakeWorker("printf '%s\\n' '{\"ready\":false}' >&3\nexec sleep 60")},
  };
  for (const auto& c : cases) {
    engine.setWorkerPath(c.worker);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(engine.run("syw.log('ran');"), Outcome::NotStarted) << c.what;
    EXPECT_LT(std::chrono::steady_clock::now() - started, limit + std::chrono::seconds(2))
        << c.what;
    EXPECT_FALSE(engine.isStarted()) << c.what;
    EXPECT_TRUE(logged(lines, "patch script not run")) << c.what;
    // One cause, the true one: the channel was made.
    EXPECT_FALSE(logged(lines, "no channel for a script worker")) << c.what;
    if (std::string(c.what) == "missing") {
      EXPECT_TRUE(logged(lines, "cannot start"));
    }
    // Not tried again: the next run is refused at once.
    lines.clear();
    EXPECT_EQ(engine.run("syw.log('ran');"), Outcome::NotStarted) << c.what;
    EXPECT_FALSE(logged(lines, "did not start")) << c.what;
    EXPECT_FALSE(logged(lines, "cannot start")) << c.what;
    EXPECT_FALSE(logged(lines, "patch script: ran")) << c.what;
  }
  // Another worker program is tried.
  engine.setWorkerPath("");
  engine.setStartLimit(PatchScriptEngine::kDefaultStartLimit);
  engine.setTimeLimit(std::chrono::hours(1));
  EXPECT_EQ(engine.run("syw.log('ran');"), Outcome::Ran);
}

// What a worker writes is read as outside input: nothing it sends ends or swells the program.
TEST_F(PatchScriptEngineTest, AWorkerThatMisbehavesFailsTheRunAndNothingElse) {
  using Outcome = PatchScriptEngine::Outcome;
  int opened = 0;
  engine.registerScreen("s", [&](const nlohmann::json&) { ++opened; });
  const auto replyFile = platform::Folders::temporary() / "reply";
  const std::string ran = "{\"ended\":\"ran\"}\n";
  const std::string unreadable = "past the channel's limits";
  const std::string huge(PatchScriptEngine::kMaximumMessage, 'x');
  // A value's top and the levels below it.
  const int deepest = PatchScriptEngine::kMaximumValueDepth + 1;
  struct Case {
    const char* what;
    std::string sent;  // all the worker writes after the run reaches it
    bool thenEnds;     // the worker ends after it (else it waits to be stopped)
    Outcome outcome;
    std::string logged;
    int opens;
  };
  const std::vector<Case> cases = {
      {"a value as deep as a script may nest", nestedOpen(deepest) + "\n" + ran, false,
       Outcome::Ran, "", 1},
      {"a value one deeper", nestedOpen(deepest + 1) + "\n" + ran, false, Outcome::Failed,
       unreadable, 0},
      {"a value 10,000 deep", nestedOpen(10000) + "\n" + ran, false, Outcome::Failed, unreadable,
       0},
      {"brackets inside a text",
       "{\"log\":\"\\\"" + std::string(100, '[') + "\",\"level\":1}\n" + ran, false, Outcome::Ran,
       "\"[[[[", 0},
      {"a line past the reader's limit", "{\"log\":\"" + huge + "\"}\n" + ran, false,
       Outcome::Failed, unreadable, 0},
      {"a line without end", huge + huge, false, Outcome::Failed, unreadable, 0},
      {"not an object", "[1]\n" + ran, false, Outcome::Failed, unreadable, 0},
      {"not JSON", "yes\n" + ran, false, Outcome::Failed, unreadable, 0},
      {"half a reply, then it ends", "{\"ended\":\"ra", true, Outcome::Failed, "its worker ended",
       0},
  };
  for (const auto& c : cases) {
    std::ofstream(replyFile, std::ios::binary) << c.sent;
    engine.setWorkerPath(fakeWorker(kReady + kReadRun + "cat '" + replyFile.string() + "' >&3\n" +
                                    (c.thenEnds ? "" : kUntilDiscarded)));
    opened = 0;
    lines.clear();
    EXPECT_EQ(engine.run("x"), c.outcome) << c.what;
    if (!c.logged.empty()) {
      EXPECT_TRUE(logged(lines, c.logged)) << c.what;
    }
    EXPECT_EQ(opened, c.opens) << c.what;
    engine.discardAllPatches();
  }
  engine.setWorkerPath("");
}

// An idle worker can be killed (the system short of memory): the next run gets a new one.
TEST_F(PatchScriptEngineTest, AnIdleWorkerThatEndedIsReplacedBeforeTheNextRun) {
  using Outcome = PatchScriptEngine::Outcome;
  const auto pidFile = platform::Folders::temporary() / "worker.pid";
  engine.setWorkerPath(fakeWorker("echo $$ > '" + pidFile.string() + "'\n" + kReady + kReadRun +
                                  "printf '%s\\n' '{\"ended\":\"ran\"}' >&3"));
  EXPECT_EQ(engine.run("x"), Outcome::Ran);
  ASSERT_TRUE(ended(pidIn(pidFile)));
  EXPECT_EQ(engine.run("x"), Outcome::Ran);
  EXPECT_TRUE(logged(lines, "the idle script worker had ended"));
  engine.discardAllPatches();
  engine.setWorkerPath("");
}

// Whatever the worker started goes with it at the time limit.
TEST_F(PatchScriptEngineTest, TheWorkersOwnChildrenEndWithItAtTheLimit) {
  using Outcome = PatchScriptEngine::Outcome;
  const auto childFile = platform::Folders::temporary() / "child.pid";
  engine.setWorkerPath(fakeWorker("sleep 60 &\necho $! > '" + childFile.string() + "'\n" + kReady +
                                  kReadRun + "exec sleep 60"));
  startWorkerThenLimit(std::chrono::milliseconds(100));
  EXPECT_EQ(engine.run("x"), Outcome::TimedOut);
  EXPECT_TRUE(ended(pidIn(childFile)));
  engine.setWorkerPath("");
}

// The program's own end takes the worker and whatever it started with it.
TEST(PatchScriptEngineAtExit, TheWorkerAndItsChildrenEndWithTheProgram) {
  GTEST_FLAG_SET(death_test_style, "fast");
  platform::testing::TestHome home;
  const auto workerFile = platform::Folders::temporary() / "worker.pid";
  const auto childFile = platform::Folders::temporary() / "child.pid";
  const auto worker = fakeWorker(
      "echo $$ > '" + workerFile.string() + "'\nsleep 60 &\necho $! > '" + childFile.string() +
      "'\n" + kReady + kReadRun + "printf '%s\\n' '{\"ended\":\"ran\"}' >&3\n" + kUntilDiscarded);
  EXPECT_EXIT(
      {
        auto& engine = PatchScriptEngine::shared();
        engine.setWorkerPath(worker);
        std::exit(engine.run("x") == PatchScriptEngine::Outcome::Ran ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_TRUE(ended(pidIn(workerFile)));
  EXPECT_TRUE(ended(pidIn(childFile)));
}

// A log line too long for the channel is cut by the worker, and the script goes on.
TEST_F(PatchScriptEngineTest, ALogLinePastTheChannelsLimitIsCutAndTheRunGoesOn) {
  using Outcome = PatchScriptEngine::Outcome;
  EXPECT_EQ(engine.run("syw.log('长'.repeat(7 << 20)); syw.log('after');"), Outcome::Ran);
  ASSERT_GE(lines.size(), 2u);
  const auto& cut = lines[lines.size() - 2];
  EXPECT_LE(cut.size(), platform::PatchScriptWorker::kMaximumText + 64);
  EXPECT_NE(cut.find("(cut from 22020110 bytes)"), std::string::npos) << cut.substr(0, 80);
  // Cut between characters: no part of one is left.
  EXPECT_NE(cut.find("长… (cut"), std::string::npos);
  EXPECT_EQ(lines.back(), "patch script: after");
}

// A worker slow to start (a busy machine) leaves the script its whole time limit: the start is
// waited for under a limit of its own.
TEST_F(PatchScriptEngineTest, AWorkerSlowToStartLeavesTheScriptItsWholeLimit) {
  using Outcome = PatchScriptEngine::Outcome;
  engine.setWorkerPath(fakeWorker("sleep 0.5\n" + kReady + kReadRun +
                                  "printf '%s\\n' '{\"ended\":\"ran\"}' >&3\n" + kUntilDiscarded));
  engine.setTimeLimit(std::chrono::milliseconds(100));
  engine.setStartLimit(std::chrono::seconds(30));
  EXPECT_EQ(engine.run("syw.log('ran');"), Outcome::Ran);
  EXPECT_TRUE(engine.isStarted());
}
