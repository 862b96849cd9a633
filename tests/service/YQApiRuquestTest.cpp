/*
 * Drives single calls through their runner against a local fake service and checks which callback
 * fires, how often and with what. A shared Outcome collects the callbacks of one call, and the
 * fixture gathers the invalid-token notifications beside it. Most tests go over a real connection;
 * the one on failure messages hands made-up errors straight to the response handler. Time and
 * callbacks move only as the main queue is run, so a test must wait or drain it before it checks.
 */
#include <gtest/gtest.h>

#include <set>

#include "ServiceTestSupport.h"
#include "platform/base/NotificationCenter.h"
#include "platform/net/NetworkActivity.h"
#include "platform/ui/Application.h"
#include "platform/ui/Display.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "service/YQApiRuquest.h"
#include "service/YQRequest.h"

namespace yq_api_ruquest_test {

using nlohmann::json;
using platform::Error;
using platform::testing::FakeAnswer;

namespace {
// What one call reported. Successes and failures are counted apart, so a call answered twice, or
// in both ways, shows up. A status of -1 means that no success has set it.
struct Outcome {
  int successes = 0;
  int failures = 0;
  int status = -1;
  json object;
  std::optional<Error> error;
  int calls() const { return successes + failures; }
};
}  // namespace

class YQApiRuquestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Collects the userInfo of each notification, so a test can check both how many were posted
    // and what they carried.
    platform::NotificationCenter::defaultCenter().addObserver(
        YQApiRuquest::kInvalidTokenNotification,
        [this](const platform::Notification& n) { invalidTokens.push_back(n.userInfo); });
  }

  // Builds a call without starting it. The callbacks share ownership of the outcome, so they can
  // still write to it after the test has let go of its own pointer.
  std::shared_ptr<YQApiRuquest> runner(const std::string& path,
                                       const std::shared_ptr<Outcome>& outcome) {
    auto made = YQApiRuquest::initWithRequest(YQRequest().get(path, true));
    made->setSuccess([outcome](int status, const json& object) {
      ++outcome->successes;
      outcome->status = status;
      outcome->object = object;
    });
    made->setFailure([outcome](const Error& error) {
      ++outcome->failures;
      outcome->error = error;
    });
    return made;
  }

  std::shared_ptr<Outcome> load(const std::string& path) {
    auto outcome = std::make_shared<Outcome>();
    runner(path, outcome)->start();  // the running call keeps its runner
    EXPECT_TRUE(servicetest::waitFor([&] { return outcome->calls() > 0; }));
    // Runs what is still queued after the first callback; a second callback or a late notification
    // would otherwise come after the counts were checked.
    platform::MainQueue::shared().runUntilIdle();
    return outcome;
  }

  servicetest::ServiceWorld world;
  std::vector<json> invalidTokens;
};

TEST_F(YQApiRuquestTest, AnswersReachSuccessWithTheStatusRules) {
  struct Case {
    FakeAnswer answer;
    int status;
    json object;
  };
  const json notFound = {{"code", "NotFound"}, {"message", "没有找到"}};
  // Any 2xx here is handed on as 200, so 201 and 204 lose their own number. 304 and the 4xx
  // answers also count as successes and keep theirs. A body of a type not accepted (text/html), or
  // one that does not parse, becomes null without turning the call into a failure.
  const std::vector<Case> cases = {
      {FakeAnswer::json({{"id", 1}}), 200, {{"id", 1}}},
      {FakeAnswer::json({{"id", 2}}, 201), 200, {{"id", 2}}},
      {FakeAnswer::empty(204), 200, nullptr},
      {FakeAnswer::json(json::array({1, 2})), 200, json::array({1, 2})},
      {FakeAnswer::text("{\"a\":1}", 200, "text/javascript"), 200, {{"a", 1}}},
      {FakeAnswer::text("{\"a\":1}", 200, "text/json; charset=utf-8"), 200, {{"a", 1}}},
      {FakeAnswer::text("{\"a\":1}", 200, "text/html"), 200, nullptr},
      {FakeAnswer::text("not json", 200, "application/json"), 200, nullptr},
      {FakeAnswer::json(notFound, 404), 404, notFound},
      {FakeAnswer::json({{"code", "Expired"}}, 401), 401, {{"code", "Expired"}}},
      {FakeAnswer::json({{"code", "InvalidToken"}}, 403), 403, {{"code", "InvalidToken"}}},
      {FakeAnswer::empty(409), 409, nullptr},
      {FakeAnswer::empty(304), 304, nullptr},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // A path of its own for each case keeps one case's answer from serving another.
    const std::string path = "case/" + std::to_string(i);
    world.service.on("GET", "/" + path, cases[i].answer);
    auto outcome = load(path);
    SCOPED_TRACE(path);
    EXPECT_EQ(outcome->successes, 1);
    EXPECT_EQ(outcome->failures, 0);
    EXPECT_EQ(outcome->status, cases[i].status);
    EXPECT_EQ(outcome->object, cases[i].object);
  }
  // Neither half of the invalid-token rule is enough: a 401 with "Expired" and a 403 with
  // "InvalidToken" were both plain successes above.
  EXPECT_TRUE(invalidTokens.empty());
}

