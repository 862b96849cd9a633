/*
 * Runs data tasks over real local connections and checks what the service receives and what the
 * caller hears. A server's answer, whatever its status, arrives as a response without an error,
 * while a transport failure arrives as an error with status 0. Later tests cover the life of tasks
 * and sessions: cancelling, invalidating, where callbacks run, and that nothing keeps an ended
 * task alive. Several of them use a second load, or a drained main queue, to give an unwanted
 * event time to show itself before they check that it did not come.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include "NetTestSupport.h"
#include "platform/net/HttpSession.h"
#include "platform/testing/FakeService.h"
#include "platform/testing/TestHome.h"

using nettest::errorCode;
using nettest::load;
using platform::Error;
using platform::HttpRequest;
using platform::HttpSession;
using platform::testing::FakeAnswer;
using platform::testing::FakeService;

// Gives each test a fresh home and service, so request counts and recorded ports start from
// nothing.
class HttpSessionTest : public ::testing::Test {
 protected:
  platform::testing::TestHome home;
  FakeService service;
};

TEST_F(HttpSessionTest, EveryStatusClassReachesTheCallerWithItsBody) {
  struct Case {
    int status;
    std::string body;
  };
  const std::vector<Case> cases = {
      {200, R"({"ok":true})"},
      {201, R"({"id":7})"},
      {204, ""},
      {304, ""},
      {400, R"({"code":"ValidationError"})"},
      {401, R"({"code":"InvalidToken"})"},
      {404, R"({"code":"NotFound"})"},
      {500, R"({"code":"Oops"})"},
      {503, ""},
  };
  for (const auto& c : cases) {
    // The JSON bodies in the table are written in compact form, so that parsing and dumping them
    // gives back the same text for the comparison below.
    FakeAnswer answer = c.body.empty() ? FakeAnswer::empty(c.status)
                                       : FakeAnswer::json(nlohmann::json::parse(c.body), c.status);
    service.on("GET", "/status/" + std::to_string(c.status), answer);
    auto outcome = load(HttpRequest(service.url("/status/" + std::to_string(c.status))));
    SCOPED_TRACE(c.status);
    // An HTTP failure is not a transport failure: 404 and 503 come with a status and no error, and
    // the caller has to look at the status itself.
    EXPECT_FALSE(outcome.error);
    EXPECT_EQ(outcome.response.statusCode, c.status);
    EXPECT_EQ(outcome.body, c.body);
    if (!c.body.empty()) {
      EXPECT_EQ(outcome.response.mimeType(), "application/json");
    }
  }
}

TEST_F(HttpSessionTest, MethodHeadersAndBodyArriveAsSent) {
  service.on("*", "/babies/.*", FakeAnswer::json({{"done", true}}));
  struct Case {
    std::string method;
    std::optional<std::string> body;
  };
  const std::vector<Case> cases = {
      {"GET", std::nullopt},      {"POST", R"({"name":"小明","age":3})"}, {"POST", std::nullopt},
      {"PUT", R"({"name":"x"})"}, {"DELETE", R"({"ids":[1,2]})"},         {"DELETE", std::nullopt},
      {"PUT", std::nullopt}};
  for (const auto& c : cases) {
    // The query is already percent-encoded and must reach the service byte for byte. Encoding it
    // again would turn %E5 into %25E5.
    HttpRequest request(service.url("/babies/7?offset=0&name=%E5%B0%8F"), c.method);
    request.setValue("application/json", "Content-Type");
    request.setValue("syw-ios", "X-YW-Client-Type");
    request.setValue("YWAPI dXNlcjp0b2tlbg==", "Authorization");
    request.body = c.body;
    auto outcome = load(request);
    SCOPED_TRACE(c.method + " " + c.body.value_or("(no body)"));
    EXPECT_EQ(outcome.response.statusCode, 200);
    auto sent = service.lastRequest();
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->method, c.method);
    EXPECT_EQ(sent->target, "/babies/7?offset=0&name=%E5%B0%8F");
    EXPECT_EQ(sent->header("Content-Type"), "application/json");
    EXPECT_EQ(sent->header("X-YW-Client-Type"), "syw-ios");
    EXPECT_EQ(sent->header("Authorization"), "YWAPI dXNlcjp0b2tlbg==");
    // libcurl can add "Expect: 100-continue" to requests with a body, which makes it wait for a
    // go-ahead before sending; the service must not see that header.
    EXPECT_FALSE(sent->header("Expect"));
    EXPECT_EQ(sent->body, c.body.value_or(""));
    // DELETE without a body is left out, as the test makes no demand on its Content-Length.
    if (!c.body && (c.method == "POST" || c.method == "PUT")) {
      EXPECT_EQ(sent->header("Content-Length"), "0");  // an empty body is still announced
    }
  }
}

// The body is not set at all here, as opposed to set to an empty string. The zero length tells the
// service that nothing follows, so it need not wait for a body or reject the request for lacking a
// length.
TEST_F(HttpSessionTest, AnEmptyPutSaysItsBodyIsEmpty) {
  service.on("PUT", "/missions/.*", FakeAnswer::json({{"done", true}}));
  auto outcome = load(HttpRequest(service.url("/missions/6"), "PUT"));
  EXPECT_EQ(outcome.response.statusCode, 200);
  auto sent = service.lastRequest();
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->method, "PUT");
  EXPECT_EQ(sent->header("Content-Length"), "0");
  EXPECT_TRUE(sent->body.empty());
}

TEST_F(HttpSessionTest, AnswerHeadersAndJsonArriveAsSent) {
  nlohmann::json body = {{"items", {{{"id", 1}, {"title", "小猪佩奇"}}}}, {"next", "-1"}};
  service.on(
      "GET", "/list",
      FakeAnswer::json(body).withHeader("X-Request-Id", "abc").withHeader("Set-Cookie", "a=1"));
  auto outcome = load(HttpRequest(service.url("/list")));
  EXPECT_EQ(nlohmann::json::parse(outcome.body), body);
  // Asked for in lower case although it was sent as X-Request-Id: header names are matched without
  // regard to case.
  EXPECT_EQ(outcome.response.headers.get("x-request-id"), "abc");
  EXPECT_EQ(outcome.response.headers.get("Set-Cookie"), "a=1");
  // The length counts bytes, not characters. The four Chinese characters of the title take 12
  // bytes in UTF-8.
  EXPECT_EQ(outcome.response.expectedContentLength, static_cast<std::int64_t>(body.dump().size()));
  EXPECT_EQ(outcome.response.url, service.url("/list"));
}

// The Location is relative and has to be resolved against the first address. The caller sees the
// final status, body and URL, with no trace of the 302.
TEST_F(HttpSessionTest, RedirectIsFollowedToTheFinalAnswer) {
  service.on("GET", "/old", FakeAnswer::text("moved", 302).withHeader("Location", "/new"));
  service.on("GET", "/new", FakeAnswer::json({{"here", 1}}));
  auto outcome = load(HttpRequest(service.url("/old")));
  EXPECT_EQ(outcome.response.statusCode, 200);
  EXPECT_EQ(outcome.body, R"({"here":1})");
  EXPECT_EQ(outcome.response.url, service.url("/new"));
}

// Two answers serve three loads: once the script has run out, its last answer is repeated. Other
// tests that script a sequence build on this.
TEST_F(HttpSessionTest, ScriptedSequenceAnswersInTurn) {
  service.on("GET", "/flaky", std::vector{FakeAnswer::empty(500), FakeAnswer::json({{"ok", 1}})});
  EXPECT_EQ(load(HttpRequest(service.url("/flaky"))).response.statusCode, 500);
  EXPECT_EQ(load(HttpRequest(service.url("/flaky"))).response.statusCode, 200);
  EXPECT_EQ(load(HttpRequest(service.url("/flaky"))).response.statusCode, 200);
}

TEST_F(HttpSessionTest, RefusedPortIsNotConnectedWithoutStatus) {
  // Starting and stopping a second service yields a port on which nothing listens any more. The
  // address has to be taken before the stop.
  FakeService closed;
  std::string url = closed.url("/anything");
  closed.stop();
  auto outcome = load(HttpRequest(url));
  // A refused connection counts as not connected, which the sorting of outcomes takes as proof
  // that the request did not leave.
  EXPECT_EQ(errorCode(outcome), Error::kNotConnectedToInternet);
  EXPECT_EQ(outcome.error->domain(), Error::kNetDomain);
  EXPECT_EQ(outcome.response.statusCode, 0);
}

TEST_F(HttpSessionTest, SilentServerTimesOut) {
  service.on("GET", "/slow", FakeAnswer::noAnswer());
  HttpRequest request(service.url("/slow"));
  // Kept short so that the test ends soon; the service accepts the request but does not answer.
  request.timeoutInterval = 0.3;
  auto outcome = load(request);
  EXPECT_EQ(errorCode(outcome), Error::kTimedOut);
  EXPECT_EQ(outcome.response.statusCode, 0);
}

TEST_F(HttpSessionTest, ConnectionDroppedMidBodyIsConnectionLost) {
  service.on("GET", "/cut", FakeAnswer::droppedMidBody(std::string(100000, 'x'), 5000));
  auto outcome = load(HttpRequest(service.url("/cut")));
  EXPECT_EQ(errorCode(outcome), Error::kNetworkConnectionLost);
  // 5000 of 100000 body bytes came after a status line, yet the status reads 0, so a truncated
  // answer cannot be mistaken for a complete one.
  EXPECT_EQ(outcome.response.statusCode, 0);
}

// A body kept only in part stops the transfer at its limit: what came is the answer, and a
// server that stalls past it does not hold the task.
TEST_F(HttpSessionTest, ABodyLimitStopsTheTransferAndEndsTheAnswerThere) {
  std::string body;
  // Running numbers make the text differ from place to place, so a kept part taken from the wrong
  // position would not match. The loop ends at the first size of at least 1048576 bytes.
  for (int i = 0; body.size() < 1 << 20; ++i) body += std::to_string(i) + ",";
  FakeAnswer stalls = FakeAnswer::text(body, 200, "text/plain");
  stalls.mode = FakeAnswer::Mode::StallMidBody;
  // The service stops at 524288 bytes, well past the largest limit of 100000. A task that ignored
  // its limit would hang there and fail the wait.
  stalls.dropAfter = 512 * 1024;
  service.on("GET", "/stalls", stalls);
  service.on("GET", "/short", FakeAnswer::text("short", 200, "text/plain"));
  struct Case {
    const char* path;
    std::size_t limit;
    std::string kept;
  };
  // Both sides of the limit are covered: 1 is the smallest useful limit, 5 is exactly the length
  // of "short", and 100 is more than the answer has, so nothing is cut.
  const std::vector<Case> cases = {
      {"/stalls", 100000, body.substr(0, 100000)},
      {"/stalls", 1, body.substr(0, 1)},
      {"/short", 5, "short"},
      {"/short", 100, "short"},
  };
  for (const auto& c : cases) {
    auto outcome = std::make_shared<nettest::Outcome>();
    auto task = HttpSession::shared()->dataTask(HttpRequest(service.url(c.path)),
                                                nettest::recordInto(outcome));
    // Set before resume, so that the limit is in force when the first bytes arrive.
    task->setMaximumBodyBytes(c.limit);
    task->resume();
    ASSERT_TRUE(nettest::waitFor([&] { return outcome->done; })) << c.path << " " << c.limit;
    // Stopping at the limit is a normal end: the caller gets the status and the kept part, not a
    // cancel or a lost connection.
    EXPECT_EQ(errorCode(*outcome), 0) << c.path << " " << c.limit;
    EXPECT_EQ(outcome->response.statusCode, 200);
    EXPECT_EQ(outcome->body, c.kept) << c.path << " " << c.limit;
  }
}

TEST_F(HttpSessionTest, CancelEndsOnceWithCancelled) {
  service.on("GET", "/slow", FakeAnswer::noAnswer());
  auto outcome = std::make_shared<nettest::Outcome>();
  auto task = HttpSession::shared()->dataTask(HttpRequest(service.url("/slow")),
                                              nettest::recordInto(outcome));
  task->resume();
  // Waits until the service has the request, so that the cancel meets a running transfer. A cancel
  // before the start is a separate test.
  ASSERT_TRUE(nettest::waitFor([&] { return service.requestCount() == 1; }));
  task->cancel();
  // The second cancel must do nothing; the count of calls below would show a second completion.
  task->cancel();
  ASSERT_TRUE(nettest::waitFor([&] { return outcome->done; }));
  // A later load's completion comes after anything the cancelled task could still send.
  service.on("GET", "/next", FakeAnswer::empty(200));
  load(HttpRequest(service.url("/next")));
  EXPECT_EQ(outcome->calls, 1);
  EXPECT_EQ(errorCode(*outcome), Error::kCancelled);
  EXPECT_EQ(outcome->response.statusCode, 0);
  EXPECT_EQ(task->state(), platform::HttpTask::State::Completed);
  // Nothing holds on to the task or its transfer afterwards.
  EXPECT_TRUE(nettest::waitFor([&] { return task.use_count() == 1; }, 2));
  EXPECT_TRUE(
      nettest::waitFor([] { return platform::CurlEngine::shared().transferCount() == 0; }, 2));
}

// The service sees the client's port, and a new connection would come from a new one. Equal ports
// therefore mean that the connection was kept and used again.
TEST_F(HttpSessionTest, SequentialLoadsReuseOneConnection) {
  service.on("GET", "/ping", FakeAnswer::json({{"pong", true}}));
  for (int i = 0; i < 3; ++i) load(HttpRequest(service.url("/ping")));
  auto requests = service.requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[1].remotePort, requests[0].remotePort);
  EXPECT_EQ(requests[2].remotePort, requests[0].remotePort);
}

TEST_F(HttpSessionTest, CancelBeforeResumeSendsNothing) {
  auto outcome = std::make_shared<nettest::Outcome>();
  auto task = HttpSession::shared()->dataTask(HttpRequest(service.url("/never")),
                                              nettest::recordInto(outcome));
  task->cancel();
  ASSERT_TRUE(nettest::waitFor([&] { return outcome->done; }));
  EXPECT_EQ(errorCode(*outcome), Error::kCancelled);
  // Resuming a task that has already ended must not bring it to life.
  task->resume();
  // Gives a wrongly sent request time to arrive before the count is taken. The status of this load
  // does not matter, so the path has no answer set.
  load(HttpRequest(service.url("/flush")));
  EXPECT_EQ(service.requests("GET", "/never").size(), 0u);
}

TEST_F(HttpSessionTest, ManyLoadsRunAtOnce) {
  service.on("GET", "/item/(\\d+)", [](const platform::testing::RecordedRequest& request) {
    // The delay holds each answer back, so that requests started together overlap at the service.
    return FakeAnswer::json({{"path", request.path}}).after(0.05);
  });
  std::vector<nettest::OutcomePtr> outcomes;
  for (int i = 0; i < 40; ++i) {
    auto outcome = std::make_shared<nettest::Outcome>();
    HttpSession::shared()
        ->dataTask(HttpRequest(service.url("/item/" + std::to_string(i))),
                   nettest::recordInto(outcome))
        ->resume();
    outcomes.push_back(outcome);
  }
  ASSERT_TRUE(nettest::waitFor([&] {
    return std::all_of(outcomes.begin(), outcomes.end(), [](auto& o) { return o->done; });
  }));
  for (int i = 0; i < 40; ++i) {
    // Each body names the path it was asked for, so answers swapped between tasks running side by
    // side would be noticed.
    EXPECT_EQ(nlohmann::json::parse(outcomes[i]->body)["path"], "/item/" + std::to_string(i));
  }
  // Asks just for some overlap, since the highest number reached depends on timing and on how many
  // connections are allowed.
  EXPECT_GT(service.maxConcurrentRequests(), 1);
}

TEST_F(HttpSessionTest, InvalidatedSessionCancelsItsTasksAndMakesNoMore) {
  service.on("GET", "/slow", FakeAnswer::noAnswer());
  auto delegate = std::make_shared<nettest::RecordingDelegate>();
  auto session = HttpSession::make(platform::SessionConfiguration(), delegate);
  // Made without a completion, so its end is reported to the delegate.
  auto task = session->dataTask(HttpRequest(service.url("/slow")));
  task->resume();
  ASSERT_TRUE(nettest::waitFor([&] { return service.requestCount() == 1; }));
  session->invalidateAndCancel();
  // The session refuses at once, before the running task has finished ending. Callers have to be
  // ready for a null task.
  EXPECT_FALSE(session->dataTask(HttpRequest(service.url("/slow"))));
  ASSERT_TRUE(nettest::waitFor([&] { return delegate->count("complete") == 1; }));
  EXPECT_EQ(delegate->eventsOf("complete")[0].error->code(), Error::kCancelled);
  // The delegate is let go once the last task has ended.
  EXPECT_TRUE(nettest::waitFor([&] { return delegate.use_count() == 1; }, 2));
  // The cancelled task must also leave the session's own list, not just report its end.
  EXPECT_TRUE(session->allTasks().empty());
}

TEST_F(HttpSessionTest, InPlaceCallbacksRunWhereTheTaskEnds) {
  service.on("GET", "/here", FakeAnswer::json({{"ok", true}}));
  auto configuration = platform::SessionConfiguration::defaultConfiguration();
  configuration.callbackQueue = platform::SessionConfiguration::CallbackQueue::InPlace;
  auto session = HttpSession::make(configuration);
  // The flags start with the opposite of what is expected, so a callback that did not set them
  // cannot pass. They are atomic because another thread writes them. The body is a plain string,
  // which works because it is written before done is set and read after done has been seen.
  struct Seen {
    std::atomic<bool> done{false};
    std::atomic<bool> onMain{true};
    std::atomic<bool> onSharedQueue{true};
    std::string body;
  };
  auto seen = std::make_shared<Seen>();
  session
      ->dataTask(HttpRequest(service.url("/here")),
                 [seen](const platform::HttpResponse&, const std::string& body,
                        const std::optional<Error>&) {
                   seen->onMain = platform::MainQueue::shared().isMainThread();
                   seen->onSharedQueue = platform::CurlEngine::shared().callbackQueue().isCurrent();
                   seen->body = body;
                   seen->done = true;
                 })
      ->resume();
  ASSERT_TRUE(platform::MainQueue::shared().runUntil([&] { return seen->done.load(); }));
  EXPECT_FALSE(seen->onMain);
  // In place means neither of the two queues: the callback runs directly in the thread where the
  // transfer ended.
  EXPECT_FALSE(seen->onSharedQueue);
  EXPECT_EQ(seen->body, R"({"ok":true})");

  // A task cancelled before it started ends in the thread that cancels it.
  seen->done = false;
  auto task = session->dataTask(
      HttpRequest(service.url("/here")),
      [seen](const platform::HttpResponse&, const std::string&, const std::optional<Error>& error) {
        seen->onMain = platform::MainQueue::shared().isMainThread();
        // Becomes true just for a cancel error, so one check covers both that the completion ran
        // and why.
        seen->done = error && error->code() == Error::kCancelled;
      });
  task->cancel();
  // No waiting here: the completion must have run before cancel returned. The onMain flag was
  // false after the first half, so a true value now comes from this second call.
  EXPECT_TRUE(seen->done);
  EXPECT_TRUE(seen->onMain);
  session->finishTasksAndInvalidate();
}

// A completion that holds its own task (a caller keeping the handle it was given) lets the task
// go even when its end is never delivered: a session abandoned at the program's end.
TEST_F(HttpSessionTest, ATaskWhoseEndIsNeverDeliveredIsStillLetGo) {
  service.on("GET", "/slow", FakeAnswer::noAnswer());
  auto session = HttpSession::make(platform::SessionConfiguration());
  // The completion is made before the task exists, so it captures a shared slot that is filled
  // afterwards. This forms a ring: the task holds the completion, the completion holds the slot,
  // and the slot holds the task.
  auto handle = std::make_shared<platform::HttpTaskPtr>();
  auto delivered = std::make_shared<std::atomic<bool>>(false);
  *handle =
      session->dataTask(HttpRequest(service.url("/slow")),
                        [handle, delivered](const platform::HttpResponse&, const std::string&,
                                            const std::optional<Error>&) { *delivered = true; });
  // Watches the task without keeping it alive, which a second shared pointer would do.
  std::weak_ptr<platform::HttpTask> task = *handle;
  (*handle)->resume();
  ASSERT_TRUE(nettest::waitFor([&] { return service.requestCount() == 1; }));
  // Drops the test's own hold on the slot. From here on the task can go only if the ring is
  // broken.
  handle.reset();
  session->abandonForRestart();
  // Lets anything already queued run, so that an unwanted delivery would show before the check.
  platform::MainQueue::shared().runUntilIdle();
  EXPECT_FALSE(*delivered);
  EXPECT_TRUE(nettest::waitFor([&] { return task.expired(); }, 2));
}

// A service that acted on a POST and then fell over before the status line, on a connection
// kept alive from an earlier call: the POST reaches it once, and the caller hears the lost
// connection (never a second delivery by the transport).
TEST_F(HttpSessionTest, APostIsNeverSentAgainByTheTransportOnADeadKeptConnection) {
  service.on("GET", "/warm", FakeAnswer::json({{"ok", true}}));
  // The second answer is bait. If the transport repeated the POST, it would get this 200 and the
  // caller would not learn that the first attempt had been lost.
  service.on("POST", "/records",
             std::vector<FakeAnswer>{FakeAnswer::closedBeforeStatus(),
                                     FakeAnswer::json({{"id", "second"}})});
  // Two loads in a row prove that the service keeps connections open, so that an idle one is there
  // when the POST is sent.
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(load(HttpRequest(service.url("/warm"))).response.statusCode, 200);
  }
  const auto gets = service.requests("GET", "/warm");
  ASSERT_EQ(gets.size(), 2u);
  ASSERT_EQ(gets[0].remotePort, gets[1].remotePort) << "the connection is kept between calls";

  HttpRequest post(service.url("/records"), "POST");
  post.body = R"({"content":"晚安"})";
  const auto outcome = load(post);
  // The service may have acted before the connection closed. The caller therefore has to hear of
  // the loss and decide for itself whether to send again.
  EXPECT_EQ(errorCode(outcome), Error::kNetworkConnectionLost);
  EXPECT_EQ(service.requests("POST", "/records").size(), 1u) << "delivered once";

  // The idempotent methods still use the kept connections.
  ASSERT_EQ(load(HttpRequest(service.url("/warm"))).response.statusCode, 200);
  ASSERT_EQ(load(HttpRequest(service.url("/warm"))).response.statusCode, 200);
  const auto later = service.requests("GET", "/warm");
  // Entries 2 and 3 are the two loads after the POST. They are compared with each other and not
  // with the earlier pair, because the connection used before may have been closed in between.
  EXPECT_EQ(later[2].remotePort, later[3].remotePort);
}
