/*
 * Checks how player items made by aa_playerItemWithURL get their bytes: from a local file, through
 * a loader that downloads while the item plays, or straight from the network. A test sets an
 * answer in the fake service, makes an item, plays it while running the main queue, and then
 * compares the loader's request task and the cache folder with the bytes served. Nothing is
 * fetched until an item plays, so answers have to be in place before play. Ready, finished and
 * cached are separate moments, and the tests wait for the one they are about to check.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/base/Device.h"
#include "platform/base/MainQueue.h"
#include "platform/base/UserDefaults.h"
#include "platform/media/Player.h"
#include "platform/testing/FakeService.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/testing/TestHome.h"
#include "player/DUDurodiAVURLAsset.h"
#include "player/DUDurodiFile.h"
#include "player/DUDurodiResourceLoaderURL.h"

using platform::MainQueue;
using platform::Player;
using platform::PlayerItem;
using platform::testing::FakeAnswer;
using platform::testing::FakeService;
using platform::testing::MediaFixtures;

namespace {

// Keeps the reported fractions in order of arrival. Items of one test share a recorder, so an
// empty list means that none of them reported progress.
class ProgressRecorder : public DUDurodiAVURLAssetResourceLoaderDelegate {
 public:
  void resourceLoader(DUDurodiAVURLAssetResourceLoader&, double progress) override {
    fractions.push_back(progress);
  }
  std::vector<double> fractions;
};

// Holds what a test shares. Members are destroyed in reverse order, so the service and the
// recorder are gone before the home folder declared ahead of them.
class CachingItemTest : public ::testing::Test {
 protected:
  // The lengths given here, 3 seconds of MP3 and 2 of MP4, are the durations the tests later
  // expect of ready items. The bytes are read back into strings so that they can be served and
  // compared with cached copies.
  void SetUp() override {
    MediaFixtures::writeMp3(home.path() / "tone.mp3", 3);
    mp3 = MediaFixtures::read(home.path() / "tone.mp3");
    MediaFixtures::writeMp4(home.path() / "clip.mp4", 2, 160, 120, true);
    mp4 = MediaFixtures::read(home.path() / "clip.mp4");
    // 2048 shifted by 20 bits is 2 GiB, enough for items to get a loader. The ULL matters: the
    // result, 2^31, does not fit a 32-bit int.
    platform::Device::current().setFreeDiskSpace(2048ULL << 20);
  }

  // Leaving Unknown is enough, so a failed item counts as settled too; callers check the status
  // themselves when it matters which one it was.
  bool settled(const std::shared_ptr<PlayerItem>& item) {
    return MainQueue::shared().runUntil(
        [&] { return item->status.get() != PlayerItem::Status::Unknown; });
  }
  // Plays an item as the players do, until it is ready or failed.
  std::shared_ptr<Player> playUntilSettled(const std::shared_ptr<PlayerItem>& item) {
    // The player is handed back so that the caller decides how long it lives; a caller that
    // ignores the result lets go of it at once.
    auto player = Player::withItem(item);
    player->play();
    EXPECT_TRUE(settled(item));
    return player;
  }
  // A missing path counts as 0 bytes, so comparing with a real size simply fails instead of
  // reading an empty optional, and the call can be polled while a copy is not there yet.
  static std::size_t fileSize(const std::optional<std::string>& path) {
    return path ? std::filesystem::file_size(*path) : 0;
  }
  bool tempFolderEmpty() {
    std::error_code ec;
    return std::filesystem::is_empty(home.path() / "tmp", ec) || ec;
  }

  platform::testing::TestHome home;
  FakeService service;
  std::string mp3, mp4;
  std::shared_ptr<ProgressRecorder> progress = std::make_shared<ProgressRecorder>();
};

TEST_F(CachingItemTest, TheFactoryChoosesFileLoaderOrNetwork) {
  const auto f30 = service.url("/v/abc.f30.mp4");
  const auto f20 = service.url("/v/abc.f20.mp4");

  auto file = aa_playerItemWithURL("file://" + (home.path() / "clip.mp4").string(), progress);
  EXPECT_FALSE(aa_resourceLoader(file));

  auto streaming = aa_playerItemWithURL(f30, progress);
  ASSERT_TRUE(aa_resourceLoader(streaming));
  EXPECT_EQ(streaming->asset()->url(), "streaming" + f30.substr(4));
  EXPECT_EQ(platform::UserDefaults::standard().stringForKey(kAVPlayerURLSchemeKey), "http");

  // With nothing cached, the f20 address goes to the network under its own URL; only the f30 one
  // got a loader.
  auto network = aa_playerItemWithURL(f20, progress);
  EXPECT_FALSE(aa_resourceLoader(network));
  EXPECT_EQ(network->asset()->url(), f20);

  // 500 MiB instead of the 2 GiB from the set-up: the address that had a loader above now gets
  // none.
  platform::Device::current().setFreeDiskSpace(500ULL << 20);
  auto tight = aa_playerItemWithURL(f30, progress);
  EXPECT_FALSE(aa_resourceLoader(tight)) << "too little space: plain network item";
  EXPECT_EQ(tight->asset()->url(), f30);
  EXPECT_EQ(service.requestCount(), 0u) << "making items downloads nothing";
}

TEST_F(CachingItemTest, AStreamingItemPlaysWhileItDownloadsAndLeavesACachedCopy) {
  service.serveFile("/v/abc.f30.mp4", mp4, FakeService::FileOptions().withType("video/mp4"));
  const auto f30 = service.url("/v/abc.f30.mp4");
  auto item = aa_playerItemWithURL(f30, progress);
  auto player = playUntilSettled(item);
  ASSERT_EQ(item->status.get(), PlayerItem::Status::ReadyToPlay);
  EXPECT_NEAR(item->duration(), 2.0, 0.1);
  auto loader = aa_resourceLoader(item);
  // An item can be ready while bytes are still arriving, so the lengths are compared only after
  // the task has finished.
  ASSERT_TRUE(MainQueue::shared().runUntil([&] { return loader->requestTask()->finished(); }));
  EXPECT_EQ(loader->requestTask()->fileLength, mp4.size());
  EXPECT_EQ(loader->requestTask()->cacheLength, mp4.size());
  EXPECT_EQ(service.requests("GET", "/v/abc.f30.mp4").size(), 1u) << "one download per loader";
  EXPECT_FALSE(service.lastRequest()->header("Range")) << "the whole file from its start";
  ASSERT_FALSE(progress->fractions.empty());
  EXPECT_DOUBLE_EQ(progress->fractions.back(), 1.0);

  const auto cached = aa_cacheFileExistsWithURL(f30);
  ASSERT_TRUE(cached);
  EXPECT_EQ(MediaFixtures::read(*cached), mp4);

  // Next time the cached file plays, for a lower definition of the same video as well.
  for (const auto& url : {f30, service.url("/v/abc.f20.mp4")}) {
    // Both addresses resolve to the one file stored for f30, so neither item needs a loader.
    auto again = aa_playerItemWithURL(url, progress);
    EXPECT_FALSE(aa_resourceLoader(again));
    EXPECT_EQ(again->asset()->url(), "file://" + *cached);
    playUntilSettled(again);
    EXPECT_NEAR(again->duration(), 2.0, 0.1);
  }
  // Another folder's video of the same name is another file.
  EXPECT_FALSE(aa_cacheFileExistsWithURL(service.url("/w/abc.f30.mp4")));
  // The pattern matches every path, so a single request also shows that the two replays never
  // reached the service.
  EXPECT_EQ(service.requests("GET", ".*").size(), 1u);
}

TEST_F(CachingItemTest, TheTotalComesFromContentRangeOrTheLength) {
  const std::string total = std::to_string(mp3.size());
  // For a body of 100 bytes the header reads "bytes 0-99/100": the last position is one less than
  // the total after the slash.
  service.on(
      "GET", "/a/ranged.mp3",
      FakeAnswer::text(mp3, 200, "audio/mpeg")
          .withHeader("Content-Range", "bytes 0-" + std::to_string(mp3.size() - 1) + "/" + total));
  service.serveFile("/a/plain.mp3", mp3, FakeService::FileOptions().withType("audio/mpeg"));
  for (const char* path : {"/a/ranged.mp3", "/a/plain.mp3"}) {
    auto item = aa_playerItemWithURL(service.url(path), progress);
    auto player = playUntilSettled(item);
    EXPECT_EQ(item->status.get(), PlayerItem::Status::ReadyToPlay) << path;
    EXPECT_NEAR(item->duration(), 3.0, 0.1) << path;
    auto loader = aa_resourceLoader(item);
    ASSERT_TRUE(MainQueue::shared().runUntil([&] { return loader->requestTask()->finished(); }));
    EXPECT_EQ(loader->requestTask()->fileLength, mp3.size()) << path;
    // Looked up without a further wait, so the copy has to be in place by the time finished()
    // turns true.
    EXPECT_EQ(fileSize(aa_cacheFileExistsWithURL(service.url(path))), mp3.size()) << path;
  }
}

TEST_F(CachingItemTest, AnUnknownTotalStaysUnknownAndIsNeverCached) {
  std::vector<std::string> chunks;
  // substr stops at the end of the string, so the last chunk may be shorter than 4096 bytes and
  // the chunks still add up to the whole file.
  for (std::size_t at = 0; at < mp3.size(); at += 4096) chunks.push_back(mp3.substr(at, 4096));
  service.on("GET", "/a/chunked.mp3", FakeAnswer::chunked(chunks, "audio/mpeg"));
  auto item = aa_playerItemWithURL(service.url("/a/chunked.mp3"), progress);
  auto loader = aa_resourceLoader(item);
  auto player = playUntilSettled(item);
  ASSERT_TRUE(MainQueue::shared().runUntil(
      [&] { return loader->requestTask() && loader->requestTask()->finished(); }));
  // 0 stands for an unknown total, while cacheLength still counts the bytes received. Without a
  // total there is nothing to tell a complete file by, and no copy is kept.
  EXPECT_EQ(loader->requestTask()->fileLength, 0u);
  EXPECT_EQ(loader->requestTask()->cacheLength, mp3.size());
  EXPECT_TRUE(progress->fractions.empty()) << "no fraction of an unknown length";
  EXPECT_FALSE(aa_cacheFileExistsWithURL(service.url("/a/chunked.mp3")));
}

// The answer is a function of the bytes, so the table can be written without capturing the
// fixture's MP3.
struct FailureCase {
  const char* name;
  std::function<FakeAnswer(const std::string& bytes)> answer;
};

TEST_F(CachingItemTest, AFailedDownloadFailsTheItemAndLeavesNoCacheFile) {
  const std::vector<FailureCase> cases = {
      {"error status", [](const std::string&) { return FakeAnswer::text("not here", 404); }},
      {"error page of the right length",
       [](const std::string& bytes) { return FakeAnswer::text(bytes, 500, "audio/mpeg"); }},
      {"cut connection",
       [](const std::string& bytes) { return FakeAnswer::droppedMidBody(bytes, 20000); }},
      {"one byte short",
       [](const std::string& bytes) {
         // The header promises one byte more than the body holds: 100 bytes are announced as
         // "bytes 0-100/101". The response itself ends normally, so only the comparison with the
         // total shows the loss.
         return FakeAnswer::text(bytes, 200, "audio/mpeg")
             .withHeader("Content-Range", "bytes 0-" + std::to_string(bytes.size()) + "/" +
                                              std::to_string(bytes.size() + 1));
       }},
  };
  int n = 0;
  for (const auto& c : cases) {
    // Each case has its own address, so neither the answer nor a cache file of one case can affect
    // the next.
    const std::string path = "/a/fail" + std::to_string(n++) + ".mp3";
    service.on("GET", path, c.answer(mp3));
    auto item = aa_playerItemWithURL(service.url(path), progress);
    auto player = playUntilSettled(item);
    // A stream cut short may be ready before its end shows it short; it fails then.
    EXPECT_TRUE(MainQueue::shared().runUntil([&] {
      return item->status.get() == PlayerItem::Status::Failed;
    })) << c.name;
    // Work still queued could write a file after the check, so the queue is drained before looking
    // for one.
    MainQueue::shared().runUntilIdle();
    EXPECT_FALSE(aa_cacheFileExistsWithURL(service.url(path))) << c.name;
    std::error_code ec;
    std::size_t leftovers = 0;
    // With the error code overload a missing cache folder gives an empty loop rather than an
    // exception, and counts as no leftovers.
    for (const auto& entry : std::filesystem::directory_iterator(aa_cacheFolderPath(), ec)) {
      leftovers += entry.path().filename().string().find(".copying") != std::string::npos;
    }
    EXPECT_EQ(leftovers, 0u) << c.name;
  }
}

TEST_F(CachingItemTest, ACancelledDownloadStopsAndIsNotCached) {
  service.on("GET", "/a/slow.mp3", FakeAnswer::stalledMidBody(mp3, 30000));
  auto item = aa_playerItemWithURL(service.url("/a/slow.mp3"), progress);
  auto loader = aa_resourceLoader(item);
  auto player = Player::withItem(item);
  player->play();
  // The wait starts right after play, when the loader may have no task yet, hence the test for one
  // before its length is read.
  ASSERT_TRUE(MainQueue::shared().runUntil(
      [&] { return loader->requestTask() && loader->requestTask()->cacheLength >= 30000; }));
  // Taken before the cancel, so that any later report would show as a longer list.
  const auto fractions = progress->fractions.size();
  aa_cancleTask(item);
  EXPECT_TRUE(loader->requestTask()->cancel());
  MainQueue::shared().runUntilIdle();
  EXPECT_EQ(progress->fractions.size(), fractions) << "nothing more after the cancel";
  EXPECT_EQ(loader->requestTask()->cacheLength, 30000u);
  EXPECT_FALSE(aa_cacheFileExistsWithURL(service.url("/a/slow.mp3")));
  EXPECT_EQ(service.requests("GET", "/a/slow.mp3").size(), 1u) << "no second download";
  // A weak pointer watches the task without keeping it alive. Player, item and loader are then
  // released, and the wait allows for a transfer that has yet to end.
  std::weak_ptr<DUDurodiAVURLAssetRequestTask> task = loader->requestTask();
  player.reset();
  item.reset();
  loader.reset();
  EXPECT_TRUE(MainQueue::shared().runUntil([&] { return task.expired(); }))
      << "a cancelled download lets go once its transfer has ended";
}

TEST_F(CachingItemTest, TwoItemsOfOneAddressDownloadIntoTheirOwnFiles) {
  service.serveFile("/a/twice.mp3", mp3, FakeService::FileOptions().withType("audio/mpeg"));
  auto first = aa_playerItemWithURL(service.url("/a/twice.mp3"), progress);
  auto second = aa_playerItemWithURL(service.url("/a/twice.mp3"), progress);
  auto p1 = Player::withItem(first);
  auto p2 = Player::withItem(second);
  p1->play();
  p2->play();
  ASSERT_TRUE(settled(first));
  ASSERT_TRUE(settled(second));
  EXPECT_EQ(first->status.get(), PlayerItem::Status::ReadyToPlay);
  EXPECT_EQ(second->status.get(), PlayerItem::Status::ReadyToPlay);
  auto l1 = aa_resourceLoader(first);
  auto l2 = aa_resourceLoader(second);
  ASSERT_TRUE(MainQueue::shared().runUntil(
      [&] { return l1->requestTask()->finished() && l2->requestTask()->finished(); }));
  EXPECT_NE(l1->requestTask()->tempFilePath(), l2->requestTask()->tempFilePath());
  EXPECT_EQ(service.requests("GET", "/a/twice.mp3").size(), 2u);
  EXPECT_EQ(MediaFixtures::read(*aa_cacheFileExistsWithURL(service.url("/a/twice.mp3"))), mp3);
  // A copy of the path, since the loader and its task are released before the file is looked for.
  // The second item stays alive meanwhile.
  const auto temp = l1->requestTask()->tempFilePath();
  first.reset();
  p1.reset();
  l1.reset();
  MainQueue::shared().runUntilIdle();
  EXPECT_FALSE(std::filesystem::exists(temp)) << "a download's file goes with its item";
}

TEST_F(CachingItemTest, EachLoaderFetchesItsOwnItemsAddress) {
  service.serveFile("/a/own.mp3", mp3, FakeService::FileOptions().withType("audio/mpeg"));
  auto item = aa_playerItemWithURL(service.url("/a/own.mp3"), progress);
  // Another item made later stores another scheme.
  auto other = aa_playerItemWithURL("https://cdn.example/b/other.mp3", progress);
  // The stored scheme is one value shared by all items and is "https" by now. The first item still
  // has to load over http, so its loader cannot depend on the value stored last.
  EXPECT_EQ(platform::UserDefaults::standard().stringForKey(kAVPlayerURLSchemeKey), "https");
  auto player = playUntilSettled(item);
  EXPECT_EQ(item->status.get(), PlayerItem::Status::ReadyToPlay);
  EXPECT_EQ(service.requests("GET", "/a/own.mp3").size(), 1u);
}

}  // namespace

TEST_F(CachingItemTest, OnlyWhatPlaysEntersTheCache) {
  // A page answered with 200 where an MP3 belongs, then the real file at the same address.
  std::atomic<bool> real = false;
  // The handler runs for each request and reads the flag by reference, so flipping it later
  // changes the answer at the same address.
  service.on("GET", "/a/song.mp3", [&](const platform::testing::RecordedRequest&) {
    return real ? FakeAnswer::text(mp3, 200, "audio/mpeg")
                : FakeAnswer::text("<html>moved</html>", 200, "text/html");
  });
  const auto url = service.url("/a/song.mp3");
  auto page = aa_playerItemWithURL(url, progress);
  auto player = playUntilSettled(page);
  EXPECT_EQ(page->status.get(), PlayerItem::Status::Failed);
  auto loader = aa_resourceLoader(page);
  // Waiting for the end of the download makes the check meaningful: the page arrived whole, with
  // status 200, and still was not stored.
  ASSERT_TRUE(MainQueue::shared().runUntil([&] { return loader->requestTask()->finished(); }));
  EXPECT_FALSE(aa_cacheFileExistsWithURL(url)) << "the page stays out of the cache";

  real = true;
  auto song = aa_playerItemWithURL(url, progress);
  ASSERT_TRUE(aa_resourceLoader(song)) << "fetched again";
  auto again = playUntilSettled(song);
  EXPECT_EQ(song->status.get(), PlayerItem::Status::ReadyToPlay);
  // The song may be ready before its download is complete, so the copy is waited for.
  ASSERT_TRUE(
      MainQueue::shared().runUntil([&] { return aa_cacheFileExistsWithURL(url).has_value(); }));
  EXPECT_EQ(service.requests("GET", "/a/song.mp3").size(), 2u);
}

TEST_F(CachingItemTest, ADamagedCachedFileIsDroppedAndFetchedAgain) {
  service.serveFile("/a/tone.mp3", mp3, FakeService::FileOptions().withType("audio/mpeg"));
  const auto url = service.url("/a/tone.mp3");
  std::filesystem::create_directories(aa_cacheFolderPath());
  // The page is planted under the very name the cache uses for this address. The temporary stream
  // closes at the end of the statement, so the bytes are written before the lookup below, which
  // finds the file whatever it holds.
  std::ofstream(aa_cacheFolderPath() / aa_fileNameWithURL(url), std::ios::binary)
      << "<html>old</html>";
  ASSERT_TRUE(aa_cacheFileExistsWithURL(url));
  auto item = aa_playerItemWithURL(url, progress);
  EXPECT_TRUE(aa_resourceLoader(item)) << "the network, not the damaged copy";
  auto player = playUntilSettled(item);
  EXPECT_EQ(item->status.get(), PlayerItem::Status::ReadyToPlay);
  // Existence alone would not do, as the planted page is a file too. Its 16 bytes, or 0 for no
  // file, differ from the MP3's size, so the wait ends only with a copy of the right length.
  ASSERT_TRUE(MainQueue::shared().runUntil(
      [&] { return fileSize(aa_cacheFileExistsWithURL(url)) == mp3.size(); }));
}