// Status 401 and code "InvalidToken" together turn the answer into a failure. The whole body
// travels as userInfo, in the error and in the notification alike.
TEST_F(YQApiRuquestTest, InvalidTokenPostsOneNotificationThenFails) {
  const json answer = {{"code", "InvalidToken"}, {"message", "令牌无效"}};
  world.service.on("GET", "/me", FakeAnswer::json(answer, 401));
  auto outcome = load("me");
  EXPECT_EQ(outcome->successes, 0);
  ASSERT_EQ(outcome->failures, 1);
  EXPECT_EQ(outcome->error->code(), Error::kUserAuthenticationRequired);
  EXPECT_EQ(outcome->error->userInfo(), answer);
  ASSERT_EQ(invalidTokens.size(), 1u);
  EXPECT_EQ(invalidTokens[0], answer);
}

TEST_F(YQApiRuquestTest, ServerErrorsAndNoAnswerFail) {
  // A 500 fails even though its body is readable JSON; unlike a 4xx, it never reaches the success
  // callback.
  world.service.on("GET", "/broken", FakeAnswer::json({{"code", "Oops"}}, 500));
  world.service.on("GET", "/down", FakeAnswer::empty(503));
  for (const std::string path : {"broken", "down"}) {
    auto outcome = load(path);
    EXPECT_EQ(outcome->successes, 0) << path;
    EXPECT_EQ(outcome->failures, 1) << path;
  }
  // With the service stopped there is no status to judge by, so this failure has to come from the
  // connection itself.
  world.service.stop();
  auto outcome = load("anything");
  EXPECT_EQ(outcome->failures, 1);
  ASSERT_TRUE(outcome->error);
  EXPECT_TRUE(invalidTokens.empty());
}

// Starting without a success callback makes the task but leaves it suspended. The failure callback
// stays silent too, so a caller in this state hears nothing at all.
TEST_F(YQApiRuquestTest, WithoutASuccessCallbackNothingIsSent) {
  auto made = YQApiRuquest::initWithRequest(YQRequest().get("x", false));
  int failures = 0;
  made->setFailure([&](const Error&) { ++failures; });
  made->start();
  ASSERT_TRUE(made->dataTask());
  EXPECT_EQ(made->dataTask()->state(), platform::HttpTask::State::Suspended);
  platform::MainQueue::shared().runUntilIdle();
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(world.service.requestCount(), 0u);
}

TEST_F(YQApiRuquestTest, CancellingStillReportsTheFailure) {
  world.service.on("GET", "/slow", FakeAnswer::noAnswer());
  auto outcome = std::make_shared<Outcome>();
  auto made = runner("slow", outcome);
  made->start();
  // Waits until the request has arrived, so that the cancel meets a call under way and not one
  // still to be sent.
  ASSERT_TRUE(servicetest::waitFor([&] { return world.service.requestCount() == 1; }));
  made->cancle();
  // Drops the test's own hold before the failure comes, so the report must not depend on the
  // caller keeping the runner.
  made.reset();
  ASSERT_TRUE(servicetest::waitFor([&] { return outcome->calls() > 0; }));
  EXPECT_EQ(outcome->failures, 1);
  EXPECT_EQ(outcome->error->code(), Error::kCancelled);
}

TEST_F(YQApiRuquestTest, HeadersReachTheService) {
  world.service.on("GET", "/h", FakeAnswer::json(json::object()));
  load("h");
  auto sent = world.service.lastRequest();
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->header("Content-Type"), "application/json");
  EXPECT_EQ(sent->header("X-YW-Client-Type"), "syw-ios");
  // Only the presence of this header is checked here, not its value.
  EXPECT_TRUE(sent->header("Authorization"));
}

namespace {
// The texts of the message overlays on a window.
std::vector<std::string> messagesOn(const platform::WindowPtr& window) {
  std::vector<std::string> texts;
  for (const auto& view : window->subviews()) {
    if (auto hud = std::dynamic_pointer_cast<platform::ProgressHUD>(view)) {
      texts.push_back(hud->label()->text());
    }
  }
  return texts;
}
}  // namespace

