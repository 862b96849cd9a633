/*
 * Checks how a download task that starts in the middle of a file asks for its range and what it
 * does with the answer. Three cases run through one loop against a fake service, which has one
 * path that honours ranges and one that does not. A used answer ends in the finished callback with
 * the bytes cached, while a whole-file answer ends in an error with nothing cached.
 */
#include <gtest/gtest.h>

#include "platform/base/MainQueue.h"
#include "platform/testing/FakeService.h"
#include "platform/testing/TestHome.h"
#include "player/DUDurodiAVURLAssetRequestTask.h"

using platform::MainQueue;
using platform::testing::FakeService;

namespace {

class Outcome : public AVURLAssetRequestTaskDelegate {
 public:
  void requestTaskDidUpdateCache() override { ++updates; }
  void requestTaskDidFinishLoadingWithCache(bool) override { finished = true; }
  void requestTaskDidFailWithError(const platform::Error& e) override { error = e; }
  int updates = 0;
  bool finished = false;
  std::optional<platform::Error> error;
};

struct RangeCase {
  bool serverHonoursRanges;
  std::uint64_t knownLength;
  const char* expectedRange;
  bool used;
};

TEST(DUDurodiAVURLAssetRequestTaskTest, ARangeAnswerIsUsedOnlyFromTheAskedOffset) {
  platform::testing::TestHome home;
  FakeService service;
  const std::string bytes(5000, 'x');
  service.serveFile("/a/ranged.mp3", bytes);
  service.serveFile("/a/whole.mp3", bytes, FakeService::FileOptions().withoutRanges());
  // A known length closes the range at its last byte, so 5000 gives 4999; a length of 0 leaves the
  // end open.
  for (const auto& c :
       {RangeCase{true, 0, "bytes=100-", true}, RangeCase{true, 5000, "bytes=100-4999", true},
        RangeCase{false, 0, "bytes=100-", false}}) {
    const std::string path = c.serverHonoursRanges ? "/a/ranged.mp3" : "/a/whole.mp3";
    auto outcome = std::make_shared<Outcome>();
    auto task = std::make_shared<DUDurodiAVURLAssetRequestTask>();
    task->requestURL = "streaming" + service.url(path).substr(4);
    task->originalURL = service.url(path);
    task->requestOffset = 100;
    task->fileLength = c.knownLength;
    task->cache = true;
    task->delegate = outcome;
    task->start();
    ASSERT_TRUE(MainQueue::shared().runUntil([&] { return outcome->finished || outcome->error; }));
    EXPECT_EQ(service.lastRequest()->header("Range"), c.expectedRange);
    if (c.used) {
      EXPECT_TRUE(outcome->finished);
      EXPECT_EQ(task->fileLength, 5000u);
      // The cached length counts from the asked offset, not from the start of the file: 5000 - 100
      // = 4900.
      EXPECT_EQ(task->cacheLength, 4900u);
      EXPECT_EQ(task->readData(0, 10), std::string(10, 'x'));
    } else {
      EXPECT_TRUE(outcome->error) << "a whole file is not the asked range";
      EXPECT_EQ(task->cacheLength, 0u);
    }
  }
}

}  // namespace
