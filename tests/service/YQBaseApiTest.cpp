/*
 * Checks the request frame of YQBaseApi through SampleApi, a small subclass whose methods hand an
 * operation row, its values and a set of decoders to request(). A test registers answers on the
 * fake service in world, makes a call, and waits with waitFor until the callback has stored its
 * result. Then it compares that result, the request as sent and the captured log lines. The wait
 * has to come before these checks, because the result is not there yet when the call returns. The
 * cases cover building of paths, missing arguments, failures, cancelling by destruction and the
 * progress overlay.
 */
#include <gtest/gtest.h>

#include "ServiceTestSupport.h"
#include "platform/base/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/Display.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "service/YQBaseApi.h"

namespace yq_base_api_test {

using nlohmann::json;
using platform::testing::FakeAnswer;

namespace {
// A small API class written the way every API class is: rows of data and the frame.
class SampleApi : public YQBaseApi {
 public:
  using NamePage = std::pair<std::optional<std::string>, std::string>;

  // Returns before request() when the id or the callback is missing, so such a call neither sends
  // nor reports anything. A missing offset is sent as "0": id "7" without an offset asks for
  // /syw/v2/names/7?offset=0.
  void getNameWithId(const std::optional<std::string>& id, const std::optional<std::string>& offset,
                     std::function<void(std::optional<std::string>, std::string)> done) {
    if (!id || !done) return;
    request<NamePage>(
        kGetName, {*id, offset.value_or("0")}, std::nullopt,
        {.initial = {std::nullopt, "0"},
         .on200 = [](const json& answer) -> NamePage {
           // The contains test has to come first, because operator[] on a const json is undefined
           // for an absent key. The fallback equals .initial, so a 200 without a name looks to the
           // caller just like a failed call.
           if (!answer.is_object() || !answer.contains("name")) return {std::nullopt, "0"};
           return {answer["name"].get<std::string>(), platform::Text::describe(answer, "next")};
         }},
        [done](NamePage page) { done(page.first, page.second); });
  }

  void renameWithId(const std::string& id, const std::string& name,
                    std::function<void(bool, std::optional<std::string>)> done) {
    using Result = std::pair<bool, std::optional<std::string>>;
    // Unlike the other two operations this one sets .otherwise, so the caller can learn why the
    // service refused: a 400 with the code ValidationError ends as {false, "ValidationError"},
    // while .initial alone would give no code.
    request<Result>(kRename, {id}, json{{"name", name}},
                    {.initial = {false, std::nullopt},
                     .on200 = [](const json&) -> Result {
                       return {true, std::nullopt};
                     },
                     .otherwise = [](int, const json& answer) -> Result {
                       return {false, platform::Text::describe(answer, "code")};
                     }},
                    [done](Result r) { done(r.first, r.second); });
  }

  void loadWithOverlay(const std::string& id, std::function<void(bool)> done) {
    request<bool>(kLoad, {id}, std::nullopt,
                  {.initial = false, .on200 = [](const json&) { return true; }}, done);
  }

  // The first placeholder takes the version, which is why one passed value fills a template with
  // two: index 1 gives v2, and id "1" then makes /syw/v2/load/1. The last flag is set in this row
  // alone, and the overlay test depends on it.
  static constexpr YQApiOperation kLoad{
      "loadWithOverlay:done:", YQApiOperation::Verb::Get, "syw/%@/load/%@", 1, true, true};
  static constexpr YQApiOperation kGetName{"getNameWithId:offset:done:", YQApiOperation::Verb::Get,
                                           "syw/%@/names/%@?offset=%@", 1, true};
  // Index 0 gives v1, hence /account/v1/names/1. The false after it goes with a request that must
  // carry no Authorization header.
  static constexpr YQApiOperation kRename{"renameWithId:name:done:", YQApiOperation::Verb::Put,
                                          "account/%@/names/%@", 0, false};
};

// Holds what a callback delivered. The counter tells "not called yet" from "called with no name",
// which the empty name alone could not do.
struct Got {
  int calls = 0;
  std::optional<std::string> name;
  std::string cursor;
};
}  // namespace

class YQBaseApiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Log::setSink(
        [this](platform::LogLevel, const std::string& line) { log.push_back(line); });
  }
  // The lambda keeps its own share of got, so a late callback still writes into a living object
  // after the caller's pointer has gone out of scope.
  std::function<void(std::optional<std::string>, std::string)> into(
      const std::shared_ptr<Got>& got) {
    return [got](std::optional<std::string> name, std::string cursor) {
      ++got->calls;
      got->name = std::move(name);
      got->cursor = std::move(cursor);
    };
  }
  servicetest::ServiceWorld world;
  std::vector<std::string> log;
};

