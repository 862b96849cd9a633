#include <gtest/gtest.h>

#include "platform/base/MainQueue.h"
#include "platform/net/HttpSession.h"
#include "platform/testing/FakeService.h"
#include "platform/testing/TestHome.h"
#include "shell/AppDelegate.h"
#include "store/YQOfflineManager.h"

using platform::MainQueue;
using platform::testing::FakeAnswer;
using platform::testing::FakeService;
using platform::testing::RecordedRequest;

// The platform hands the delegate the session's completion handler when it relaunches the
// application for a download session's events; the download manager calls it once the events
// are in, and it is gone from the delegate afterwards.
TEST(AppDelegate, BackgroundTransferHandlerIsCalledOnceTheDownloadEventsAreIn) {
  platform::testing::TestHome home;
  FakeService service;
  service.on("GET", "/media/v.mp4", [](const RecordedRequest& request) {
    auto answer = FakeService::fileAnswer(request, std::string(200000, 'v'), {});
    answer.mode = FakeAnswer::Mode::StallMidBody;
    answer.dropAfter = 5000;
    return answer;
  });
  // An earlier process left a download unfinished in the session.
  auto configuration =
      platform::SessionConfiguration::backgroundConfiguration(YQOfflineManager::kSessionIdentifier);
  auto earlier = platform::HttpSession::make(configuration);
  auto task = earlier->downloadTask(platform::HttpRequest(service.url("/media/v.mp4")));
  task->resume();
  ASSERT_TRUE(MainQueue::shared().runUntil([&] { return task->totalBytesWritten() >= 5000; }));
  earlier->abandonForRestart();

  auto app = std::make_shared<AppDelegate>();
  int calls = 0;
  app->handleEventsForBackgroundURLSession(YQOfflineManager::kSessionIdentifier, [&] { ++calls; });
  ASSERT_TRUE(MainQueue::shared().runUntil([&] { return calls == 1; }));
  EXPECT_FALSE(app->backgoundSessionCompletionHandler);
  MainQueue::shared().runUntilIdle();
  EXPECT_EQ(calls, 1);
}
