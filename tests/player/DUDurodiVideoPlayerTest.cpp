/*
 * Runs the video player against media files written to a test home, a fake web service and a
 * platform player whose stalls, failures and ends the tests trigger. A typical test sets sources,
 * plays one, waits on the main queue until loading is done, then advances the screen driver to let
 * timers and fades run. Results are read from the player, from its overlay and from a delegate
 * that records its calls. The buffering pause is state shared by all players, so it is reset
 * around every test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>

#include "platform/base/Device.h"
#include "platform/base/MainQueue.h"
#include "platform/driver/DriverCommands.h"
#include "platform/testing/FakeService.h"
#include "platform/testing/MediaControls.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/testing/ScreenDriver.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Display.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Slider.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "player/DUDurodiAVURLAsset.h"
#include "player/DUDurodiVideoPlayer.h"

using platform::MainQueue;
using platform::Player;
using platform::PlayerItem;
using platform::testing::MediaControls;
using platform::testing::MediaFixtures;

namespace {

// Each callback becomes a short string, so comparing one vector checks which calls came, how often
// and in what order.
class RecordingDelegate : public DUDurodiVideoPlayerDelegate {
 public:
  void videoPlayerDidBeginPlay(DUDurodiVideoPlayer&) override { events.push_back("begin"); }
  void videoPlayerDidEndPlay(DUDurodiVideoPlayer&) override { events.push_back("end"); }
  // Separate from begin and end: the first play of a new list reports only "begin", a resume
  // reports "playing", and reaching the end reports "end" without "paused".
  void videoPlayer(DUDurodiVideoPlayer&, bool playing) override {
    events.push_back(playing ? "playing" : "paused");
  }
  void videoPlayerWillEnterFullScreen(DUDurodiVideoPlayer&) override {
    events.push_back("will enter");
  }
  void videoPlayerDidEnterFullScreen(DUDurodiVideoPlayer&) override {
    events.push_back("did enter");
  }
  void videoPlayerWillExitFullScreen(DUDurodiVideoPlayer&) override {
    events.push_back("will exit");
  }
  void videoPlayerDidExitFullScreen(DUDurodiVideoPlayer&) override { events.push_back("did exit"); }
  void videoPlayerDidSelectAlbumsAtIndex(DUDurodiVideoPlayer&, long index) override {
    events.push_back("album " + std::to_string(index));
  }
  std::vector<std::string> events;
};

class DUDurodiVideoPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pause belongs to the class, not to one player, so a test that stops in the middle of a
    // stall would otherwise change how the next one buffers.
    DUDurodiVideoPlayer::resetBufferingPause();
    // Two minutes leave room for the seeks to 90 and 100 seconds that tests ask for.
    MediaFixtures::writeMp3(home.path() / "long.mp3", 120);
    MediaFixtures::writeMp3(home.path() / "other.mp3", 120);
    window = std::make_shared<platform::Window>(platform::Display::main().bounds());
    window->setRootViewController(std::make_shared<platform::ViewController>());
    // showInWindow takes no window, and its test expects the view under this one, so the window is
    // made key before a player exists.
    window->makeKeyAndVisible();
    player = DUDurodiVideoPlayer::initWithFrame({0, 64, 375, 211});
    player->setDelegate(delegate);
  }
  void TearDown() override { DUDurodiVideoPlayer::resetBufferingPause(); }

  std::string file(const char* name) { return "file://" + (home.path() / name).string(); }
  // Two different files, so that a switch of definition shows in the asset's address. Each call
  // builds new but equal models, which lets tests check that sources are compared by value.
  std::vector<DUDurodiVideoModel> twoDefinitions() {
    return {{10, "标清", file("long.mp3")}, {20, "高清", file("other.mp3")}};
  }
  // Plays until the platform player is ready and the item's time observer runs.
  void untilReady() {
    // Player and item turn ready independently, so both are awaited; the player comes first in the
    // condition because it is null until something plays. A failed assertion leaves only this
    // helper, and the calling test carries on.
    ASSERT_TRUE(MainQueue::shared().runUntil([&] {
      return player->player() && player->player()->status.get() == Player::Status::ReadyToPlay &&
             player->playerItem()->status.get() == PlayerItem::Status::ReadyToPlay;
    }));
    screen.settle();
  }
  // Collects the texts of the message views directly under the window. Comparing the whole vector
  // also proves that a message was shown once and not twice.
  std::vector<std::string> messages() {
    std::vector<std::string> out;
    for (const auto& view : window->subviews()) {
      if (auto hud = std::dynamic_pointer_cast<platform::ProgressHUD>(view)) {
        out.push_back(hud->label()->text());
      }
    }
    return out;
  }

  // Destroyed in reverse order: the player goes first, while the delegate, the window, the screen
  // and the files it used still exist.
  platform::testing::TestHome home;
  platform::testing::ScreenDriver screen;
  std::shared_ptr<platform::Window> window;
  std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
  std::shared_ptr<DUDurodiVideoPlayer> player;
};

TEST_F(DUDurodiVideoPlayerTest, AnIndexOutsideTheListPlaysTheFirstSource) {
  const auto sources = twoDefinitions();
  for (long index : {5L, -1L}) {
    // An equal list is ignored, so without this clearing the second turn would keep the video of
    // the first and prove nothing about index -1.
    player->setSources({});
    player->setSources(sources);
    player->playSourceAtIndex(index);
    ASSERT_TRUE(player->currentVideo());
    EXPECT_EQ(*player->currentVideo(), sources[0]) << index;
    EXPECT_EQ(player->playerView()->sourceButton()->currentAttributedTitle()->string(), "标清");
  }
  auto empty = DUDurodiVideoPlayer::initWithFrame({0, 0, 100, 100});
  empty->playSourceAtIndex(0, 30);
  EXPECT_FALSE(empty->player()) << "no sources: nothing";
}

TEST_F(DUDurodiVideoPlayerTest, TheSeekTimeAppliesToTheFirstPlayAfterNewSourcesOnly) {
  struct Case {
    double seek;
    double expectedStart;
  };
  // A start of half a second is dropped and one of a whole second is kept; a negative one means no
  // seek. The clock is not advanced before the position is read, so it is still the start.
  for (const auto& c : {Case{-1, 0}, Case{0.5, 0}, Case{1.0, 1.0}, Case{30, 30}}) {
    player->setSources({});
    player->setSources(twoDefinitions());
    delegate->events.clear();
    player->playSourceAtIndex(0, c.seek);
    untilReady();
    EXPECT_NEAR(player->player()->currentTime(), c.expectedStart, 0.01) << c.seek;
    EXPECT_TRUE(player->isPlaying.get());
    EXPECT_EQ(delegate->events, std::vector<std::string>{"begin"});
  }
  screen.advance(2);
  // The last case started at 30 and two seconds have passed, so playback is near 32. Staying under
  // 40 shows that the 90 was ignored, and the event is a resume, not a new beginning.
  player->playSourceAtIndex(0, 90);  // same list, same player: no seek
  screen.settle();
  EXPECT_LT(player->player()->currentTime(), 40);
  EXPECT_EQ(delegate->events.back(), "playing");
}

TEST_F(DUDurodiVideoPlayerTest, ASwitchOfDefinitionGoesBackFiveSecondsOrToTheStart) {
  // A switch steps back five seconds but not below zero: 3.5 - 5 gives 0, and 100 - 5 gives 95.
  for (const auto& [at, expected] : {std::pair{3.5, 0.0}, std::pair{100.0, 95.0}}) {
    player->setSources({});
    player->setSources(twoDefinitions());
    player->playSourceAtIndex(0, at);
    untilReady();
    // Kept for an identity check at the end: a switch replaces the item inside the platform
    // player, not the player itself.
    const auto platformPlayer = player->player();
    player->prepareForPlaySource(twoDefinitions()[1]);
    EXPECT_TRUE(player->isLoading());
    EXPECT_FALSE(player->playerView()->playButton()->isEnabled());
    // The play button comes back when the new item can play, so the position is read at that
    // point, before playback moves on.
    ASSERT_TRUE(MainQueue::shared().runUntil(
        [&] { return player->playerView()->playButton()->isEnabled(); }));
    EXPECT_NEAR(player->player()->currentTime(), expected, 0.01) << at;
    // The spinner may outlast the disabled button by up to one buffering pause, so it is checked
    // only after that time.
    screen.advance(DUDurodiVideoPlayer::kBufferingPause);
    EXPECT_FALSE(player->isLoading());
    EXPECT_EQ(player->player(), platformPlayer) << "one platform player per list";
    EXPECT_EQ(player->player()->currentItem()->asset()->url(), file("other.mp3"));
    EXPECT_TRUE(player->playerView()->playButton()->isEnabled());
  }
  delegate->events.clear();
  // An equal model of the current video causes no reload and no spinner; it only resumes.
  player->prepareForPlaySource(twoDefinitions()[1]);  // the one playing
  EXPECT_FALSE(player->isLoading());
  EXPECT_EQ(delegate->events, std::vector<std::string>{"playing"});
}

TEST_F(DUDurodiVideoPlayerTest, ChangedSourcesForgetTheCurrentVideoAndPauseOnce) {
  player->setSources(twoDefinitions());
  player->playSourceAtIndex(0);
  untilReady();
  delegate->events.clear();
  player->setSources(twoDefinitions());
  EXPECT_TRUE(delegate->events.empty()) << "an equal list changes nothing";
  // A list that differs drops the platform player and the current video with a single "paused".
  // Auto play stays on, so the next source starts by itself once ready.
  player->setSources({twoDefinitions()[1]});
  EXPECT_EQ(delegate->events, std::vector<std::string>{"paused"});
  EXPECT_FALSE(player->player());
  EXPECT_FALSE(player->currentVideo());
  EXPECT_TRUE(player->isAutoPlaying());
  player->playSourceAtIndex(0);
  untilReady();
  EXPECT_TRUE(player->isPlaying.get()) << "a new platform player plays again";
}

TEST_F(DUDurodiVideoPlayerTest, TheTimeObserverReportsPositionAndTheEndRewinds) {
  player->setSources(twoDefinitions());
  player->playSourceAtIndex(0);
  untilReady();
  EXPECT_NEAR(player->duration(), 120, 0.1);
  EXPECT_EQ(player->playerView()->durationLabel()->text(),
            DUDurodiVideoPlayer::formatStringFromSeconds(player->duration()));
  std::vector<double> times;
  player->currentTime.observe([&](double t, double) { times.push_back(t); });
  screen.advance(3);
  ASSERT_FALSE(times.empty());
  EXPECT_NEAR(times.back(), 3, 0.2);
  EXPECT_EQ(player->playerView()->currentTimeLabel()->text(), "00:03");

  delegate->events.clear();
  double timeAtStop = -1;
  // Reads the position during the change to stopped, because only that shows the order: a rewind
  // done after the stop would leave a time other than 0 here.
  player->isPlaying.observe([&](bool playing, bool) {
    if (!playing) timeAtStop = player->currentTime.get();
  });
  MediaControls::endItem(*player->player());
  screen.settle();
  // The end replaces the pause event; an extra "paused" would make a listener handle the same stop
  // twice.
  EXPECT_EQ(delegate->events, std::vector<std::string>{"end"});
  EXPECT_FALSE(player->isPlaying.get());
  EXPECT_FALSE(player->playerView()->isPlaying());
  EXPECT_NEAR(timeAtStop, 0, 0.01) << "rewound before the stop: a finished video keeps its start";
  EXPECT_NEAR(player->player()->currentTime(), 0, 0.01);
  EXPECT_EQ(player->playerView()->currentTimeLabel()->text(), "00:00");
}

TEST_F(DUDurodiVideoPlayerTest, AZeroWidthSliderStillGetsAnInterval) {
  // An empty frame leaves the slider no width from which to work out how often time should be
  // reported.
  auto narrow = DUDurodiVideoPlayer::initWithFrame({0, 0, 0, 0});
  narrow->setSources(twoDefinitions());
  narrow->playSourceAtIndex(0);
  // untilReady waits for the fixture's player, so this one needs its own wait.
  ASSERT_TRUE(MainQueue::shared().runUntil([&] {
    return narrow->playerItem()->status.get() == PlayerItem::Status::ReadyToPlay &&
           narrow->player()->status.get() == Player::Status::ReadyToPlay;
  }));
  int ticks = 0;
  narrow->currentTime.observe([&](double, double) { ++ticks; });
  screen.advance(1);
  // Between 5 and 15 reports in one second means roughly one every 0.07 to 0.2 seconds: neither a
  // standstill nor a flood.
  EXPECT_GE(ticks, 5);
  EXPECT_LE(ticks, 15);
}

TEST_F(DUDurodiVideoPlayerTest, TimeTexts) {
  // Fractions round up, so 0.2 shows as one second. The form with hours begins at 59 minutes, not
  // at 60: 3539 is 58:59, while 3540 is 00:59:00. 3661 is one hour, one minute and one second.
  const std::vector<std::pair<double, std::string>> cases = {{0.2, "00:01"},     {59, "00:59"},
                                                             {3539, "58:59"},    {3540, "00:59:00"},
                                                             {3661, "01:01:01"}, {0, "00:00"}};
  for (const auto& [seconds, text] : cases) {
    EXPECT_EQ(DUDurodiVideoPlayer::formatStringFromSeconds(seconds), text) << seconds;
  }
}

TEST_F(DUDurodiVideoPlayerTest, BufferingIsSharedByEveryPlayer) {
  player->setSources(twoDefinitions());
  player->playSourceAtIndex(0);
  untilReady();
  // The first play goes through a buffering pause too. It has to run out, or the stall below could
  // not be told apart from it.
  screen.advance(DUDurodiVideoPlayer::kBufferingPause);  // the first play's spinner
  EXPECT_FALSE(DUDurodiVideoPlayer::isBufferingPauseRunning());
  MediaControls::stallItem(*player->player());
  screen.settle();
  EXPECT_TRUE(DUDurodiVideoPlayer::isBufferingPauseRunning());
  EXPECT_TRUE(player->isLoading());
  EXPECT_EQ(player->player()->rate(), 0);

  // The first player holds the shared pause at this point. A second one that stalls may show its
  // spinner, but it must not stop, as only one pause runs at a time.
  auto second = DUDurodiVideoPlayer::initWithFrame({0, 300, 375, 211});
  second->setSources({{10, "标清", file("other.mp3")}});
  second->playSourceAtIndex(0);
  ASSERT_TRUE(MainQueue::shared().runUntil([&] {
    return second->player() && second->player()->status.get() == Player::Status::ReadyToPlay;
  }));
  MediaControls::stallItem(*second->player());
  screen.settle();
  EXPECT_TRUE(second->isLoading()) << "its spinner shows";
  EXPECT_EQ(second->player()->rate(), 1) << "but it is not paused";

  // Refilling alone is not enough: the pause runs its full length before the player resumes, the
  // spinner goes and the shared state is free again.
  MediaControls::refillItem(*player->player());
  screen.advance(DUDurodiVideoPlayer::kBufferingPause);
  EXPECT_FALSE(DUDurodiVideoPlayer::isBufferingPauseRunning());
  EXPECT_EQ(player->player()->rate(), 1);
  EXPECT_FALSE(player->isLoading());
}

TEST_F(DUDurodiVideoPlayerTest, BarsHideAfterSixSecondsAndTapsPauseForASecond) {
  player->setSources(twoDefinitions());
  player->playSourceAtIndex(0);
  untilReady();
  const auto& overlay = *player->playerView();
  // 5.9 and then 6.1 seconds enclose the moment at which the bars hide.
  screen.advance(5.9);
  EXPECT_FALSE(overlay.isHideBottomView());
  screen.advance(0.2);
  EXPECT_TRUE(overlay.isHideBottomView());
  EXPECT_TRUE(overlay.isHideTopView());

  // A tap that shows the bars also switches the recognizer off for a second, so a quick second tap
  // cannot hide them at once.
  player->tapGesture();
  EXPECT_FALSE(overlay.isHideBottomView());
  EXPECT_FALSE(player->tapRecognizer()->isEnabled());
  screen.advance(1);
  EXPECT_TRUE(player->tapRecognizer()->isEnabled());
  // Seven seconds after the tap in total, so the six-second countdown must have started anew with
  // it.
  screen.advance(6);
  EXPECT_TRUE(overlay.isHideBottomView()) << "shown bars hide again";

  // With the episode list open, a tap is spent on closing it. The recognizer stays on, so the next
  // tap works immediately.
  player->playerView()->setShowAlbumsView(true);
  player->tapGesture();
  EXPECT_FALSE(overlay.isShowAlbumsViwe());
  EXPECT_TRUE(player->tapRecognizer()->isEnabled()) << "closing the list only";
}

TEST_F(DUDurodiVideoPlayerTest, FullScreenTurnsTheViewAndComesBack) {
  window->addSubview(player->view());
  player->fullScreenMode();
  EXPECT_TRUE(player->isFullScreenMode.get());
  screen.advance(DUDurodiVideoPlayer::kFadeDuration);
  // Turned a quarter, the 667 × 375 view covers the screen.
  const auto bounds = player->view()->bounds();
  EXPECT_DOUBLE_EQ(bounds.width(), 667);
  EXPECT_DOUBLE_EQ(bounds.height(), 375);
  // The frame is the box around the turned view, so width and height trade places compared with
  // the bounds. The rotation leaves small rounding errors, hence the tolerance.
  const auto frame = player->view()->frame();
  EXPECT_NEAR(frame.minX(), 0, 1e-9);
  EXPECT_NEAR(frame.minY(), 0, 1e-9);
  EXPECT_NEAR(frame.width(), 375, 1e-9);
  EXPECT_NEAR(frame.height(), 667, 1e-9);
  EXPECT_EQ(player->playerView()->frame().width(), 667);
  EXPECT_EQ(player->playerView()->frame().height(), 375);
  // In a plain rotation a is the cosine and b the sine, so atan2(b, a) gives the angle; the sign
  // matters, as a quarter turn the other way would give minus half pi.
  EXPECT_NEAR(std::atan2(player->view()->transform().b, player->view()->transform().a),
              std::numbers::pi / 2, 1e-9);
  EXPECT_TRUE(platform::Application::shared().isStatusBarHidden());
  EXPECT_TRUE(player->playerView()->isFullScreen());
  EXPECT_FALSE(player->playerView()->sourceButton()->isHidden());
  EXPECT_TRUE(player->playerView()->fullScreenButton()->isHidden());

  // In full screen, back means leaving that mode. The flag falls at once, while frame, transform
  // and status bar are checked after the fade.
  player->backAction();
  EXPECT_FALSE(player->isFullScreenMode.get());
  screen.advance(DUDurodiVideoPlayer::kFadeDuration);
  EXPECT_EQ(player->view()->frame(), (platform::Rect{0, 64, 375, 211}));
  EXPECT_EQ(player->view()->transform(), platform::Transform::identity());
  EXPECT_FALSE(platform::Application::shared().isStatusBarHidden());
  // Each "will" must come before its "did", and entering must be complete before leaving begins.
  EXPECT_EQ(delegate->events,
            (std::vector<std::string>{"will enter", "did enter", "will exit", "did exit"}));
}

TEST_F(DUDurodiVideoPlayerTest, WindowModeFloatsFadesAndFollowsFrames) {
  // Moving to a frame applies only to a floating player; an embedded one keeps the place its
  // parent gave it.
  player->animateToFrame({0, 100, 375, 211});
  EXPECT_EQ(player->view()->frame().minY(), 64) << "not floating: unchanged";
  player->setHideCloseButton(false);
  player->showInWindow();
  EXPECT_EQ(player->view()->superview(), window);
  EXPECT_TRUE(player->isShowInWindowMode());
  EXPECT_FALSE(player->playerView()->closeButton()->isHidden());
  player->animateToFrame({0, 100, 375, 211});
  screen.advance(0.2);
  EXPECT_EQ(player->view()->frame().minY(), 100);
  EXPECT_EQ(player->playerView()->frame().height(), 211);

  // The mode ends at once, but the view stays in the window until the fade is over, so the two are
  // checked on either side of the advance.
  player->dismiss();
  EXPECT_FALSE(player->isShowInWindowMode());
  screen.advance(DUDurodiVideoPlayer::kFadeDuration);
  EXPECT_FALSE(player->view()->superview());

  auto embedded = DUDurodiVideoPlayer::initWithFrame({0, 0, 375, 211});
  window->addSubview(embedded->view());
  embedded->dismiss();
  // A whole second goes by so that a delayed removal would show up too.
  screen.advance(1);
  EXPECT_EQ(embedded->view()->superview(), window) << "outside window mode the view stays";
}

TEST_F(DUDurodiVideoPlayerTest, AnUnplayableSourceSaysSo) {
  // Set before the play, since that is when the platform player is made. The delay holds it in the
  // state where play is disabled long enough to test that state.
  MediaControls::setPlayerReadinessDelay(1);
  player->setSources(twoDefinitions());
  player->playSourceAtIndex(0);
  EXPECT_FALSE(player->playerView()->playButton()->isEnabled());
  player->playAction();  // not ready: nothing
  EXPECT_FALSE(player->isPlaying.get());
  // Here the platform player itself fails, not its item. The button must stay disabled, because
  // there is nothing left to play.
  MediaControls::failPlayer(*player->player());
  screen.settle();
  EXPECT_EQ(messages(), std::vector<std::string>{"当前视频资源不可播放"});
  EXPECT_FALSE(player->isLoading());
  EXPECT_FALSE(player->playerView()->playButton()->isEnabled());
}

TEST_F(DUDurodiVideoPlayerTest, AStreamedVideoThatFailsStopsWaitingAndSaysSo) {
  platform::testing::FakeService service;
  service.on("GET", "/v/missing.f20.mp4", platform::testing::FakeAnswer::empty(404));
  player->setSources({{20, "高清", service.url("/v/missing.f20.mp4")}});
  player->playSourceAtIndex(0);
  ASSERT_TRUE(MainQueue::shared().runUntil(
      [&] { return player->playerItem()->status.get() == PlayerItem::Status::Failed; }));
  // The item's status changes first; settling lets the player's reaction to it run before the
  // message is read.
  screen.settle();
  EXPECT_EQ(messages(), std::vector<std::string>{"当前视频资源不可播放"});
  EXPECT_FALSE(player->isLoading());
  EXPECT_FALSE(player->playerView()->isPlaying());
  EXPECT_FALSE(DUDurodiVideoPlayer::isBufferingPauseRunning()) << "others may pause again";
  // Three pause lengths give a buffering step left over from the start time to fire again, which
  // would bring the spinner back and block other players.
  screen.advance(3 * DUDurodiVideoPlayer::kBufferingPause);
  EXPECT_FALSE(player->isLoading()) << "no buffering step starts again";
  EXPECT_FALSE(DUDurodiVideoPlayer::isBufferingPauseRunning());
}

// The answer may beat the player's readiness: a player that becomes ready after its item
// failed starts nothing.
TEST_F(DUDurodiVideoPlayerTest, AStreamedVideoThatFailsBeforeThePlayerIsReadyStaysStopped) {
  MediaControls::setPlayerReadinessDelay(1);
  platform::testing::FakeService service;
  service.on("GET", "/v/missing.f20.mp4", platform::testing::FakeAnswer::empty(404));
  player->setSources({{20, "高清", service.url("/v/missing.f20.mp4")}});
  player->playSourceAtIndex(0);
  ASSERT_TRUE(MainQueue::shared().runUntil(
      [&] { return player->playerItem()->status.get() == PlayerItem::Status::Failed; }));
  // Guards the premise: had the player turned ready already, this would test the other order and
  // pass for the wrong reason.
  ASSERT_NE(player->player()->status.get(), Player::Status::ReadyToPlay);
  screen.advance(1);
  ASSERT_EQ(player->player()->status.get(), Player::Status::ReadyToPlay);
  EXPECT_FALSE(player->playerView()->isPlaying());
  EXPECT_FALSE(player->isPlaying.get());
  EXPECT_FALSE(player->isLoading());
  // The failure and the late readiness together still produce one message.
  EXPECT_EQ(messages(), std::vector<std::string>{"当前视频资源不可播放"});
}

// The other order: the player turned ready and plays, then the answer fails the item. It
// stops, and no tap on play plays it again.
TEST_F(DUDurodiVideoPlayerTest, AStreamedVideoThatFailsAfterThePlayerIsReadyStops) {
  platform::testing::FakeService service;
  auto missing = platform::testing::FakeAnswer::empty(404);
  // The service holds its answer back until releaseHeld, so the player is certain to be ready
  // before the item can fail.
  missing.held = true;
  service.on("GET", "/v/missing.f20.mp4", missing);
  player->setSources({{20, "高清", service.url("/v/missing.f20.mp4")}});
  player->playSourceAtIndex(0);
  ASSERT_TRUE(MainQueue::shared().runUntil([&] {
    return player->player() && player->player()->status.get() == Player::Status::ReadyToPlay;
  }));
  ASSERT_NE(player->playerItem()->status.get(), PlayerItem::Status::Failed);
  service.releaseHeld();
  ASSERT_TRUE(MainQueue::shared().runUntil(
      [&] { return player->playerItem()->status.get() == PlayerItem::Status::Failed; }));
  screen.settle();
  EXPECT_EQ(messages(), std::vector<std::string>{"当前视频资源不可播放"});
  // The checks come before the tap, so the first turn sees the state right after the failure and
  // the next two the state after a tap on play.
  for (int tap = 0; tap < 3; ++tap) {
    SCOPED_TRACE(tap);
    EXPECT_FALSE(player->playerView()->isPlaying());
    EXPECT_FALSE(player->isPlaying.get());
    EXPECT_EQ(player->player()->rate(), 0);
    player->playAction();
    screen.settle();
  }
}

TEST_F(DUDurodiVideoPlayerTest, NewSourcesCancelTheDroppedVideosDownload) {
  // 2048 shifted by 20 is 2^31, one more than a 32-bit int can hold, hence the unsigned long long
  // literal.
  platform::Device::current().setFreeDiskSpace(2048ULL << 20);
  platform::testing::FakeService service;
  MediaFixtures::writeMp4(home.path() / "clip.mp4", 2, 160, 120, true);
  // The body stops after its first part, so the download is still open when the sources change; a
  // complete answer would leave nothing to cancel.
  service.on("GET", "/v/abc.f30.mp4",
             platform::testing::FakeAnswer::stalledMidBody(
                 MediaFixtures::read(home.path() / "clip.mp4"), 1000));
  player->setSources({{30, "超清", service.url("/v/abc.f30.mp4")}});
  player->playSourceAtIndex(0);
  auto loader = aa_resourceLoader(player->playerItem());
  ASSERT_TRUE(loader);
  // The request exists only once loading is under way, so the test waits for it before using the
  // task.
  ASSERT_TRUE(MainQueue::shared().runUntil([&] { return loader->requestTask() != nullptr; }));
  auto task = loader->requestTask();
  EXPECT_FALSE(task->cancel());
  player->setSources(twoDefinitions());
  EXPECT_TRUE(task->cancel());
}

TEST_F(DUDurodiVideoPlayerTest, ADamagedDownloadedFileOffersToDownloadAgain) {
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // player opens it.
  std::ofstream(home.path() / "broken.mp4") << "not a video";
  std::vector<std::string> asked;
  player->setRedownloadAction([&](const std::string& url) { asked.push_back(url); });
  player->setSources({{1, "原始", file("broken.mp4")}});
  // Shown in the window so that the dismissal can be seen: accepting the offer must also take the
  // view out again after the fade.
  player->showInWindow();
  player->playSourceAtIndex(0);
  ASSERT_TRUE(MainQueue::shared().runUntil([&] { return screen.visibleAlert() != nullptr; }));
  EXPECT_EQ(screen.visibleAlert()->title(), std::optional<std::string>("视频文件损坏"));
  // Accepting hands the address of the damaged file to the callback and drops the platform player,
  // which could do nothing more with it.
  ASSERT_TRUE(screen.answerAlert("确定"));
  screen.advance(DUDurodiVideoPlayer::kFadeDuration);
  EXPECT_EQ(asked, std::vector<std::string>{file("broken.mp4")});
  EXPECT_FALSE(player->player());
  EXPECT_FALSE(player->view()->superview());
}

TEST_F(DUDurodiVideoPlayerTest, EpisodesAreReportedByPosition) {
  // Both episodes have the same title, so a search by title would answer 0; the report must follow
  // the chosen row. The second is locked and is reported all the same.
  auto a = std::make_shared<DUDurodiAlbumsModel>(DUDurodiAlbumsModel{"one", false});
  auto b = std::make_shared<DUDurodiAlbumsModel>(DUDurodiAlbumsModel{"one", true});
  player->setAlbums({a, b});
  player->playerView()->didSelectRowAtIndexPath(*player->playerView()->albumsTableView(),
                                                platform::IndexPath::forRow(1, 0));
  EXPECT_EQ(delegate->events, std::vector<std::string>{"album 1"});
}

}  // namespace

namespace {

// `drag video-slider DX 0` as the program runs it: the finger goes down, moves and lifts in one
// step, and time passes before the seeks are answered (the time observer runs meanwhile).
TEST_F(DUDurodiVideoPlayerTest, ADragOfTheSliderInOneStepSeeksWhereTheThumbWasLeft) {
  // A short video, as a course's is: its time observer runs every few hundredths of a second.
  MediaFixtures::writeMp3(home.path() / "short.mp3", 6);
  // The driver looks for controls on the screen, so the view must be in the window before the
  // slider can be found by name.
  window->addSubview(player->view());
  player->setSources({{10, "标清", file("short.mp3")}});
  player->playSourceAtIndex(0);
  untilReady();
  screen.advance(1);
  // playAction toggles, so this call pauses. Standing still, the thumb has a known place to be
  // dragged from.
  player->playAction();  // paused near 1 s, the bars still shown
  ASSERT_FALSE(player->isPlaying.get());
  const double paused = player->player()->currentTime();
  auto slider = std::dynamic_pointer_cast<platform::Slider>(screen.findName("video-slider"));
  ASSERT_TRUE(slider);
  // Ahead 60 points, then back 60: where the thumb is left when the finger lifts, and the
  // place it started from again.
  for (const int dx : {60, -60}) {
    SCOPED_TRACE(dx);
    std::string error;
    ASSERT_EQ(platform::DriverCommands::run(screen, "drag",
                                            "video-slider " + std::to_string(dx) + " 0", error),
              true)
        << error;
    // Read directly after the lift: once time passes, the time observer moves the thumb along with
    // playback.
    const double left = slider->value();
    if (dx > 0) {
      // The slider spans 6 seconds, so 60 points are worth about 360 / width seconds. That is more
      // than one as long as it is narrower than 360 points, and it shares a 375-point bar with
      // labels and buttons.
      EXPECT_GT(left, paused + 1) << "60 points of a slider for 6 s";
    } else {
      // Playback ran for 0.2 seconds between the two drags, so the way back ends slightly ahead of
      // the first pause; half a second allows for that.
      EXPECT_NEAR(left, paused, 0.5);
    }
    // Time for the seek to be answered and for the observer to report. Playback moves on by as
    // much meanwhile, which the 0.3 below allows for.
    screen.advance(0.2);
    EXPECT_NEAR(player->player()->currentTime(), left, 0.3);
    EXPECT_NEAR(slider->value(), player->player()->currentTime(), 0.1);
    EXPECT_TRUE(player->isPlaying.get()) << "a lifted finger plays on";
    // Pauses again, so that the second drag also starts from a standing thumb.
    player->playAction();
  }
}

// A person finds the overlay's parts by name: a drag on the slider seeks, a tap on the video
// brings faded bars back, and the back button then leaves full screen.
TEST_F(DUDurodiVideoPlayerTest, NamedControlsSeekAndLeaveAFadedFullScreen) {
  window->addSubview(player->view());
  player->setSources(twoDefinitions());
  player->playSourceAtIndex(0);
  untilReady();
  auto slider = screen.findName("video-slider");
  ASSERT_TRUE(slider);
  const auto width = slider->bounds().width();
  // Starts two points from the left end, where the thumb sits at the beginning, and ends at half
  // the width, about 60 of 120 seconds. The check for more than 30 leaves room for the thumb's own
  // size.
  ASSERT_TRUE(screen
                  .drag(slider, {2, slider->bounds().height() / 2},
                        {width / 2, slider->bounds().height() / 2})
                  .delivered);
  screen.settle();
  EXPECT_GT(player->player()->currentTime(), 30) << "about the middle of 120 s";

  player->fullScreenMode();
  screen.advance(DUDurodiVideoPlayer::kHideBarsAfter + 1);
  ASSERT_TRUE(player->playerView()->isHideTopView()) << "the bars have faded";
  // A faded button can still be found by name but takes no touch. This is why the bars must be
  // brought back by a tap on the overlay before back can work.
  EXPECT_FALSE(screen.tap(screen.findName("video-back")).delivered);
  ASSERT_TRUE(screen.tap(screen.findName("video-overlay")).delivered);
  EXPECT_FALSE(player->playerView()->isHideTopView());
  ASSERT_TRUE(screen.tap(screen.findName("video-back")).delivered);
  screen.advance(DUDurodiVideoPlayer::kFadeDuration);
  EXPECT_FALSE(player->isFullScreenMode.get());
}

}  // namespace