TEST_F(YQApiRuquestTest, NetworkFailuresShowTheirMessage) {
  platform::Application::shared().resetForTesting();
  auto window = std::make_shared<platform::Window>(platform::Display::main().bounds());
  window->setRootViewController(std::make_shared<platform::ViewController>());
  // The messages are looked for among this window's subviews, so it has to be the key window
  // before the first failure.
  window->makeKeyAndVisible();
  struct Case {
    long code;
    std::vector<std::string> messages;
  };
  const std::vector<Case> cases = {
      {Error::kTimedOut, {"请求超时"}},
      {Error::kNotConnectedToInternet, {"网络连接中断"}},
      {Error::kNetworkConnectionLost, {"网络连接中断"}},
      {Error::kCancelled, {}},
      {Error::kSecureConnectionFailed, {}},
  };
  for (const auto& c : cases) {
    auto outcome = std::make_shared<Outcome>();
    auto made = runner("x", outcome);
    // Turned on by hand, since no request is really started; otherwise the check below that the
    // handler turns it off would prove nothing.
    platform::NetworkActivity::setIndicatorVisible(true);
    made->handlerResponse(platform::HttpResponse(), nullptr, Error::net(c.code));
    platform::MainQueue::shared().runUntilIdle();
    EXPECT_EQ(messagesOn(window), c.messages) << c.code;
    EXPECT_EQ(outcome->failures, 1);
    EXPECT_EQ(outcome->error->code(), c.code);
    EXPECT_FALSE(platform::NetworkActivity::isIndicatorVisible());
    // Without this step, the overlay of one case would still be on the window and be counted in
    // the next.
    platform::MainQueue::shared().advance(2);  // the message hides itself
    EXPECT_TRUE(messagesOn(window).empty());
  }
  // A server error fails without a message.
  auto outcome = std::make_shared<Outcome>();
  platform::HttpResponse serverError;
  serverError.statusCode = 500;
  // Here there is no error object, only status 500, so the failure is decided from the status.
  runner("x", outcome)->handlerResponse(serverError, nullptr, std::nullopt);
  platform::MainQueue::shared().runUntilIdle();
  EXPECT_EQ(outcome->failures, 1);
  EXPECT_TRUE(messagesOn(window).empty());
  platform::Application::shared().resetForTesting();
}

TEST_F(YQApiRuquestTest, AnAnswerNestedTooDeepIsMalformed) {
  auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  // 10000 nested arrays are refused like text that is no JSON: one success with a null object. 500
  // still parse, so the depth limit lies between the two.
  world.service.on("GET", "/deep", FakeAnswer::text(nested(10000), 200, "application/json"));
  auto outcome = load("deep");
  EXPECT_EQ(outcome->successes, 1);
  EXPECT_EQ(outcome->object, nullptr);

  world.service.on("GET", "/deep", FakeAnswer::text(nested(500), 200, "application/json"));
  outcome = load("deep");
  EXPECT_EQ(outcome->successes, 1);
  EXPECT_TRUE(outcome->object.is_array());
}

TEST_F(YQApiRuquestTest, CallsAtOnceShareTheConnectionsOfOneSession) {
  // The delay keeps answers open long enough for the ten calls to overlap; with instant answers
  // the limit might never be put to the test.
  world.service.on("GET", "/slow/.*", FakeAnswer::json(json::object()).after(0.2));
  std::vector<std::shared_ptr<Outcome>> outcomes;
  for (int i = 0; i < 10; ++i) {
    outcomes.push_back(std::make_shared<Outcome>());
    // Each runner is a temporary, gone from this scope once started; the running call keeps it
    // alive until it reports.
    runner("slow/" + std::to_string(i), outcomes.back())->start();
  }
  ASSERT_TRUE(servicetest::waitFor([&] {
    for (const auto& outcome : outcomes) {
      if (outcome->calls() == 0) return false;
    }
    return true;
  }));
  for (const auto& outcome : outcomes) EXPECT_EQ(outcome->successes, 1);
  // At most six at a time to one host, over connections that are used again.
  EXPECT_LE(world.service.maxConcurrentRequests(), 6);
  // A remote port stands for one connection. Ten requests over at most six ports means that the
  // later ones reused a connection instead of opening their own.
  std::set<int> ports;
  for (const auto& request : world.service.requests()) ports.insert(request.remotePort);
  EXPECT_LE(ports.size(), 6u);
}

}  // namespace yq_api_ruquest_test
