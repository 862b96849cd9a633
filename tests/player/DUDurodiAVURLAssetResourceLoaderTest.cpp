/*
 * Checks how the resource loader answers overlapping loading requests from one download. The
 * service gives the GET no answer, so arrive() plays the download's part: it appends bytes to the
 * temp file, raises the task's cacheLength and calls the update callback. ask() submits a request
 * and records what its handlers receive. Teardown cancels the task and waits for it to go before
 * the service is stopped.
 */
#include <gtest/gtest.h>

#include "platform/base/MainQueue.h"
#include "platform/media/ResourceLoader.h"
#include "platform/media/TypeIdentifiers.h"
#include "platform/testing/FakeService.h"
#include "platform/testing/TestHome.h"
#include "player/DUDurodiAVURLAssetResourceLoader.h"
#include "player/DUDurodiFile.h"

using platform::ResourceLoadingRequest;
using platform::testing::FakeAnswer;
using platform::testing::FakeService;

namespace {

// One loading request as the asset makes it, with what it was answered.
struct Asked {
  std::shared_ptr<ResourceLoadingRequest> request;
  std::string bytes;
  bool finished = false;
  std::optional<platform::Error> error;
};

class DUDurodiAVURLAssetResourceLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Byte n is letter n % 26, so a range read from a wrong offset shows up as different text
    // unless it is off by a multiple of 26.
    for (int i = 0; i < 1000; ++i) file.push_back(static_cast<char>('a' + i % 26));
    service.on("GET", "/a/held.mp3", FakeAnswer::noAnswer());
    loader = std::make_shared<DUDurodiAVURLAssetResourceLoader>(service.url("/a/held.mp3"));
  }
  // The weak pointer is taken first, because the task cannot be reached through the loader after
  // the reset. A shared one would itself keep the task alive, and the wait would not succeed.
  void TearDown() override {
    // A download lives until its transfer has ended.
    std::weak_ptr<DUDurodiAVURLAssetRequestTask> task = loader->requestTask();
    loader->cancleTask();
    loader.reset();
    EXPECT_TRUE(platform::MainQueue::shared().runUntil([&] { return task.expired(); }));
    service.stop();
  }

  std::shared_ptr<Asked> ask(std::int64_t offset, std::int64_t length, bool info = false) {
    auto asked = std::make_shared<Asked>();
    ResourceLoadingRequest::Handlers handlers;
    // Asked owns the request and the request takes the handlers, so a shared pointer in them would
    // be a cycle that keeps both alive.
    std::weak_ptr<Asked> weak = asked;
    handlers.data = [weak](std::int64_t, std::string_view data) {
      if (auto a = weak.lock()) a->bytes += data;
    };
    handlers.finished = [weak](ResourceLoadingRequest&) {
      if (auto a = weak.lock()) a->finished = true;
    };
    handlers.failed = [weak](ResourceLoadingRequest&, const platform::Error& error) {
      if (auto a = weak.lock()) a->error = error;
    };
    asked->request = std::make_shared<ResourceLoadingRequest>(
        "streaming" + service.url("/a/held.mp3").substr(4), info,
        ResourceLoadingRequest::DataRequest(offset, length, false), std::move(handlers));
    EXPECT_TRUE(loader->shouldWaitForLoadingOfRequestedResource(resourceLoader, asked->request));
    return asked;
  }
  // The download "receives" the next `count` bytes.
  void arrive(std::size_t count) {
    auto task = loader->requestTask();
    task->fileLength = file.size();
    const auto from = task->cacheLength;
    // The bytes go into the file before cacheLength grows, since that length tells the loader how
    // much is there to read. A count beyond the end is cut in both places, so cacheLength stays
    // within fileLength.
    ASSERT_TRUE(aa_writeTempFileData(file.substr(from, count), task->tempFilePath()));
    task->cacheLength += std::min<std::size_t>(count, file.size() - from);
    loader->requestTaskDidUpdateCache();
  }

  platform::testing::TestHome home;
  FakeService service;
  platform::ResourceLoader resourceLoader;
  std::shared_ptr<DUDurodiAVURLAssetResourceLoader> loader;
  std::string file;
};

