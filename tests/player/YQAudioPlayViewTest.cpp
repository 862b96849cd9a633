/*
 * Drives an audio row from tap to teardown, with sound files served locally and time moved by
 * hand. A tap posts a notice that makes other rows stop, then shows a loading indicator until the
 * item is ready, after which the row plays and its slider and length text follow the item. The
 * fixture records the payload of each notice, so tests can count fresh starts and show that
 * pausing and resuming post none. Player items change state through the main queue, so tests wait
 * for a state and then run the queue until idle before looking at the view.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/base/Device.h"
#include "platform/base/MainQueue.h"
#include "platform/base/NotificationCenter.h"
#include "platform/media/AudioSession.h"
#include "platform/testing/FakeService.h"
#include "platform/testing/MediaControls.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/testing/ScreenDriver.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Display.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Slider.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "player/DUDurodiAVURLAsset.h"
#include "player/DUDurodiAVURLAssetRequestTask.h"
#include "player/DUDurodiAudioPlayer.h"
#include "player/DUDurodiFile.h"
#include "player/YQAudioPlayView.h"

using platform::MainQueue;
using platform::PlayerItem;
using platform::testing::FakeAnswer;
using platform::testing::MediaControls;
using platform::testing::MediaFixtures;

namespace {

class YQAudioPlayViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // 2048 × 2^20 bytes, or 2 GiB, so the reported free space is the same in each test.
    platform::Device::current().setFreeDiskSpace(2048ULL << 20);
    MediaFixtures::writeMp3(home.path() / "story.mp3", 6);
    service.serveFile("/audio/story\\.mp3", MediaFixtures::read(home.path() / "story.mp3"));
    // The same bytes under a second address: rows using the two differ only in their address.
    service.serveFile("/audio/other\\.mp3", MediaFixtures::read(home.path() / "story.mp3"));
    window = std::make_shared<platform::Window>(platform::Display::main().bounds());
    window->setRootViewController(std::make_shared<platform::ViewController>());
    window->makeKeyAndVisible();
    root = window->rootViewController()->view();
    stops = std::make_shared<int>(0);
    platform::NotificationCenter::defaultCenter().addObserver(
        YQAudioPlayView::kShouldDownNotification, stops,
        [this](const platform::Notification& note) { posted.push_back(note.userInfo); });
  }

  // A view as the content rows hold it: 50 high, 10 from either side.
  std::shared_ptr<YQAudioPlayView> rowView(double y, const std::string& path) {
    auto view = YQAudioPlayView::init();
    view->setFrame({10, y, 355, 50});
    root->addSubview(view);
    view->setAudioUrl(service.url(path));
    screen.layout();
    return view;
  }
  // A failed ASSERT in here leaves only this helper, not the test that called it. The final run
  // until idle lets work queued by the state change, such as removing the indicator, finish before
  // the caller checks.
  void untilPlaying(const std::shared_ptr<YQAudioPlayView>& view) {
    ASSERT_TRUE(MainQueue::shared().runUntil([&] {
      return view->avPlayerItem() &&
             view->avPlayerItem()->status.get() == PlayerItem::Status::ReadyToPlay &&
             view->isPlaying();
    }));
    MainQueue::shared().runUntilIdle();
  }
  std::vector<std::string> messages() {
    std::vector<std::string> out;
    for (const auto& view : window->subviews()) {
      // Messages are found as HUD views directly in the window, so one that has already been
      // removed is not listed.
      if (auto hud = std::dynamic_pointer_cast<platform::ProgressHUD>(view)) {
        out.push_back(hud->label()->text());
      }
    }
    return out;
  }

  platform::testing::TestHome home;
  platform::testing::FakeService service;
  platform::testing::ScreenDriver screen;
  std::shared_ptr<platform::Window> window;
  std::shared_ptr<platform::View> root;
  std::shared_ptr<int> stops;
  std::vector<nlohmann::json> posted;
};

TEST_F(YQAudioPlayViewTest, ATapLoadsPlaysAndShowsTheLength) {
  auto view = rowView(100, "/audio/story.mp3");
  view->setDuration("05:00");
  EXPECT_EQ(view->dateLabel()->text(), "05:00");
  const platform::Rect icon{20, 12.5, 25, 25};
  EXPECT_EQ(view->playingView()->frame(), icon);
  // The resulting width of 235 returns below as the divisor of the progress interval.
  EXPECT_EQ(view->playSlider()->frame().width(), 355 - 120);
  EXPECT_FALSE(view->playSlider()->isEnabled());
  EXPECT_EQ(view->layer().cornerRadius(), 25);

  ASSERT_TRUE(screen.tap(view->playingView()));
  ASSERT_EQ(posted.size(), 1U);
  EXPECT_EQ(posted[0], (nlohmann::json{{"object", "all"}}));
  ASSERT_TRUE(view->loadingView());
  EXPECT_TRUE(view->playingView()->isHidden());
  EXPECT_EQ(view->loadingView()->frame(), view->playingView()->frame());
  untilPlaying(view);
  EXPECT_FALSE(view->loadingView());
  EXPECT_FALSE(view->playingView()->isHidden());
  EXPECT_TRUE(view->playingView()->isAnimating());
  // The file is made six seconds long, but time texts round up, so a real length slightly above 6
  // reads 00:07.
  EXPECT_EQ(view->dateLabel()->text(), "00:07") << "the item's own length replaces the text";
  EXPECT_EQ(platform::AudioSession::shared().category(), "playback");
  ASSERT_TRUE(view->progressInterval());
  // The interval is the time in which the thumb moves half a point: for about 6 seconds over 235
  // points, 0.5 × 6 / 235 ≈ 0.013 seconds.
  EXPECT_NEAR(*view->progressInterval(), 0.5 * view->avPlayerItem()->duration() / 235, 1e-9);

  // The cache file shows that the download is complete, so moving the clock by three seconds
  // cannot run past the loaded data.
  ASSERT_TRUE(MainQueue::shared().runUntil(
      [&] { return aa_cacheFileExistsWithURL(service.url("/audio/story.mp3")).has_value(); }));
  screen.advance(3);
  // The slider holds a fraction of the length, not seconds: 3 of about 6 is near 0.5.
  EXPECT_NEAR(view->playSlider()->value(), 3 / view->avPlayerItem()->duration(), 0.02);
}

TEST_F(YQAudioPlayViewTest, WithoutAnAddressTapsDoNothing) {
  auto view = YQAudioPlayView::init();
  view->setFrame({10, 100, 355, 50});
  root->addSubview(view);
  screen.layout();
  // The tap itself is accepted by the view; it is the missing address that makes it do nothing.
  ASSERT_TRUE(screen.tap(view->playingView()));
  EXPECT_FALSE(view->avPlayer());
  EXPECT_FALSE(view->loadingView());
  EXPECT_TRUE(posted.empty());
  EXPECT_EQ(view->dateLabel()->text(), "  ");
}

TEST_F(YQAudioPlayViewTest, OneViewPlaysAtATime) {
  auto a = rowView(100, "/audio/story.mp3");
  auto b = rowView(200, "/audio/other.mp3");
  ASSERT_TRUE(screen.tap(a->playingView()));
  untilPlaying(a);
  // Moves the first row off zero, otherwise the later check that it starts over would prove
  // nothing.
  screen.advance(2);

  ASSERT_TRUE(screen.tap(b->playingView()));
  // Checked without running the queue: the notice stops the other row within the tap itself.
  EXPECT_FALSE(a->avPlayer()) << "the starting view stops the other";
  EXPECT_FALSE(a->playingView()->isAnimating());
  untilPlaying(b);

  ASSERT_TRUE(screen.tap(a->playingView()));
  EXPECT_FALSE(b->avPlayer());
  untilPlaying(a);
  EXPECT_DOUBLE_EQ(a->avPlayer()->currentTime(), 0) << "a new preparation starts over";
  // Three taps, three notices: each found its row without a player and so counted as a fresh
  // start.
  EXPECT_EQ(posted.size(), 3U);

  // A screen that goes away posts the notice without anything: every view stops.
  platform::NotificationCenter::defaultCenter().post(YQAudioPlayView::kShouldDownNotification);
  EXPECT_FALSE(a->avPlayer());
  EXPECT_FALSE(a->playingView()->isAnimating());
}

TEST_F(YQAudioPlayViewTest, PauseAndResumeKeepThePositionWithoutANotice) {
  auto view = rowView(100, "/audio/story.mp3");
  ASSERT_TRUE(screen.tap(view->playingView()));
  untilPlaying(view);
  ASSERT_TRUE(MainQueue::shared().runUntil(
      [&] { return aa_cacheFileExistsWithURL(service.url("/audio/story.mp3")).has_value(); }));
  screen.advance(2);
  // Forgets the notice from the start, so the empty list at the end speaks for pause and resume
  // alone.
  posted.clear();
  ASSERT_TRUE(screen.tap(view->playingView()));
  EXPECT_FALSE(view->isPlaying());
  EXPECT_FALSE(view->playingView()->isAnimating());
  const double at = view->avPlayer()->currentTime();
  // Time passes while paused; the position afterwards must be exactly the same, not merely close.
  screen.advance(2);
  ASSERT_TRUE(screen.tap(view->playingView()));
  EXPECT_TRUE(view->isPlaying());
  EXPECT_TRUE(view->playingView()->isAnimating());
  EXPECT_DOUBLE_EQ(view->avPlayer()->currentTime(), at);
  EXPECT_TRUE(posted.empty());
}

TEST_F(YQAudioPlayViewTest, OnlyItsOwnItemsEndStopsIt) {
  auto view = rowView(100, "/audio/story.mp3");
  ASSERT_TRUE(screen.tap(view->playingView()));
  untilPlaying(view);

  // Another player's item ends: this view plays on.
  auto other = DUDurodiAudioPlayer::init();
  other->setAutoPlay(true);
  other->replacePlayerItemURL(service.url("/audio/other.mp3"));
  ASSERT_TRUE(MainQueue::shared().runUntil(
      [&] { return other->avPlayerItem()->status.get() == PlayerItem::Status::ReadyToPlay; }));
  MainQueue::shared().runUntilIdle();
  MediaControls::endItem(*other->avPlayer());
  MainQueue::shared().runUntilIdle();
  EXPECT_TRUE(view->playingView()->isAnimating());

  // Moves the row off the start, so that 0 after the end shows a real return to the beginning.
  screen.advance(1);
  MediaControls::endItem(*view->avPlayer());
  MainQueue::shared().runUntilIdle();
  EXPECT_FALSE(view->playingView()->isAnimating());
  ASSERT_TRUE(view->avPlayer()) << "the player stays";
  EXPECT_DOUBLE_EQ(view->avPlayer()->currentTime(), 0);
  // The kept player is simply started again from the beginning by the next tap.
  ASSERT_TRUE(screen.tap(view->playingView()));
  EXPECT_TRUE(view->isPlaying());
  other->cancelPlay();
}

TEST_F(YQAudioPlayViewTest, AFailingItemShowsAMessageAndKeepsThePlayer) {
  // No file is served under this address, so the item ends in the failed state.
  auto view = rowView(100, "/audio/missing.mp3");
  ASSERT_TRUE(screen.tap(view->playingView()));
  ASSERT_TRUE(MainQueue::shared().runUntil(
      [&] { return view->avPlayerItem()->status.get() == PlayerItem::Status::Failed; }));
  // The status changes first and the view reacts through the queue, so the indicator and the
  // message are checked only after this.
  MainQueue::shared().runUntilIdle();
  EXPECT_FALSE(view->loadingView());
  EXPECT_FALSE(view->playingView()->isHidden());
  EXPECT_EQ(messages(), std::vector<std::string>{"获取音频资源失败"});
  EXPECT_TRUE(view->avPlayer());
}

TEST_F(YQAudioPlayViewTest, AStopWhileLoadingBringsThePlayButtonBack) {
  // A request that is never answered holds the row in its loading state, so the stop arrives
  // before there is anything to play.
  service.on("GET", "/audio/never\\.mp3", FakeAnswer::noAnswer());
  auto view = rowView(100, "/audio/never.mp3");
  ASSERT_TRUE(screen.tap(view->playingView()));
  ASSERT_TRUE(view->loadingView());
  platform::NotificationCenter::defaultCenter().post(YQAudioPlayView::kShouldDownNotification);
  EXPECT_FALSE(view->loadingView());
  EXPECT_FALSE(view->playingView()->isHidden());
  view.reset();
  root->removeFromSuperview();
}

TEST_F(YQAudioPlayViewTest, AddressChangesReuseAndTeardown) {
  // The body stops partway, which keeps the download task alive for the checks on teardown.
  service.on("GET", "/audio/slow\\.mp3",
             FakeAnswer::stalledMidBody(MediaFixtures::read(home.path() / "story.mp3"), 8000));
  auto view = rowView(100, "/audio/slow.mp3");
  ASSERT_TRUE(screen.tap(view->playingView()));
  ASSERT_TRUE(MainQueue::shared().runUntil([&] {
    // The loader and its task appear only after the item has begun to load, so both are tested for
    // null on each pass.
    const auto loader = aa_resourceLoader(view->avPlayerItem());
    return loader && loader->requestTask();
  }));
  // Held weakly, as a strong pointer here would keep the task alive and the last check could not
  // succeed.
  std::weak_ptr<DUDurodiAVURLAssetRequestTask> task =
      aa_resourceLoader(view->avPlayerItem())->requestTask();

  // A bare pointer, used only to compare identity; a shared one would keep the player alive past
  // its release.
  const auto* player = view->avPlayer().get();
  view->setAudioUrl(service.url("/audio/slow.mp3"));
  EXPECT_EQ(view->avPlayer().get(), player) << "the same address keeps the player";
  view->setAudioUrl(service.url("/audio/story.mp3"));
  EXPECT_FALSE(view->avPlayer()) << "another address releases it";

  view->setDuration("03:00");
  view->prepareForReuse();
  EXPECT_EQ(view->dateLabel()->text(), "");
  EXPECT_EQ(view->playSlider()->value(), 0);

  std::weak_ptr<YQAudioPlayView> gone = view;
  view->removeFromSuperview();
  view.reset();
  ASSERT_TRUE(gone.expired());
  // The task outlives the view for a moment. This check must come before lock() is dereferenced,
  // and the queue then has to run before the last owner lets go.
  ASSERT_FALSE(task.expired());
  EXPECT_TRUE(task.lock()->cancel()) << "going away cancels the download";
  EXPECT_TRUE(MainQueue::shared().runUntil([&] { return task.expired(); }));
}

TEST_F(YQAudioPlayViewTest, AnUnusableIntervalBecomesATenthOfASecond) {
  // Not laid out: the slider has no width yet.
  auto view = YQAudioPlayView::init();
  root->addSubview(view);
  view->setAudioUrl(service.url("/audio/story.mp3"));
  // Called directly, because a view that was not laid out offers no area to tap.
  view->playGesture();
  untilPlaying(view);
  ASSERT_TRUE(view->progressInterval());
  // Half the length divided by a width of 0 is not a finite interval, so the fixed fallback takes
  // its place.
  EXPECT_DOUBLE_EQ(*view->progressInterval(), YQAudioPlayView::kFallbackProgressInterval);
}

TEST(YQAudioPlayViewFormatTest, TimeTextsRoundUpAndDropHours) {
  const struct {
    double seconds;
    const char* text;
  } cases[] = {{3725, "02:05"},
               {59.2, "01:00"},
               {0, "00:00"},
               {std::numeric_limits<double>::infinity(), "00:00"},
               {std::nan(""), "00:00"}};
  for (const auto& c : cases) {
    EXPECT_EQ(YQAudioPlayView::formatStringFromSeconds(c.seconds), c.text) << c.seconds;
  }
}

}  // namespace
