#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "platform/base/MainQueue.h"
#include "platform/base/NotificationCenter.h"
#include "platform/media/Player.h"
#include "platform/testing/TestHome.h"

using platform::MainQueue;
using platform::MediaAsset;
using platform::Player;
using platform::PlayerItem;

class PlayerTest : public ::testing::Test {
 protected:
  void TearDown() override { MediaAsset::clearRegisteredInfo(); }

  std::string makeFile(const std::string& name, const std::string& bytes = "ID3 audio") {
    auto path = (home.path() / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // Waits (bounded) for the worker thread's answer, without moving the clock.
  void waitReady(const std::shared_ptr<PlayerItem>& item) {
    ASSERT_TRUE(queue.runUntil([&] { return item->status.get() != PlayerItem::Status::Unknown; }));
  }

  platform::testing::TestHome home;
  MainQueue& queue = MainQueue::shared();
};

TEST_F(PlayerTest, WavHeaderGivesTheDuration) {
  // 1 s of 16-bit stereo at 44100 Hz.
  std::string wav = "RIFF";
  auto u32 = [](uint32_t v) {
    return std::string{static_cast<char>(v & 255), static_cast<char>((v >> 8) & 255),
                       static_cast<char>((v >> 16) & 255), static_cast<char>(v >> 24)};
  };
  const uint32_t bytes = 44100 * 4;
  wav += u32(36 + bytes) + "WAVEfmt " + u32(16) + std::string("\x01\x00\x02\x00", 4) + u32(44100) +
         u32(44100 * 4) + std::string("\x04\x00\x10\x00", 4) + "data" + u32(bytes) +
         std::string(bytes, '\0');
  auto item = PlayerItem::withURL("file://" + makeFile("a.wav", wav));
  auto player = Player::withItem(item);
  waitReady(item);
  EXPECT_EQ(item->status.get(), PlayerItem::Status::ReadyToPlay);
  EXPECT_DOUBLE_EQ(item->duration(), 1.0);
}

TEST_F(PlayerTest, TimeRunsOnTheClockAndTheEndIsAnnounced) {
  auto path = makeFile("a.mp3");
  MediaAsset::registerInfo(path, {true, 10});
  auto item = PlayerItem::withURL(path);
  auto player = Player::withItem(item);
  EXPECT_TRUE(std::isnan(item->duration())) << "invalid until ready";
  player->play();  // asked before ready: starts once ready
  waitReady(item);
  std::vector<double> ticks;
  player->addPeriodicTimeObserver(2, [&](double t) { ticks.push_back(t); });
  int ends = 0;
  platform::NotificationCenter::defaultCenter().addObserver(PlayerItem::kDidPlayToEndNotification,
                                                            [&](const platform::Notification& n) {
                                                              if (n.objectPointer() == item.get())
                                                                ++ends;
                                                            });
  queue.advance(3);
  EXPECT_DOUBLE_EQ(player->currentTime(), 3);
  player->pause();
  queue.advance(5);
  EXPECT_DOUBLE_EQ(player->currentTime(), 3) << "paused time stands still";
  EXPECT_EQ(ticks, std::vector<double>{2});
  player->play();
  queue.advance(20);
  EXPECT_EQ(ends, 1);
  EXPECT_DOUBLE_EQ(player->currentTime(), 10);
  EXPECT_EQ(player->rate(), 0) << "the player pauses at the end";
  player->seekTo(0);
  EXPECT_DOUBLE_EQ(player->currentTime(), 0);
  EXPECT_DOUBLE_EQ(ticks.back(), 0) << "a seek reports the new time";
}

TEST_F(PlayerTest, MissingOrUnplayableFiles) {
  auto missing = MediaAsset::withURL((home.path() / "none.mp3").string());
  bool done = false;
  missing->loadValuesAsynchronously({"playable"}, [&] { done = true; });
  ASSERT_TRUE(queue.runUntil(
      [&] { return missing->statusOfValue("playable") != MediaAsset::KeyStatus::Unknown; }));
  EXPECT_EQ(missing->statusOfValue("playable"), MediaAsset::KeyStatus::Failed);
  EXPECT_FALSE(missing->isPlayable());

  auto path = makeFile("bad.mp3");
  MediaAsset::registerInfo(path, {false, 0});
  auto item = PlayerItem::withURL(path);
  auto player = Player::withItem(item);
  waitReady(item);
  EXPECT_EQ(item->status.get(), PlayerItem::Status::Failed);
  player->play();
  queue.advance(5);
  EXPECT_EQ(player->currentTime(), 0);
}

TEST_F(PlayerTest, DroppingThePlayerStopsItsTimers) {
  auto path = makeFile("a.mp3");
  MediaAsset::registerInfo(path, {true, 10});
  auto item = PlayerItem::withURL(path);
  int ticks = 0;
  {
    auto player = Player::withItem(item);
    player->play();
    waitReady(item);
    player->addPeriodicTimeObserver(1, [&](double) { ++ticks; });
    queue.advance(2);
  }
  EXPECT_EQ(ticks, 2);
  queue.advance(20);
  EXPECT_EQ(ticks, 2);
  EXPECT_EQ(queue.pendingTimerCount(), 0u);
}
