/*
 * Runs the version query and the patch query against a fake service and checks what their
 * callbacks receive. The fixture sets up configuration, a saved token and a log sink. A test
 * scripts the answers for a path, makes its call through askVersion or askPatch, then waits until
 * the shared outcome says the callback ran. A version call ends in a model or null, while a patch
 * call hands over the JSON as it was sent, error bodies included, and JSON null if no answer came.
 * The collected log lines show how a failed request was reported.
 */
#include <gtest/gtest.h>

#include "ServiceTestSupport.h"
#include "foundation/YQGlobalConfig.h"
#include "platform/base/Log.h"
#include "service/YQAccessToken.h"
#include "service/YQHotFixApi.h"
#include "service/YQVersionApi.h"

namespace yq_version_and_patch_api_test {

using nlohmann::json;
using platform::testing::FakeAnswer;

namespace {
class YQVersionAndPatchApiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    YQGlobalConfig::setProductionMode(false);
    YQGlobalConfig::saveUserId("1001");
    YQAccessToken::manager().save("token-abc");  // signed in: still no token is sent
    // This number becomes part of the patch address that the tests script below,
    // /syw/v2/ios/1234567/update, so the two must change together.
    platform::Config::shared().set("appStoreId", "1234567");
    platform::Log::setSink(
        [this](platform::LogLevel, const std::string& line) { log.push_back(line); });
  }
  servicetest::ServiceWorld world;
  std::vector<std::string> log;
};

struct VersionOutcome {
  // Tells a callback that delivered null apart from one that has not run yet; both leave the
  // pointer empty.
  bool called = false;
  std::shared_ptr<YQVersionModel> version;
};

// The callback holds its own reference to the outcome, so it can still write to it after this
// function has returned.
std::shared_ptr<VersionOutcome> askVersion(YQVersionApi& api) {
  auto outcome = std::make_shared<VersionOutcome>();
  api.getLatestVersion([outcome](std::shared_ptr<YQVersionModel> version) {
    outcome->called = true;
    outcome->version = std::move(version);
  });
  return outcome;
}

struct PatchOutcome {
  bool called = false;
  // Starts as JSON null, so a null answer means something only once called is true.
  json answer;
};

std::shared_ptr<PatchOutcome> askPatch(YQHotFixApi& api) {
  auto outcome = std::make_shared<PatchOutcome>();
  api.checkPatchUpdate([outcome](json answer) {
    outcome->called = true;
    outcome->answer = std::move(answer);
  });
  return outcome;
}
}  // namespace

TEST_F(YQVersionAndPatchApiTest, LatestVersionAsTexts) {
  // The service sends 2.1 and 0 as numbers; the model must hold them as the texts "2.1" and "0".
  world.service.on("GET", "/syw/v2/app/versions",
                   FakeAnswer::json(json::parse(R"({"version": 2.1, "is_force": 0,
                                                    "version_desc": "修复问题"})")));
  YQVersionApi api;
  auto outcome = askVersion(api);
  ASSERT_TRUE(servicetest::waitFor([&] { return outcome->called; }));
  ASSERT_TRUE(outcome->version);
  EXPECT_EQ(outcome->version->version, "2.1");
  EXPECT_EQ(outcome->version->is_force, "0");
  EXPECT_EQ(outcome->version->version_desc, "修复问题");
  auto request = world.service.lastRequest();
  EXPECT_EQ(request->method, "GET");
  EXPECT_FALSE(request->header("Authorization"));
  EXPECT_EQ(request->header("X-YW-Client-Type"), "syw-ios");
}

TEST_F(YQVersionAndPatchApiTest, NoVersionWithoutADictionaryOrAnAnswer) {
  // One answer for each pass of the loop: valid JSON that is an array, a dictionary that comes
  // with a 404, and a 503 that is not JSON.
  world.service.on("GET", "/syw/v2/app/versions",
                   std::vector<FakeAnswer>{FakeAnswer::json(json::array({"2.1"})),
                                           FakeAnswer::json({{"code", "NotFound"}}, 404),
                                           FakeAnswer::text("down", 503)});
  YQVersionApi api;
  for (int i = 0; i < 3; ++i) {
    auto outcome = askVersion(api);
    ASSERT_TRUE(servicetest::waitFor([&] { return outcome->called; }));
    EXPECT_FALSE(outcome->version) << i;
  }
  ASSERT_FALSE(log.empty());
  // With start position 0, rfind can match only at the very beginning, so a result of 0 means the
  // line starts with this prefix.
  EXPECT_EQ(log.back().rfind("request error:", 0), 0u) << log.back();
  EXPECT_EQ(log.back().find(", at:"), std::string::npos) << log.back();

  api.getLatestVersion(nullptr);  // no callback: nothing is sent
  // Gives a wrongly queued request the chance to go out before counting; the 3 are those of the
  // loop.
  platform::MainQueue::shared().runUntilIdle();
  EXPECT_EQ(world.service.requestCount(), 3u);
}

TEST_F(YQVersionAndPatchApiTest, PatchQueryHandsOverTheRawAnswer) {
  const json update = {{"version", "3"},
                       {"url", "https://cdn.example/patch.js"},
                       {"pre_version", "1.2.0"},
                       {"rsa", "c2lnbmF0dXJl"}};
  world.service.on("GET", "/syw/v2/ios/1234567/update", FakeAnswer::json(update));
  YQHotFixApi api;
  auto outcome = askPatch(api);
  ASSERT_TRUE(servicetest::waitFor([&] { return outcome->called; }));
  EXPECT_EQ(outcome->answer, update);
  EXPECT_FALSE(world.service.lastRequest()->header("Authorization"));
}

TEST_F(YQVersionAndPatchApiTest, PatchQueryAnswersErrorsRawAndNothingOnlyWithoutAnAnswer) {
  world.service.on("GET", "/syw/v2/ios/1234567/update",
                   FakeAnswer::json({{"code", "NotFound"}, {"message", "no patch"}}, 404));
  YQHotFixApi api;
  auto notFound = askPatch(api);
  ASSERT_TRUE(servicetest::waitFor([&] { return notFound->called; }));
  EXPECT_EQ(notFound->answer["code"], "NotFound");

  // From here no answer arrives at all, unlike the 404 above, whose body reached the callback.
  world.service.stop();
  auto unanswered = askPatch(api);
  ASSERT_TRUE(servicetest::waitFor([&] { return unanswered->called; }));
  EXPECT_TRUE(unanswered->answer.is_null());
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back().rfind("request error:", 0), 0u) << log.back();
}

TEST_F(YQVersionAndPatchApiTest, DestroyingTheApiCancelsItsCall) {
  world.service.on("GET", ".*", FakeAnswer::noAnswer());
  auto api = std::make_unique<YQHotFixApi>();
  auto outcome = askPatch(*api);
  // The request must have reached the service before the api is destroyed, or the test would not
  // cover a call under way.
  ASSERT_TRUE(servicetest::waitFor([&] { return world.service.requestCount() == 1; }));
  api.reset();
  // Destruction does not swallow the callback: it still runs, with null.
  ASSERT_TRUE(servicetest::waitFor([&] { return outcome->called; }));
  EXPECT_TRUE(outcome->answer.is_null());
}

}  // namespace yq_version_and_patch_api_test
