/*
 * Runs the audio player on a simulated clock, with short MP3 files from a fake service, and checks
 * the states, load events and positions its delegate hears. The main queue drives it: runUntil
 * waits for loading to reach a point, runUntilIdle lets queued callbacks finish, and advance moves
 * the clock that playback, timers and position reports follow. Several tests begin with playing(),
 * which returns a running player with its file cached and the recorder empty. The buffering pause
 * is static state shared by players, so the fixture resets it before and after a test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "platform/base/Device.h"
#include "platform/base/MainQueue.h"
#include "platform/media/AudioSession.h"
#include "platform/testing/FakeService.h"
#include "platform/testing/MediaControls.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/testing/TestHome.h"
#include "player/DUDurodiAVURLAsset.h"
#include "player/DUDurodiAVURLAssetRequestTask.h"
#include "player/DUDurodiAudioPlayer.h"
#include "player/DUDurodiFile.h"

using platform::MainQueue;
using platform::PlayerItem;
using platform::testing::FakeService;
using platform::testing::MediaControls;
using platform::testing::MediaFixtures;
using States = std::vector<long>;

namespace {

// Keeps state numbers and load events in one ordered list, so a test can check how they
// interleave, and states and times apart for tests that need just those. In these tests 0 comes
// with a new item, 1 when it is ready, 2 when it first plays, 3 when sound resumes after a pause
// or the end, 4 on a pause, 5 at the end and 6 on failure.
class Recorder : public DUDurodiAudioPlayerDelegate {
 public:
  void jarvisAudioPlayerDidStartLoad(DUDurodiAudioPlayer&) override { events.push_back("start"); }
  void jarvisAudioPlayerDidEndLoad(DUDurodiAudioPlayer&) override { events.push_back("end"); }
  void jarvisAudioPlayerDidStateChange(DUDurodiAudioPlayer&, long state) override {
    states.push_back(state);
    events.push_back("state " + std::to_string(state));
  }
  void jarvisAudioPlayerCurrentTime(DUDurodiAudioPlayer&, double seconds) override {
    times.push_back(seconds);
  }
  void clear() {
    states.clear();
    events.clear();
    times.clear();
  }
  States states;
  std::vector<std::string> events;
  std::vector<double> times;
};

class DUDurodiAudioPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DUDurodiAudioPlayer::resetBufferingPause();
    platform::Device::current().setFreeDiskSpace(2048ULL << 20);
    MediaFixtures::writeMp3(home.path() / "three.mp3", 3);
    MediaFixtures::writeMp3(home.path() / "five.mp3", 5);
    service.serveFile("/audio/three\\.mp3", MediaFixtures::read(home.path() / "three.mp3"));
    service.serveFile("/audio/five\\.mp3", MediaFixtures::read(home.path() / "five.mp3"));
  }
  void TearDown() override { DUDurodiAudioPlayer::resetBufferingPause(); }

  std::string three() { return service.url("/audio/three.mp3"); }
  std::string five() { return service.url("/audio/five.mp3"); }

  std::shared_ptr<DUDurodiAudioPlayer> make(const std::shared_ptr<Recorder>& to) {
    return DUDurodiAudioPlayer::initWithDelegate(to);
  }
  // Until the current item is ready (or failed) and the platform player too.
  void untilSettled(const std::shared_ptr<DUDurodiAudioPlayer>& player) {
    // Either side can turn ready first, so both must have left Unknown; the idle run then delivers
    // callbacks that the status changes queued.
    ASSERT_TRUE(MainQueue::shared().runUntil([&] {
      const auto& item = player->avPlayerItem();
      return item && item->status.get() != PlayerItem::Status::Unknown &&
             player->avPlayer()->status.get() != platform::Player::Status::Unknown;
    }));
    MainQueue::shared().runUntilIdle();
  }
  // Until the whole file has arrived, so the clock alone decides how far it plays.
  void untilCached(const std::string& url) {
    ASSERT_TRUE(
        MainQueue::shared().runUntil([&] { return aa_cacheFileExistsWithURL(url).has_value(); }));
    MainQueue::shared().runUntilIdle();
  }
  // A player that plays `url` from its start, with the whole file there.
  std::shared_ptr<DUDurodiAudioPlayer> playing(const std::string& url) {
    auto player = make(recorder);
    player->setAutoPlay(true);
    player->replacePlayerItemURL(url);
    untilSettled(player);
    untilCached(url);
    // Lets the pending auto-play check run before the recorder is cleared, so it does not fire
    // inside a test. The sound plays on meanwhile, so the position is no longer 0 when this
    // returns.
    MainQueue::shared().advance(DUDurodiAudioPlayer::kAutoPlayCheck);
    recorder->clear();
    return player;
  }

  platform::testing::TestHome home;
  FakeService service;
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

TEST_F(DUDurodiAudioPlayerTest, AutoPlayReportsStatesInEitherReadinessOrder) {
  // The platform player turns ready before the streamed item: playing comes before ready.
  auto first = make(recorder);
  first->setAutoPlay(true);
  first->replacePlayerItemURL(three());
  untilSettled(first);
  EXPECT_EQ(recorder->events,
            (std::vector<std::string>{"state 0", "start", "state 2", "state 1", "end"}));
  EXPECT_TRUE(first->isPlaying());
  EXPECT_NEAR(first->duration(), 3, 0.05);
  recorder->clear();
  MainQueue::shared().advance(DUDurodiAudioPlayer::kAutoPlayCheck);
  EXPECT_TRUE(recorder->states.empty()) << "the check finds the sound running";

  // The item turns ready first: ready, then playing when the platform player is.
  first->cancelPlay();
  recorder->clear();
  // The platform player is held back for 5 s, so a ready item alone gives state 1 and no sound.
  MediaControls::setPlayerReadinessDelay(5);
  auto second = make(recorder);
  second->setAutoPlay(true);
  second->replacePlayerItemURL(five());
  ASSERT_TRUE(MainQueue::shared().runUntil(
      [&] { return second->avPlayerItem()->status.get() == PlayerItem::Status::ReadyToPlay; }));
  MainQueue::shared().runUntilIdle();
  EXPECT_EQ(recorder->states, (States{0, 1}));
  EXPECT_FALSE(second->isPlaying());
  MainQueue::shared().advance(5);
  EXPECT_EQ(recorder->states, (States{0, 1, 2}));
  EXPECT_TRUE(second->isPlaying());

  // An existing platform player starts the next item at once, before it is ready.
  recorder->clear();
  second->replacePlayerItemURL(three());
  // Checked right after the call, with no queue run between, so state 2 must be reported inside
  // replacePlayerItemURL itself.
  EXPECT_EQ(recorder->states, (States{0, 2}));
  untilSettled(second);
  EXPECT_EQ(recorder->states, (States{0, 2, 1}));
  EXPECT_EQ(platform::AudioSession::shared().category(), "playback");
  EXPECT_TRUE(platform::AudioSession::shared().isActive());
  EXPECT_TRUE(platform::AudioSession::shared().outputsToSpeaker());
}

TEST_F(DUDurodiAudioPlayerTest, PlayAndPauseReportOnlyRealChanges) {
  auto player = make(recorder);
  EXPECT_EQ(player->durationFormatString(), std::nullopt);
  player->replacePlayerItemURL(three());
  EXPECT_EQ(player->durationFormatString(), std::nullopt) << "not ready yet";
  untilSettled(player);
  EXPECT_EQ(recorder->states, (States{0, 1}));
  EXPECT_FALSE(player->isPlaying()) << "no auto-play";
  EXPECT_NEAR(player->duration(), 3, 0.05);
  EXPECT_EQ(player->durationFormatString(),
            DUDurodiAudioPlayer::formatStringFromSeconds(player->duration()));

  untilCached(three());  // an empty buffer would add its own pause
  // This pause finds nothing playing, and the repeated play and the repeated pause change nothing
  // either, so six calls give three states. The first start is 2, and the one after a pause is 3.
  player->pause();
  player->play();
  player->play();
  player->pause();
  player->pause();
  player->play();
  EXPECT_EQ(recorder->states, (States{0, 1, 2, 4, 3}));
  EXPECT_TRUE(player->isPlaying());
}

TEST_F(DUDurodiAudioPlayerTest, TheEndReportsFiveAndAPlayAfterItStartsOver) {
  auto player = playing(three());
  // playing() has already used up part of the three seconds, so 2.1 more are enough to reach the
  // end.
  MainQueue::shared().advance(2.1);
  EXPECT_EQ(recorder->states, (States{5}));
  EXPECT_FALSE(player->isPlaying());
  MainQueue::shared().advance(1);
  EXPECT_DOUBLE_EQ(player->avPlayer()->currentTime(), 0) << "silent at the start";
  player->play();
  EXPECT_EQ(recorder->states, (States{5, 3}));
  MainQueue::shared().advance(1);
  EXPECT_NEAR(player->avPlayer()->currentTime(), 1, 1e-6);
}

TEST_F(DUDurodiAudioPlayerTest, PositionReportsComeEveryFifthOfASecondFromOneObserver) {
  auto player = playing(five());
  // A report each 0.2 s gives 1.05 / 0.2 = 5.25, so five whole ticks; the extra 0.05 keeps the
  // fifth clear of the window's edge.
  MainQueue::shared().advance(1.05);
  ASSERT_EQ(recorder->times.size(), 5U);
  EXPECT_TRUE(std::is_sorted(recorder->times.begin(), recorder->times.end()));
  // currentTime() gives the last reported position, so it can trail the platform player by a
  // fraction of a tick.
  EXPECT_DOUBLE_EQ(player->currentTime(), recorder->times.back());

  // The next item keeps the earlier length until it is ready, and still one report a tick.
  player->replacePlayerItemURL(three());
  EXPECT_NEAR(player->duration(), 5, 0.05);
  untilSettled(player);
  EXPECT_NEAR(player->duration(), 3, 0.05);
  untilCached(three());
  recorder->clear();
  // An observer left over from the first item would double the count to ten.
  MainQueue::shared().advance(1.05);
  EXPECT_EQ(recorder->times.size(), 5U);
}

TEST_F(DUDurodiAudioPlayerTest, SeeksWaitForAReadyItemAndStopAtZero) {
  auto player = make(recorder);
  int calls = 0;
  player->seekToTime(2, [&] { ++calls; });  // no item at all
  player->replacePlayerItemURL(five());
  EXPECT_FALSE(player->seekToTime(2, [&] { ++calls; })) << "not ready yet";
  untilSettled(player);
  MainQueue::shared().advance(1);
  // A refused seek is dropped, not queued: its completion has not run even after the item became
  // ready and a second passed.
  EXPECT_EQ(calls, 0);
  EXPECT_DOUBLE_EQ(player->avPlayer()->currentTime(), 0);

  untilCached(five());
  // A negative time is clamped to 0, and the seek still counts as done, so its completion runs.
  EXPECT_TRUE(player->seekToTime(-3, [&] { ++calls; }));
  MainQueue::shared().runUntilIdle();
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(player->isPlaying()) << "a seek plays";
  EXPECT_EQ(recorder->states, (States{0, 1, 2})) << "and says so";
  player->seekToTime(2.5, [&] { ++calls; });
  MainQueue::shared().runUntilIdle();
  EXPECT_EQ(calls, 2);
  // The queue is run but the clock is not moved, so the position is exactly the sought one
  // although sound is running.
  EXPECT_DOUBLE_EQ(player->avPlayer()->currentTime(), 2.5);
  EXPECT_EQ(recorder->states, (States{0, 1, 2})) << "sound that ran on is no news";

  // A seek from a pause: the sound runs again, and the state says so.
  player->pause();
  EXPECT_TRUE(player->seekToTime(1));
  MainQueue::shared().runUntilIdle();
  EXPECT_TRUE(player->isPlaying());
  EXPECT_EQ(recorder->states, (States{0, 1, 2, 4, 3}));
}

TEST_F(DUDurodiAudioPlayerTest, AScrubStopsReportsAndResumesThemEveryHalfSecond) {
  auto player = playing(five());
  // Without a drag first the observer is still there: nothing starts.
  player->pause();
  recorder->clear();
  player->endSeekToTime();
  EXPECT_FALSE(player->isPlaying());
  EXPECT_TRUE(recorder->states.empty());

  player->play();
  player->willSeekToTime();
  EXPECT_FALSE(player->hasPositionObserver());
  MainQueue::shared().advance(1);
  EXPECT_TRUE(recorder->times.empty());
  player->endSeekToTime();
  EXPECT_TRUE(player->isPlaying());
  MainQueue::shared().advance(1.05);
  // After a scrub the reports come each 0.5 s, so 1.05 s holds two of them, where the 0.2 s
  // observer would give five.
  EXPECT_EQ(recorder->times.size(), 2U);
  // The play gives 3, and the scrub itself adds a pause, 4, and a resume, 3.
  EXPECT_EQ(recorder->states, (States{3, 4, 3}));
}

TEST_F(DUDurodiAudioPlayerTest, BufferingPausesAreSharedAndAPauseDuringOneSticks) {
  auto first = playing(five());
  auto otherRecorder = std::make_shared<Recorder>();
  auto second = DUDurodiAudioPlayer::initWithDelegate(otherRecorder);
  second->setAutoPlay(true);
  second->replacePlayerItemURL(three());
  untilSettled(second);
  untilCached(three());
  otherRecorder->clear();
  recorder->clear();

  // The order matters: the first stall takes the shared pause, and the second finds it running, so
  // that player reports a load start but keeps going.
  MediaControls::stallItem(*first->avPlayer());
  MediaControls::stallItem(*second->avPlayer());
  EXPECT_TRUE(DUDurodiAudioPlayer::isBufferingPauseRunning());
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"start"}));
  EXPECT_EQ(otherRecorder->events, (std::vector<std::string>{"start"}));
  EXPECT_FALSE(first->isPlaying()) << "the first pauses";
  EXPECT_TRUE(second->isPlaying()) << "the second leaves the pause to the first";

  // Still stalled after 2 s: the first restarts and begins another pause.
  MainQueue::shared().advance(DUDurodiAudioPlayer::kBufferingPause);
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"start", "end", "start"}));
  EXPECT_FALSE(first->isPlaying());
  MediaControls::refillItem(*first->avPlayer());
  MainQueue::shared().advance(DUDurodiAudioPlayer::kBufferingPause);
  EXPECT_TRUE(first->isPlaying());
  EXPECT_FALSE(DUDurodiAudioPlayer::isBufferingPauseRunning());
  EXPECT_TRUE(recorder->states.empty()) << "buffering changes no state";

  // A pause during a buffering pause is kept when it ends.
  MediaControls::stallItem(*first->avPlayer());
  first->pause();
  EXPECT_EQ(recorder->states, (States{4}));
  MediaControls::refillItem(*first->avPlayer());
  MainQueue::shared().advance(DUDurodiAudioPlayer::kBufferingPause);
  // The end of a buffering pause would otherwise restart the player. The explicit pause has to
  // win, while the shared flag must still clear so that later stalls can begin a pause.
  EXPECT_FALSE(first->isPlaying());
  EXPECT_FALSE(DUDurodiAudioPlayer::isBufferingPauseRunning());
  EXPECT_EQ(recorder->states, (States{4}));
}

TEST_F(DUDurodiAudioPlayerTest, AnInterruptionResumesOnlySoundThatWasPlaying) {
  struct Case {
    bool playingBefore;
    States expected;
  };
  // Sound that was playing is paused by the interruption, 4, and resumed after it, 3. In the other
  // case the 4 comes from the test's own pause, and the interruption adds nothing.
  for (const auto& c : {Case{true, {4, 3}}, Case{false, {4}}}) {
    auto player = playing(five());
    if (!c.playingBefore) player->pause();
    MediaControls::postInterruptionBegan();
    EXPECT_FALSE(player->isPlaying());
    MediaControls::postInterruptionEnded(true);
    EXPECT_EQ(recorder->states, c.expected) << c.playingBefore;
    EXPECT_EQ(player->isPlaying(), c.playingBefore);
    // Silences this player before the next round, which uses the same recorder and posts new
    // interruptions.
    player->cancelPlay();
  }
}

TEST_F(DUDurodiAudioPlayerTest, CancelPlaySilencesEverything) {
  // The body stops part way, so the file cannot complete and the download is still open when
  // cancelPlay() is called.
  service.on("GET", "/audio/slow\\.mp3",
             platform::testing::FakeAnswer::stalledMidBody(
                 MediaFixtures::read(home.path() / "five.mp3"), 8000));
  auto player = make(recorder);
  player->setAutoPlay(true);
  player->replacePlayerItemURL(service.url("/audio/slow.mp3"));
  ASSERT_TRUE(MainQueue::shared().runUntil([&] {
    const auto loader = aa_resourceLoader(player->avPlayerItem());
    return loader && loader->requestTask() && player->isPlaying();
  }));
  // Held weakly, so the test does not keep the task alive and can see its release at the end.
  std::weak_ptr<DUDurodiAVURLAssetRequestTask> task =
      aa_resourceLoader(player->avPlayerItem())->requestTask();
  recorder->clear();

  player->cancelPlay();
  EXPECT_EQ(recorder->states, (States{4}));
  ASSERT_FALSE(task.expired());
  EXPECT_TRUE(task.lock()->cancel()) << "the download stops";
  EXPECT_FALSE(player->avPlayer());
  EXPECT_FALSE(player->avPlayerItem());
  recorder->clear();
  // None of these calls may bring the player back or reach the delegate, as cancelPlay() has let
  // go of both the item and the platform player. The 3 s that follow would hold fifteen position
  // reports at 0.2 s each if an observer were left.
  player->play();
  player->pause();
  MediaControls::postInterruptionBegan();
  MediaControls::postInterruptionEnded(true);
  MainQueue::shared().advance(3);
  EXPECT_FALSE(player->isPlaying());
  EXPECT_TRUE(recorder->events.empty());
  EXPECT_TRUE(recorder->times.empty());
  EXPECT_TRUE(MainQueue::shared().runUntil([&] { return task.expired(); }))
      << "the download lets go once its transfer has ended";
}

TEST_F(DUDurodiAudioPlayerTest, NoAddressChangesNothingAndABadOneFails) {
  auto player = make(recorder);
  // Neither a missing nor an empty address may reach the loading steps: not even state 0 is
  // reported, and no platform player is made.
  player->replacePlayerItemURL(std::nullopt);
  player->replacePlayerItemURL("");
  EXPECT_TRUE(recorder->events.empty());
  EXPECT_FALSE(player->avPlayer());

  player->replacePlayerItemURL(service.url("/audio/missing.mp3"));
  ASSERT_TRUE(MainQueue::shared().runUntil([&] { return recorder->states.size() == 2; }));
  // A failed load still reports its end after its start, so a delegate that shows progress between
  // the two is not left waiting.
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"state 0", "start", "state 6", "end"}));
}

TEST_F(DUDurodiAudioPlayerTest, AFinishedFilePlaysFromTheCache) {
  auto first = playing(three());
  auto second = make(recorder);
  second->replacePlayerItemURL(three());
  // playing() has waited for the whole file to be cached, so the second player gets an item
  // without a resource loader.
  EXPECT_FALSE(aa_resourceLoader(second->avPlayerItem())) << "no download this time";
  untilSettled(second);
  EXPECT_EQ(second->avPlayerItem()->status.get(), PlayerItem::Status::ReadyToPlay);
  const auto requests = service.requests().size();
  MainQueue::shared().runUntilIdle();
  EXPECT_EQ(service.requests().size(), requests);
}

TEST_F(DUDurodiAudioPlayerTest, TimeTextsRoundUpAndDropHours) {
  struct Case {
    double seconds;
    const char* text;
  };
  // Seconds are rounded up before they are split, so 59.2 becomes 60 and carries into 01:00. 3725
  // s is 1 h 2 min 5 s and shows as 02:05. Negative and infinite values show as zero.
  for (const auto& c :
       {Case{59.2, "01:00"}, Case{3725, "02:05"}, Case{0, "00:00"}, Case{0.01, "00:01"},
        Case{-4, "00:00"}, Case{std::numeric_limits<double>::infinity(), "00:00"}}) {
    EXPECT_EQ(DUDurodiAudioPlayer::formatStringFromSeconds(c.seconds), c.text) << c.seconds;
  }
}

}  // namespace
