/*
 * Plays items over HTTP from a local server and checks their status, length, buffered part and
 * errors. Two kinds of time are at work: runUntil waits while real bytes arrive, and advance moves
 * the playback clock. Tests therefore wait for a transfer to reach a known point first, and only
 * then advance the clock and compare positions. The answers range from a whole file to ranged,
 * chunked, stalled, dropped and missing ones.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/base/MainQueue.h"
#include "platform/base/TemporaryFiles.h"
#include "platform/media/MediaBytes.h"
#include "platform/media/MediaError.h"
#include "platform/media/Player.h"
#include "platform/testing/FakeService.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/testing/TestHome.h"

using platform::MainQueue;
using platform::MediaError;
using platform::Player;
using platform::PlayerItem;
using platform::testing::FakeAnswer;
using platform::testing::FakeService;
using platform::testing::MediaFixtures;

namespace {

constexpr double kMp3Frame = 1152.0 / 44100;

// Items on http addresses, served by a real server on 127.0.0.1.
class NetworkItemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MediaFixtures::writeMp3(home.path() / "tone.mp3", 3);
    mp3 = MediaFixtures::read(home.path() / "tone.mp3");
  }
  // Waits for the transfer (real time on 127.0.0.1); the clock does not move.
  void waitSettled(const std::shared_ptr<PlayerItem>& item) {
    // Leaving Unknown can mean ready or failed, so callers check which. A fatal failure here ends
    // only this helper, and the calling test runs on.
    ASSERT_TRUE(queue.runUntil([&] { return item->status.get() != PlayerItem::Status::Unknown; }));
  }

  platform::testing::TestHome home;
  FakeService service;
  MainQueue& queue = MainQueue::shared();
  std::string mp3;
};

TEST_F(NetworkItemTest, StreamedBytesAreAFileInUseUntilTheyGo) {
  auto bytes = std::make_unique<platform::MediaBytes>();
  // A copy of the path, since it is still needed after the object is gone.
  const auto file = bytes->path();
  ASSERT_TRUE(bytes->append("abc"));
  EXPECT_TRUE(platform::TemporaryFiles::shared().isInUse(file));
  // The sweep covers the file's own directory and must pass over it while its owner lives;
  // releasing the owner then deletes it.
  platform::TemporaryFiles::shared().removeItemsNotInUse(file.parent_path());
  EXPECT_TRUE(std::filesystem::exists(file));
  bytes = nullptr;
  EXPECT_FALSE(platform::TemporaryFiles::shared().isInUse(file));
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(NetworkItemTest, AWholeFileStreamsToReadyAtItsRealLength) {
  service.serveFile("/audio/tone.mp3", mp3, FakeService::FileOptions().withType("audio/mpeg"));
  auto item = PlayerItem::withURL(service.url("/audio/tone.mp3"));
  auto player = Player::withItem(item);
  waitSettled(item);
  ASSERT_EQ(item->status.get(), PlayerItem::Status::ReadyToPlay);
  EXPECT_NEAR(item->duration(), 3, kMp3Frame);
  // An item can be ready before its download ends, so the total and the loaded length are compared
  // only once the asset is complete.
  ASSERT_TRUE(queue.runUntil([&] { return item->asset()->isComplete(); }));
  EXPECT_EQ(item->asset()->totalBytes(), static_cast<std::int64_t>(mp3.size()));
  EXPECT_DOUBLE_EQ(item->loadedDuration(), item->duration());
  ASSERT_EQ(service.requestCount(), 1u) << "one download, no second HTTP stack";
  EXPECT_EQ(service.lastRequest()->method, "GET");

  player->play();
  // Five seconds outlast the 3 s tone, so the position must stop at the end and not run on with
  // the clock.
  queue.advance(5);
  EXPECT_DOUBLE_EQ(player->currentTime(), item->duration());
}

TEST_F(NetworkItemTest, ARangedAnswerTakesItsLengthFromContentRange) {
  const auto size = std::to_string(mp3.size());
  // The last position in Content-Range is inclusive: a body of 1000 bytes would be announced as
  // "bytes 0-999/1000".
  service.on(
      "GET", "/audio/ranged.mp3",
      FakeAnswer::text(mp3, 206, "audio/mpeg")
          .withHeader("Content-Range", "bytes 0-" + std::to_string(mp3.size() - 1) + "/" + size));
  auto item = PlayerItem::withURL(service.url("/audio/ranged.mp3"));
  auto player = Player::withItem(item);
  waitSettled(item);
  ASSERT_EQ(item->status.get(), PlayerItem::Status::ReadyToPlay);
  ASSERT_TRUE(queue.runUntil([&] { return item->asset()->isComplete(); }));
  EXPECT_EQ(item->asset()->totalBytes(), static_cast<std::int64_t>(mp3.size()));
}

TEST_F(NetworkItemTest, AChunkedSlowAnswerReachesReady) {
  std::vector<std::string> chunks;
  // substr stops at the end of the data, so the last chunk may be shorter: 10000 bytes would give
  // 4096, 4096 and 1808.
  for (std::size_t at = 0; at < mp3.size(); at += 4096) chunks.push_back(mp3.substr(at, 4096));
  auto answer = FakeAnswer::chunked(chunks, "audio/mpeg");
  // Slow enough that the item is ready well before the stream ends, even on a busy machine.
  answer.chunkDelay = 0.2;
  service.on("GET", "/audio/slow.mp3", answer);
  auto item = PlayerItem::withURL(service.url("/audio/slow.mp3"));
  auto player = Player::withItem(item);
  waitSettled(item);
  ASSERT_EQ(item->status.get(), PlayerItem::Status::ReadyToPlay);
  EXPECT_TRUE(std::isinf(item->duration())) << "no length told: a stream without an end";
  ASSERT_TRUE(queue.runUntil([&] { return std::isfinite(item->duration()); }));
  EXPECT_NEAR(item->duration(), 3, kMp3Frame) << "read again once it ended";
  EXPECT_DOUBLE_EQ(item->loadedDuration(), item->duration());
}

TEST_F(NetworkItemTest, TheBufferRunsEmptyWhereTheBytesStopAndACutFailsTheItem) {
  service.on("GET", "/audio/stall.mp3", FakeAnswer::stalledMidBody(mp3, mp3.size() / 2));
  auto item = PlayerItem::withURL(service.url("/audio/stall.mp3"));
  auto player = Player::withItem(item);
  player->play();
  waitSettled(item);
  ASSERT_EQ(item->status.get(), PlayerItem::Status::ReadyToPlay);
  // Ready may come before the stall, so this waits until exactly the first half has arrived;
  // otherwise the loaded length could still grow after it is read.
  ASSERT_TRUE(queue.runUntil([&] {
    return item->asset()->bytesAvailable() == static_cast<std::int64_t>(mp3.size() / 2);
  }));
  const double loaded = item->loadedDuration();
  EXPECT_NEAR(loaded, item->duration() / 2, 0.01);
  EXPECT_FALSE(item->playbackLikelyToKeepUp.get()) << "less than the margin ahead at the end";
  queue.advance(10);
  EXPECT_DOUBLE_EQ(player->currentTime(), loaded) << "time stops where the bytes stop";
  EXPECT_TRUE(item->playbackBufferEmpty.get());
  // The rate stays at 1 with the buffer empty: playback is waiting for bytes, not paused.
  EXPECT_EQ(player->rate(), 1);

  service.stop();  // the connection goes
  // The item is already ReadyToPlay, so waitSettled would return at once; the change to Failed has
  // to be awaited by name.
  ASSERT_TRUE(queue.runUntil([&] { return item->status.get() == PlayerItem::Status::Failed; }));
  ASSERT_TRUE(item->error());
  EXPECT_EQ(item->error()->domain(), platform::Error::kNetDomain);
}

TEST_F(NetworkItemTest, HttpErrorsCutsAndNonMediaFailTheItem) {
  service.on("GET", "/missing.mp3", FakeAnswer::empty(404));
  service.on("GET", "/cut.mp3", FakeAnswer::droppedMidBody(mp3, 1000));
  // This answer arrives whole but holds no media, so the error expected is one of decoding and not
  // of the network.
  service.on("GET", "/page.mp3", FakeAnswer::text(std::string(40000, 'x') + "<html>"));
  struct Case {
    std::string path;
    std::string domain;
    long code;
  };
  for (const auto& [path, domain, code] :
       {Case{"/missing.mp3", MediaError::kDomain, MediaError::kContentUnavailable},
        Case{"/cut.mp3", platform::Error::kNetDomain, platform::Error::kNetworkConnectionLost},
        Case{"/page.mp3", MediaError::kDomain, MediaError::kCannotDecode}}) {
    auto item = PlayerItem::withURL(service.url(path));
    auto player = Player::withItem(item);
    waitSettled(item);
    EXPECT_EQ(item->status.get(), PlayerItem::Status::Failed) << path;
    ASSERT_TRUE(item->error()) << path;
    EXPECT_EQ(item->error()->domain(), domain) << path;
    EXPECT_EQ(item->error()->code(), code) << path;
    // A failed item has no length at all, unlike the endless stream above, whose length is
    // infinite.
    EXPECT_TRUE(std::isnan(item->duration()));
  }
  auto item = PlayerItem::withURL(service.url("/missing.mp3"));
  auto player = Player::withItem(item);
  waitSettled(item);
  // The default of 0 is returned when the key is absent, so only a recorded status can match.
  EXPECT_EQ(item->error()->userInfo().value("status", 0), 404);
}

}  // namespace