// Positions 0 and 2 give v1 and position 1 gives v2. The neighbours of that range, 3 and -1, give
// no version instead of a default.
TEST_F(YQBaseApiTest, ApiVersionFollowsThePrefix) {
  EXPECT_EQ(YQBaseApi::apiVersion(0), "v1");
  EXPECT_EQ(YQBaseApi::apiVersion(1), "v2");
  EXPECT_EQ(YQBaseApi::apiVersion(2), "v1");
  EXPECT_EQ(YQBaseApi::apiVersion(3), std::nullopt);
  EXPECT_EQ(YQBaseApi::apiVersion(-1), std::nullopt);
}

TEST_F(YQBaseApiTest, OperationDecodesA200) {
  world.service.on("GET", "/syw/v2/names/7", FakeAnswer::json({{"name", "小明"}, {"next", 20}}));
  auto api = std::make_shared<SampleApi>();
  auto got = std::make_shared<Got>();
  api->getNameWithId("7", std::nullopt, into(got));
  ASSERT_TRUE(servicetest::waitFor([&] { return got->calls > 0; }));
  EXPECT_EQ(got->name, "小明");
  EXPECT_EQ(got->cursor, "20");
  EXPECT_EQ(world.service.lastRequest()->target, "/syw/v2/names/7?offset=0");
}

TEST_F(YQBaseApiTest, ValuesCannotChangeThePathOrQuery) {
  world.service.on("GET", "/syw/v2/names/.*", FakeAnswer::json({{"name", "x"}, {"next", -1}}));
  auto api = std::make_shared<SampleApi>();
  auto got = std::make_shared<Got>();
  api->getNameWithId("7/../admin?x=1#y", "10&limit=1000", into(got));
  ASSERT_TRUE(servicetest::waitFor([&] { return got->calls > 0; }));
  auto sent = world.service.lastRequest();
  // The target is the raw request line and the path its decoded form. Both are checked: the slash
  // in the id must travel as %2F and the ampersand in the offset as %26, yet the service must read
  // back exactly the text that was passed in.
  EXPECT_EQ(sent->target, "/syw/v2/names/7%2F..%2Fadmin%3Fx%3D1%23y?offset=10%26limit%3D1000");
  EXPECT_EQ(sent->path, "/syw/v2/names/7/../admin?x=1#y");
}

TEST_F(YQBaseApiTest, MissingRequiredArgumentsSendNothing) {
  auto api = std::make_shared<SampleApi>();
  auto got = std::make_shared<Got>();
  api->getNameWithId(std::nullopt, "0", into(got));
  api->getNameWithId("7", "0", nullptr);
  // Lets queued work run before the counts are read; a callback posted by mistake would otherwise
  // go unnoticed.
  platform::MainQueue::shared().runUntilIdle();
  EXPECT_EQ(got->calls, 0);
  EXPECT_FALSE(api->apiRequest());
  EXPECT_EQ(world.service.requestCount(), 0u);
}

TEST_F(YQBaseApiTest, OtherStatusAndFailureGiveTheInitialValues) {
  world.service.on("GET", "/syw/v2/names/404", FakeAnswer::json({{"code", "NotFound"}}, 404));
  world.service.on("GET", "/syw/v2/names/500", FakeAnswer::empty(500));
  world.service.on("PUT", "/account/v1/names/1",
                   FakeAnswer::json({{"code", "ValidationError"}}, 400));
  auto api = std::make_shared<SampleApi>();
  for (const std::string id : {"404", "500"}) {
    auto got = std::make_shared<Got>();
    api->getNameWithId(id, "30", into(got));
    ASSERT_TRUE(servicetest::waitFor([&] { return got->calls > 0; }));
    EXPECT_EQ(got->name, std::nullopt) << id;
    EXPECT_EQ(got->cursor, "0") << id;  // not the cursor passed in
  }
  // Two failed calls, but one log line. The count is taken before the rename below, whose 400
  // could otherwise change it.
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].rfind("request error:", 0), 0u);
  EXPECT_NE(log[0].find(", at:getNameWithId:offset:done:"), std::string::npos);

  std::optional<bool> ok;
  std::optional<std::string> code;
  api->renameWithId("1", "新名字", [&](bool result, std::optional<std::string> c) {
    ok = result;
    code = c;
  });
  ASSERT_TRUE(servicetest::waitFor([&] { return ok.has_value(); }));
  EXPECT_FALSE(*ok);
  EXPECT_EQ(code, "ValidationError");
  auto sent = world.service.lastRequest();
  EXPECT_EQ(sent->method, "PUT");
  EXPECT_EQ(sent->json(), (json{{"name", "新名字"}}));
  EXPECT_FALSE(sent->header("Authorization"));
}

