/*
 * Checks the order and content of what a session tells its delegate while a body streams in. Each
 * test sets up an answer on the fake service, resumes a data task and waits until the recording
 * delegate has seen the completion. The recorded events are then examined by kind, task and
 * thread. The session is configured to call back on the main queue, so waiting and recording share
 * the test's thread.
 */
#include <gtest/gtest.h>

#include "NetTestSupport.h"
#include "platform/testing/FakeService.h"
#include "platform/testing/TestHome.h"

using platform::Error;
using platform::HttpRequest;
using platform::HttpSession;
using platform::SessionConfiguration;
using platform::testing::FakeAnswer;
using platform::testing::FakeService;

// Streaming loads as the media cache makes them: a delegate told on the main queue.
class StreamingTest : public ::testing::Test {
 protected:
  StreamingTest() {
    SessionConfiguration configuration;
    configuration.callbackQueue = SessionConfiguration::CallbackQueue::Main;
    // The delegate exists by now, because its member initializer runs before this body.
    session = HttpSession::make(configuration, delegate);
  }
  // Cancels whatever a test left running before the delegate and the service are released.
  ~StreamingTest() override { session->invalidateAndCancel(); }

  platform::testing::TestHome home;
  FakeService service;
  std::shared_ptr<nettest::RecordingDelegate> delegate =
      std::make_shared<nettest::RecordingDelegate>();
  platform::HttpSessionPtr session;
};

TEST_F(StreamingTest, RangeAnswerComesAsResponseThenChunksThenCompletion) {
  const std::string media = nettest::binaryContent(600000);
  service.serveFile("/v/abc.f30.mp4", media, FakeService::FileOptions().withType("video/mp4"));
  HttpRequest request(service.url("/v/abc.f30.mp4"));
  // An open-ended range: of 600000 bytes it asks for 1000 to 599999, so 599000 bytes are expected
  // while the total stays 600000.
  request.setValue("bytes=1000-", "Range");
  // Keeps a cached copy from answering in place of the service.
  request.cachePolicy = platform::CachePolicy::ReloadIgnoringLocalCacheData;
  auto task = session->dataTask(request);
  task->resume();
  ASSERT_TRUE(nettest::waitFor([&] { return delegate->count("complete") == 1; }));

  auto events = delegate->events();
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events.front().kind, "response");
  EXPECT_EQ(events.back().kind, "complete");
  EXPECT_FALSE(events.back().error);
  const auto& response = events.front().response;
  EXPECT_EQ(response.statusCode, 206);
  EXPECT_EQ(response.headers.get("Content-Range"), "bytes 1000-599999/600000");
  EXPECT_EQ(response.contentRangeTotal(), 600000);
  EXPECT_EQ(response.expectedContentLength, 599000);
  // Compared inside EXPECT_TRUE, so a mismatch does not print hundreds of thousands of bytes.
  EXPECT_TRUE(delegate->dataOf(task->taskIdentifier()) == media.substr(1000));
  // More than one chunk proves that the body was handed over as it came, not collected first.
  EXPECT_GT(delegate->count("data"), 1u);
  for (const auto& event : events) EXPECT_EQ(event.thread, std::this_thread::get_id());
}

TEST_F(StreamingTest, ChunkedAnswerHasNoExpectedLength) {
  service.on("GET", "/live", FakeAnswer::chunked({"one,", "two,", "three"}));
  auto task = session->dataTask(HttpRequest(service.url("/live")));
  task->resume();
  ASSERT_TRUE(nettest::waitFor([&] { return delegate->count("complete") == 1; }));
  // A chunked answer does not announce its length, so -1 stands for unknown; the end is known only
  // from the completion.
  EXPECT_EQ(delegate->eventsOf("response").at(0).response.expectedContentLength, -1);
  EXPECT_EQ(delegate->dataOf(task->taskIdentifier()), "one,two,three");
}

TEST_F(StreamingTest, CancelStopsTheChunksAndEndsOnceWithCancelled) {
  FakeAnswer answer = FakeAnswer::chunked({"first", "second", "third"});
  // The pause between chunks leaves time to cancel after the first and before the second.
  answer.chunkDelay = 0.2;
  service.on("GET", "/slow", answer);
  auto task = session->dataTask(HttpRequest(service.url("/slow")));
  task->resume();
  ASSERT_TRUE(nettest::waitFor([&] { return delegate->count("data") >= 1; }));
  task->cancel();
  ASSERT_TRUE(nettest::waitFor([&] { return delegate->count("complete") == 1; }));
  // Anything still on its way would come before a later load's end.
  auto other = session->dataTask(HttpRequest(service.url("/missing")));
  // This load serves as a barrier: once its completion is the second one recorded, a late chunk or
  // a second completion of the cancelled task would already have shown up.
  other->resume();
  ASSERT_TRUE(nettest::waitFor([&] { return delegate->count("complete") == 2; }));

  EXPECT_EQ(delegate->dataOf(task->taskIdentifier()), "first");
  auto ends = delegate->eventsOf("complete");
  // The cancelled task's completion must come first, and with an error, so that cutting a load
  // short cannot pass for a finished one.
  EXPECT_EQ(ends[0].task, task->taskIdentifier());
  ASSERT_TRUE(ends[0].error);
  EXPECT_EQ(ends[0].error->code(), Error::kCancelled);
}

TEST_F(StreamingTest, FailureReachesTheDelegateWithoutData) {
  service.on("GET", "/cut", FakeAnswer::droppedMidBody(std::string(50000, 'm'), 1000));
  // The test does not keep the task, so the completion must arrive without the caller holding on
  // to it.
  session->dataTask(HttpRequest(service.url("/cut")))->resume();
  ASSERT_TRUE(nettest::waitFor([&] { return delegate->count("complete") == 1; }));
  auto end = delegate->eventsOf("complete").at(0);
  // The answer breaks off inside its body; that has to end as an error, not as a shorter
  // successful answer.
  ASSERT_TRUE(end.error);
  EXPECT_EQ(end.error->code(), Error::kNetworkConnectionLost);
}
