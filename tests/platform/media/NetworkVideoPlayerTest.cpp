/*
 * Drives NetworkVideoPlayer against a local server and judges it largely by the notifications it
 * posts. SetUp turns each notification into a short line such as "load 3" or "finish 0" and
 * appends it to heard, so the tests can check both what was posted and in which order. As in
 * playback on a device, bytes arrive in real time, awaited with waitFor, while queue.advance moves
 * the playback clock.
 */
#include <gtest/gtest.h>

#include "platform/base/MainQueue.h"
#include "platform/base/NotificationCenter.h"
#include "platform/testing/FakeService.h"
#include "platform/testing/MediaControls.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/NetworkVideoPlayer.h"

using platform::MainQueue;
using platform::NetworkVideoPlayer;
using platform::testing::FakeAnswer;
using platform::testing::FakeService;
using platform::testing::MediaFixtures;

namespace {

class NetworkVideoPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The last argument puts the index ahead of the media, so the clip can be prepared from its
    // first part; the stall test depends on that.
    MediaFixtures::writeMp4(home.path() / "clip.mp4", 2, 160, 120, true);
    video = MediaFixtures::read(home.path() / "clip.mp4");
    auto& center = platform::NotificationCenter::defaultCenter();
    for (const char* name : {NetworkVideoPlayer::kLoadStateDidChangeNotification,
                             NetworkVideoPlayer::kPreparedToPlayDidChangeNotification,
                             NetworkVideoPlayer::kPlaybackDidFinishNotification}) {
      // No particular player is named, so heard collects the lines of every player a test creates.
      center.addObserver(name, [this, name](const platform::Notification& n) {
        auto* player = static_cast<const NetworkVideoPlayer*>(n.objectPointer());
        // Wrapped in a std::string so that the text is compared and not the addresses of two
        // character arrays.
        std::string line = name == std::string(NetworkVideoPlayer::kLoadStateDidChangeNotification)
                               ? "load " + std::to_string(player->loadState())
                           : name == std::string(NetworkVideoPlayer::kPlaybackDidFinishNotification)
                               ? "finish " + n.userInfo.at("reason").dump()
                               : "prepared";
        heard.push_back(line);
      });
    }
  }
  bool waitFor(const std::function<bool()>& condition) { return queue.runUntil(condition); }
  bool heardLine(const std::string& line) {
    return std::find(heard.begin(), heard.end(), line) != heard.end();
  }

  platform::testing::TestHome home;
  FakeService service;
  MainQueue& queue = MainQueue::shared();
  std::string video;
  std::vector<std::string> heard;
};

TEST_F(NetworkVideoPlayerTest, PreparesAutoplaysAndEnds) {
  service.serveFile("/v/clip.mp4", video, FakeService::FileOptions().withType("video/mp4"));
  auto player = NetworkVideoPlayer::withContentURL(service.url("/v/clip.mp4"));
  EXPECT_EQ(player->view()->videoGravity(), platform::VideoGravity::ResizeAspect);
  EXPECT_EQ(player->duration(), 0);
  player->prepareToPlay();
  ASSERT_TRUE(waitFor([&] { return player->isPreparedToPlay(); }));
  // Waits until the whole clip is buffered, so that the clock steps below cannot run into missing
  // bytes.
  ASSERT_TRUE(waitFor([&] { return player->playableDuration() == player->duration(); }));
  EXPECT_NEAR(player->duration(), 2, 0.05);
  EXPECT_TRUE(player->isPlaying()) << "autoplay";
  EXPECT_EQ(heard.front(), "prepared");
  // The load state is a set of bits, so 3 is two states at once; the stalled state further down is
  // reported as 4.
  EXPECT_TRUE(heardLine("load 3")) << "playable and likely to play through";
  queue.advance(1);
  EXPECT_DOUBLE_EQ(player->currentPlaybackTime(), 1);
  player->setCurrentPlaybackTime(0.5);
  // From 0.5 s the 2 s clip has 1.5 s left, so 5 s carries it past its end.
  queue.advance(5);
  EXPECT_EQ(heard.back(), "finish 0");
  EXPECT_FALSE(player->isPlaying());
  player->shutdown();
  EXPECT_EQ(player->view()->player(), nullptr);
}

TEST_F(NetworkVideoPlayerTest, StallsWhereTheBytesStopAndFailsWhenTheyNeverCome) {
  service.on("GET", "/v/slow.mp4", FakeAnswer::stalledMidBody(video, video.size() * 3 / 4));
  auto player = NetworkVideoPlayer::withContentURL(service.url("/v/slow.mp4"));
  player->setShouldAutoplay(false);
  // play is called with autoplay off and without prepareToPlay, so it must start the preparation
  // by itself.
  player->play();
  ASSERT_TRUE(waitFor([&] {
    // Holds only while the clip is partly buffered: past its first second, yet short of its end.
    return player->isPreparedToPlay() && player->playableDuration() > 1 &&
           player->playableDuration() < player->duration();
  }));
  // Three seconds outlast the 2 s clip, so a position short of the end shows that playback was
  // held up.
  queue.advance(3);
  EXPECT_LT(player->currentPlaybackTime(), player->duration());
  EXPECT_TRUE(player->loadState() & NetworkVideoPlayer::LoadStateStalled);
  EXPECT_TRUE(heardLine("load 4"));
  service.stop();
  ASSERT_TRUE(waitFor([&] { return heardLine("finish 1"); }));
}

TEST_F(NetworkVideoPlayerTest, MissingVideoFinishesWithAnErrorAndShutdownSilences) {
  service.on("GET", "/v/none.mp4", FakeAnswer::empty(404));
  auto player = NetworkVideoPlayer::withContentURL(service.url("/v/none.mp4"));
  player->prepareToPlay();
  ASSERT_TRUE(waitFor([&] { return heardLine("finish 1"); }));
  EXPECT_FALSE(player->isPreparedToPlay());

  service.serveFile("/v/clip.mp4", video);
  auto other = NetworkVideoPlayer::withContentURL(service.url("/v/clip.mp4"));
  other->prepareToPlay();
  ASSERT_TRUE(waitFor([&] { return other->isPreparedToPlay(); }));
  platform::testing::MediaControls::exitNetworkVideo(*other);
  // heard still contains the first player's "finish 1", so the newest line is compared.
  EXPECT_EQ(heard.back(), "finish 2");
  const auto count = heard.size();
  other->shutdown();
  // Longer than the clip, so a player still running would have reached its end and added a line.
  queue.advance(5);
  EXPECT_EQ(heard.size(), count) << "nothing after shutdown";
}

}  // namespace