TEST_F(YQBaseApiTest, TwoCallsBothCompleteAndDestructionCancelsOnlyTheLatest) {
  world.service.on("GET", "/syw/v2/names/fast", FakeAnswer::json({{"name", "fast"}}).after(0.2));
  world.service.on("GET", "/syw/v2/names/slow", FakeAnswer::noAnswer());
  auto api = std::make_shared<SampleApi>();
  auto first = std::make_shared<Got>();
  auto second = std::make_shared<Got>();
  api->getNameWithId("fast", "0", into(first));
  api->getNameWithId("slow", "0", into(second));
  // Both requests must have reached the service before the object is released, so that the slow
  // call is really running when destruction cancels it and the fast one is still waiting for its
  // delayed answer.
  ASSERT_TRUE(servicetest::waitFor([&] { return world.service.requestCount() == 2; }));
  api.reset();
  ASSERT_TRUE(servicetest::waitFor([&] { return first->calls > 0 && second->calls > 0; }));
  EXPECT_EQ(first->name, "fast");  // the earlier call was not cancelled
  EXPECT_EQ(second->name, std::nullopt);
  // A cancelled call still reports, once, with the initial values; callers can rely on hearing
  // back.
  EXPECT_EQ(second->calls, 1);
}

TEST_F(YQBaseApiTest, OverlayCoversTheWindowWhileTheCallRuns) {
  platform::Application::shared().resetForTesting();
  auto window = std::make_shared<platform::Window>(platform::Display::main().bounds());
  window->setRootViewController(std::make_shared<platform::ViewController>());
  window->makeKeyAndVisible();
  world.service.on("GET", "/syw/v2/load/1", FakeAnswer::json(json::object()).after(0.1));
  world.service.on("GET", "/syw/v2/load/2", FakeAnswer::noAnswer());

  auto quiet = std::make_shared<SampleApi>();  // overlay not asked for
  std::optional<bool> quietDone;
  quiet->loadWithOverlay("1", [&](bool ok) { quietDone = ok; });
  // Checked right after the call and before any waiting, while the request still runs; later an
  // overlay could already have come and gone.
  EXPECT_FALSE(quiet->loadingHUD());
  ASSERT_TRUE(servicetest::waitFor([&] { return quietDone.has_value(); }));

  auto api = std::make_shared<SampleApi>();
  api->setShowProgressView(true);
  std::optional<bool> done;
  api->loadWithOverlay("1", [&](bool ok) {
    EXPECT_FALSE(api->loadingHUD());  // hidden before the callback
    done = ok;
  });
  auto hud = api->loadingHUD();
  ASSERT_TRUE(hud);
  EXPECT_EQ(platform::ProgressHUD::hudFor(window), hud);
  EXPECT_EQ(hud->mode(), platform::ProgressHUDMode::Indeterminate);
  ASSERT_TRUE(servicetest::waitFor([&] { return done.has_value(); }));
  EXPECT_TRUE(*done);
  // The object lets go of its overlay before the callback, but the window is checked only after
  // the main queue has moved on by 1, which leaves time for the overlay to go away.
  platform::MainQueue::shared().advance(1);
  EXPECT_FALSE(platform::ProgressHUD::hudFor(window));

  // An object destroyed while its call runs takes its overlay with it.
  std::optional<bool> cancelled;
  api->loadWithOverlay("2", [&](bool ok) { cancelled = ok; });
  ASSERT_TRUE(platform::ProgressHUD::hudFor(window));
  // The third request is the one for "2", after one each from quiet and api for "1". Waiting for
  // it makes sure the release below meets a call in flight.
  ASSERT_TRUE(servicetest::waitFor([&] { return world.service.requestCount() == 3; }));
  api.reset();
  ASSERT_TRUE(servicetest::waitFor([&] { return cancelled.has_value(); }));
  EXPECT_FALSE(*cancelled);
  platform::MainQueue::shared().advance(1);
  EXPECT_FALSE(platform::ProgressHUD::hudFor(window));
  platform::Application::shared().resetForTesting();
}

}  // namespace yq_base_api_test
