/*
 * Plays short WAV files written for each test and checks how a player and its item report
 * readiness, time, seeks, ends and failures. Nothing happens by itself: work is posted to the
 * shared main queue, runUntilIdle lets what is due run, and advance moves the clock by a given
 * number of seconds, so times can be compared exactly. Tests therefore register observers first,
 * then run the queue, then look at the state. MediaControls forces what a good local file would
 * not do, such as a stall, a failure or an interrupted seek.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "platform/base/MainQueue.h"
#include "platform/base/NotificationCenter.h"
#include "platform/media/MediaError.h"
#include "platform/media/Player.h"
#include "platform/testing/MediaControls.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/testing/TestHome.h"

using platform::MainQueue;
using platform::MediaAsset;
using platform::MediaError;
using platform::Player;
using platform::PlayerItem;
using platform::testing::MediaControls;
using platform::testing::MediaFixtures;

namespace {

// GoogleTest builds a new fixture for each test, so the folder and the count of ends start afresh,
// while the main queue and the notification center are shared by them all.
class PlayerTest : public ::testing::Test {
 protected:
  std::string wav(const std::string& name, double seconds) {
    auto path = (home.path() / name).string();
    MediaFixtures::writeWav(path, seconds, 8000);
    return path;
  }
  // Counts the end notices of one item.
  int* countEnds(const std::shared_ptr<PlayerItem>& item) {
    // The observer adds to the fixture's own member, so tests read `ends` directly and may ignore
    // the pointer returned. The item is captured as a raw pointer, used only to compare identity:
    // capturing the shared_ptr would let the observer keep the item alive.
    auto* count = &ends;
    platform::NotificationCenter::defaultCenter().addObserver(
        PlayerItem::kDidPlayToEndNotification, [count, raw = item.get()](const auto& n) {
          if (n.objectPointer() == raw) ++*count;
        });
    return count;
  }

  platform::testing::TestHome home;
  MainQueue& queue = MainQueue::shared();
  int ends = 0;
};

TEST_F(PlayerTest, AFileTurnsReadyOnTheMainQueueWithoutWaiting) {
  auto item = PlayerItem::withURL("file://" + wav("a.wav", 2));
  auto player = Player::withItem(item);
  std::vector<std::string> order;
  // Both observers are in place before the queue first runs, so neither change is missed and the
  // order recorded is the order of the changes.
  player->status.observe([&](const auto& now, const auto&) {
    if (now == Player::Status::ReadyToPlay) order.push_back("player");
  });
  item->status.observe([&](const auto& now, const auto&) {
    if (now == PlayerItem::Status::ReadyToPlay) order.push_back("item");
  });
  EXPECT_TRUE(std::isnan(item->duration())) << "invalid until ready";
  queue.runUntilIdle();
  EXPECT_EQ(order, (std::vector<std::string>{"player", "item"}));
  EXPECT_DOUBLE_EQ(item->duration(), 2);
  EXPECT_DOUBLE_EQ(item->loadedDuration(), 2);
  EXPECT_FALSE(item->error());
}

TEST_F(PlayerTest, AnItemMayTurnReadyBeforeItsPlayer) {
  // Set before the player is made. With one second of delay, runUntilIdle readies the item but
  // leaves the player Unknown until the clock moves.
  MediaControls::setPlayerReadinessDelay(1);
  auto item = PlayerItem::withURL(wav("a.wav", 2));
  auto player = Player::withItem(item);
  player->play();
  queue.runUntilIdle();
  EXPECT_EQ(item->status.get(), PlayerItem::Status::ReadyToPlay);
  EXPECT_EQ(player->status.get(), Player::Status::Unknown);
  queue.advance(1);
  EXPECT_EQ(player->status.get(), Player::Status::ReadyToPlay);
  EXPECT_DOUBLE_EQ(player->currentTime(), 0) << "time runs only once both are ready";
  queue.advance(0.5);
  EXPECT_DOUBLE_EQ(player->currentTime(), 0.5);
}

TEST_F(PlayerTest, TimeRunsAtTheRateAndTheEndIsAnnouncedOnce) {
  auto item = PlayerItem::withURL(wav("a.wav", 10));
  auto player = Player::withItem(item);
  countEnds(item);
  player->play();  // asked before ready: starts once ready
  EXPECT_EQ(player->rate(), 1);
  queue.runUntilIdle();
  std::vector<double> ticks;
  // Added at time 0 with a period of 2, so three seconds of play give one tick, at 2.
  player->addPeriodicTimeObserver(2, [&](double t) { ticks.push_back(t); });
  queue.advance(3);
  EXPECT_DOUBLE_EQ(player->currentTime(), 3);
  player->pause();
  queue.advance(5);
  EXPECT_DOUBLE_EQ(player->currentTime(), 3) << "paused time stands still";
  EXPECT_EQ(ticks, std::vector<double>{2}) << "no ticks while paused";
  // Setting a rate resumes play without play(): one second at rate 2 takes the time from 3 to 5.
  // The 20 seconds that follow would go far past the file's 10, so the time stops there.
  player->setRate(2);
  queue.advance(1);
  EXPECT_DOUBLE_EQ(player->currentTime(), 5);
  queue.advance(20);
  EXPECT_EQ(ends, 1);
  EXPECT_DOUBLE_EQ(player->currentTime(), 10);
  EXPECT_EQ(player->rate(), 0) << "the player pauses at the end";
  player->seekTo(0);
  EXPECT_DOUBLE_EQ(player->currentTime(), 0);
  EXPECT_DOUBLE_EQ(ticks.back(), 0) << "a seek reports the new time";
}

TEST_F(PlayerTest, ALaterSeekInterruptsAnEarlierOne) {
  auto item = PlayerItem::withURL(wav("a.wav", 10));
  auto player = Player::withItem(item);
  queue.runUntilIdle();
  std::vector<std::pair<int, bool>> done;
  // A seek moves currentTime at once, but its completion is looked at only after the queue runs.
  // The second seek comes while the first is pending, so the first completes with false and the
  // second with true.
  player->seekTo(4, [&](bool finished) { done.emplace_back(1, finished); });
  player->seekTo(-3, [&](bool finished) { done.emplace_back(2, finished); });
  EXPECT_DOUBLE_EQ(player->currentTime(), 0) << "clamped to the start";
  queue.runUntilIdle();
  EXPECT_EQ(done, (std::vector<std::pair<int, bool>>{{1, false}, {2, true}}));

  player->seekTo(20, [&](bool finished) { done.emplace_back(3, finished); });
  EXPECT_DOUBLE_EQ(player->currentTime(), 10) << "clamped to the end";
  // Must come before the queue runs, or the seek would already have completed with true.
  MediaControls::interruptSeek(*player);
  queue.runUntilIdle();
  EXPECT_EQ(done.back(), std::make_pair(3, false));
  EXPECT_EQ(done.size(), 3u);

  // Left pending on purpose: the time must then be the new item's 0, not the 1 asked for here.
  player->seekTo(1, [&](bool finished) { done.emplace_back(4, finished); });
  player->replaceCurrentItem(PlayerItem::withURL(wav("b.wav", 1)));
  queue.runUntilIdle();
  EXPECT_EQ(done.back(), std::make_pair(4, false)) << "another item overrides the seek";
  EXPECT_DOUBLE_EQ(player->currentTime(), 0);
  EXPECT_DOUBLE_EQ(player->currentItem()->duration(), 1);
}

TEST_F(PlayerTest, BadFilesFailTheItemWithAnError) {
  const auto text = (home.path() / "text.mp3").string();
  std::ofstream(text) << "not audio at all, only words";
  const auto empty = (home.path() / "empty.mp3").string();
  std::ofstream(empty).flush();
  struct Case {
    std::string path;
    long code;
  };
  // An empty file exists but holds nothing to decode, so it shares its code with the text file;
  // only the absent one is reported as not found.
  for (const auto& [path, code] :
       {Case{text, MediaError::kCannotDecode}, Case{empty, MediaError::kCannotDecode},
        Case{(home.path() / "none.mp3").string(), MediaError::kFileNotFound}}) {
    auto item = PlayerItem::withURL(path);
    auto player = Player::withItem(item);
    player->play();
    queue.runUntilIdle();
    EXPECT_EQ(item->status.get(), PlayerItem::Status::Failed) << path;
    // Stops the test here, since the next line dereferences the error.
    ASSERT_TRUE(item->error()) << path;
    EXPECT_EQ(item->error()->code(), code) << path;
    EXPECT_TRUE(std::isnan(item->duration())) << "nothing to divide by";
    queue.advance(5);
    EXPECT_EQ(player->currentTime(), 0);
  }
  auto missing = MediaAsset::withURL((home.path() / "none.mp3").string());
  bool done = false;
  // The completion is called when loading fails too, so callers must ask for the key's status
  // rather than take the call for success.
  missing->loadValuesAsynchronously({"playable"}, [&] { done = true; });
  EXPECT_EQ(missing->statusOfValue("playable"), MediaAsset::KeyStatus::Loading);
  queue.runUntilIdle();
  EXPECT_TRUE(done);
  EXPECT_EQ(missing->statusOfValue("playable"), MediaAsset::KeyStatus::Failed);
  EXPECT_FALSE(missing->isPlayable());
}

TEST_F(PlayerTest, AStalledItemHoldsTimeUntilRefilled) {
  auto item = PlayerItem::withURL(wav("a.wav", 10));
  auto player = Player::withItem(item);
  player->play();
  queue.runUntilIdle();
  EXPECT_FALSE(item->playbackBufferEmpty.get());
  EXPECT_TRUE(item->playbackLikelyToKeepUp.get());
  std::vector<bool> empties;
  // Registered once the item is ready, so the list holds only the stall's true and the refill's
  // false, not the changes made while loading.
  item->playbackBufferEmpty.observe([&](const bool& now, const bool&) { empties.push_back(now); });
  int ticks = 0;
  player->addPeriodicTimeObserver(0.5, [&](double) { ++ticks; });
  queue.advance(2);
  MediaControls::stallItem(*player);
  EXPECT_TRUE(item->playbackBufferEmpty.get());
  EXPECT_FALSE(item->playbackLikelyToKeepUp.get());
  // Taken after the stall, so the check does not depend on how many ticks the first two seconds
  // gave.
  const int ticksBefore = ticks;
  queue.advance(3);
  EXPECT_DOUBLE_EQ(player->currentTime(), 2);
  EXPECT_EQ(ticks, ticksBefore) << "no ticks while stalled";
  EXPECT_EQ(player->rate(), 1) << "the player still wants to play";
  // Time goes on without another play(), as the rate stayed 1: 2 seconds before the stall, none
  // during it and 1 after make 3.
  MediaControls::refillItem(*player);
  queue.advance(1);
  EXPECT_DOUBLE_EQ(player->currentTime(), 3);
  EXPECT_EQ(empties, (std::vector<bool>{true, false}));
}

TEST_F(PlayerTest, FailuresAndEndsFromTestControls) {
  auto item = PlayerItem::withURL(wav("a.wav", 10));
  auto player = Player::withItem(item);
  countEnds(item);
  int failedNotices = 0;
  platform::NotificationCenter::defaultCenter().addObserver(
      PlayerItem::kFailedToPlayToEndNotification,
      [&](const platform::Notification&) { ++failedNotices; });
  player->play();
  queue.runUntilIdle();
  MediaControls::endItem(*player);
  EXPECT_EQ(ends, 1);
  EXPECT_DOUBLE_EQ(player->currentTime(), 10);
  // The end left the time at 10, so the test goes back to the start and plays again to have the
  // failure come in mid-play, at 1 second.
  player->seekTo(0);
  player->play();
  queue.advance(1);
  MediaControls::failItem(*item, platform::Error::net(platform::Error::kNetworkConnectionLost));
  EXPECT_EQ(item->status.get(), PlayerItem::Status::Failed);
  EXPECT_EQ(failedNotices, 1);
  queue.advance(1);
  EXPECT_DOUBLE_EQ(player->currentTime(), 1) << "a failed item stops the time";
}

TEST_F(PlayerTest, DroppingThePlayerStopsItsTimers) {
  auto item = PlayerItem::withURL(wav("a.wav", 10));
  int ticks = 0;
  {
    // The player lives only in this block while the item outlives it, so what stops the ticks is
    // the player's destruction, not the item's.
    auto player = Player::withItem(item);
    player->play();
    queue.runUntilIdle();
    player->addPeriodicTimeObserver(1, [&](double) { ++ticks; });
    queue.advance(2);
  }
  EXPECT_EQ(ticks, 2);
  queue.advance(20);
  EXPECT_EQ(ticks, 2);
  // The count is of the whole shared queue, so a timer left by anything else in the test would
  // show here too.
  EXPECT_EQ(queue.pendingTimerCount(), 0u);
}

}  // namespace