TEST_F(DUDurodiAVURLAssetResourceLoaderTest, RequestsAreAnsweredFromOneDownloadAsBytesArrive) {
  auto first = ask(0, 2, true);
  ASSERT_TRUE(loader->requestTask());
  const auto task = loader->requestTask();
  EXPECT_TRUE(first->bytes.empty()) << "nothing before the first chunk";
  EXPECT_FALSE(first->finished);

  arrive(100);
  EXPECT_TRUE(first->finished);
  EXPECT_EQ(first->bytes, "ab") << "never beyond the requested range";
  const auto& info = first->request->contentInformation();
  ASSERT_TRUE(info);
  EXPECT_EQ(info->contentType,
            platform::TypeIdentifiers::preferredIdentifierForMIMEType("video/mp4"))
      << "audio is announced as video/mp4 as well";
  EXPECT_EQ(info->contentLength, 1000);
  EXPECT_TRUE(info->byteRangeAccessSupported);

  auto whole = ask(0, 1000);
  EXPECT_EQ(whole->bytes, file.substr(0, 100)) << "answered at once as far as cached";
  auto ahead = ask(600, 100);  // a seek forward
  EXPECT_TRUE(ahead->bytes.empty());
  EXPECT_EQ(loader->requestTask(), task) << "no second download";
  EXPECT_TRUE(platform::MainQueue::shared().runUntil(
      [&] { return service.requests("GET", "/a/held.mp3").size() == 1; }));

  // 100 + 550 = 650 bytes are now cached, which gives the request at 600 the first 50 of its 100
  // bytes.
  arrive(550);
  EXPECT_EQ(whole->bytes, file.substr(0, 650)) << "continues from its current offset";
  EXPECT_EQ(ahead->bytes, file.substr(600, 50));
  ASSERT_EQ(loader->requestList().size(), 2u);
  EXPECT_EQ(loader->requestList()[0], whole->request) << "in their order";

  arrive(100);
  EXPECT_TRUE(ahead->finished);
  EXPECT_EQ(ahead->bytes, file.substr(600, 100));
  ASSERT_EQ(loader->requestList().size(), 1u) << "the finished one is removed";

  auto cached = ask(10, 20);
  EXPECT_TRUE(cached->finished) << "a cached range completes in the same call";
  EXPECT_EQ(cached->bytes, file.substr(10, 20));

  loader->didCancelLoadingRequest(resourceLoader, whole->request);
  EXPECT_TRUE(loader->requestList().empty());
  const auto before = whole->bytes.size();
  // The cache reaches 750 + 250 = 1000 here, which would have completed the whole-file request had
  // it not been cancelled.
  arrive(250);
  EXPECT_EQ(whole->bytes.size(), before) << "a cancelled request is not answered again";
}

TEST_F(DUDurodiAVURLAssetResourceLoaderTest, AFailedDownloadFailsWhatItCannotAnswer) {
  auto early = ask(0, 50);
  auto late = ask(0, 1000);
  arrive(100);
  EXPECT_TRUE(early->finished);
  loader->requestTaskDidFailWithError(platform::Error::net(platform::Error::kTimedOut));
  ASSERT_TRUE(late->error);
  EXPECT_EQ(late->error->code(), platform::Error::kTimedOut);
  EXPECT_EQ(late->bytes, file.substr(0, 100));
  EXPECT_TRUE(loader->requestList().empty());

  auto answerable = ask(20, 30);
  EXPECT_TRUE(answerable->finished) << "the cached bytes still serve";
  // The loader has to remember the failure: no further callback comes for this request, so it
  // would otherwise stay open.
  auto beyond = ask(500, 30);
  EXPECT_TRUE(beyond->error) << "and what is not there fails at once";
}

TEST_F(DUDurodiAVURLAssetResourceLoaderTest, ProgressIsTheDownloadedFraction) {
  struct Recorder : DUDurodiAVURLAssetResourceLoaderDelegate {
    void resourceLoader(DUDurodiAVURLAssetResourceLoader&, double p) override { seen.push_back(p); }
    std::vector<double> seen;
  };
  auto recorder = std::make_shared<Recorder>();
  loader->delegate = recorder;
  // The returned Asked is dropped at once; the handlers hold it weakly, so later answers find
  // nothing to write to.
  ask(0, 2, true);
  arrive(250);
  arrive(250);
  // 250 / 1000 and 500 / 1000 are exact in binary, so the doubles can be compared for equality.
  EXPECT_EQ(recorder->seen, (std::vector<double>{0.25, 0.5}));
  EXPECT_FALSE(loader->seekRequired) << "cleared when the task started";
}

}  // namespace
