/*
 * Drives the complete video view, with its player and overlay, against clips from a local fake
 * service. Tests give the view a list of sources, start one by index, wait until it is prepared
 * and fully buffered, and then act through the overlay's buttons and slider or through device and
 * application events. Use counts on the player show whether the view and its helpers have let go
 * of it. Orientation and the displayed-screen hook are shared by the whole process, so the fixture
 * resets them after each test. Frames and alphas are read as soon as an animation starts, because
 * they already hold their end values.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "foundation/YQScreenMakers.h"
#include "platform/base/Device.h"
#include "platform/base/MainQueue.h"
#include "platform/testing/FakeService.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/testing/ScreenDriver.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/Application.h"
#include "platform/ui/Display.h"
#include "platform/ui/Image.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "player/LTIJKMediaPlayerView.h"

using platform::DeviceOrientation;
using platform::MainQueue;
using platform::NetworkVideoPlayer;
using platform::Rect;
using platform::Transform;
using platform::testing::FakeAnswer;
using platform::testing::FakeService;
using platform::testing::MediaFixtures;

// The reading circle's screen, as the view sees it through the class-name query.
class YQReaderClubViewController : public platform::ViewController {};

namespace {

class LTIJKMediaPlayerViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MediaFixtures::writeMp4(home.path() / "clip.mp4", 2, 160, 120, true);
    const auto video = MediaFixtures::read(home.path() / "clip.mp4");
    const auto options = FakeService::FileOptions().withType("video/mp4");
    service.serveFile("/v/a.mp4", video, options);
    service.serveFile("/v/b.mp4", video, options);
    service.on("GET", "/v/missing.mp4", FakeAnswer::empty(404));
    window = std::make_shared<platform::Window>(platform::Display::main().bounds());
    window->makeKeyAndVisible();
    view = makeView();
  }
  void TearDown() override {
    // Both settings outlive the fixture, so a turned device or a leftover hook would otherwise
    // leak into the next test.
    YQScreenMakers::displayedScreen() = nullptr;
    platform::Device::current().reset();
  }
  std::shared_ptr<LTIJKMediaPlayerView> makeView() {
    auto made = LTIJKMediaPlayerView::initWithFrame(kFrame);
    // Views made here share one counter, so a test with two views sees the sum of their back
    // actions.
    made->setBackButtonAction([this] { ++backActions; });
    window->addSubview(made);
    return made;
  }
  DUDurodiVideoModel source(const std::string& path) { return {10, "标清", service.url(path)}; }
  // The null check lets this be called before a player exists; such a view simply does not meet
  // the condition. A false result means the wait ended without a usable clip.
  bool prepared(const std::shared_ptr<LTIJKMediaPlayerView>& v) {
    return MainQueue::shared().runUntil(
        // Every byte in, so that the manual clock never outruns the transfer.
        [&] {
          return v->player() && v->player()->isPreparedToPlay() &&
                 v->player()->playableDuration() >= v->player()->duration();
        });
  }

  // The origin is deliberately not zero: a restored frame can then be told from the saved bounds,
  // which have the same size but start at 0, 0.
  const Rect kFrame{0, 100, 375, 211};
  platform::testing::TestHome home;
  platform::testing::ScreenDriver screen;
  FakeService service;
  std::shared_ptr<platform::Window> window;
  std::shared_ptr<LTIJKMediaPlayerView> view;
  int backActions = 0;
};

TEST_F(LTIJKMediaPlayerViewTest, KeepsOnePlayerPerAddressAndReplacesItForAnother) {
  view->playSourceAtIndex(0);
  EXPECT_FALSE(view->player()) << "no sources: nothing";

  view->setSources({source("/v/a.mp4"), {10, "空", std::nullopt}, {10, "空", ""}});
  view->playSourceAtIndex(0);
  ASSERT_TRUE(view->player());
  auto first = view->player();
  EXPECT_EQ(*view->url(), service.url("/v/a.mp4"));
  EXPECT_FALSE(view->mediaControl()->loadingView()->isHidden());
  EXPECT_EQ(view->mediaControl()->delegatePlayer(), first);
  // The last subview is drawn on top, so a player view added after the overlay would cover its
  // controls.
  EXPECT_EQ(view->subviews().back(), view->mediaControl()) << "the overlay stays on top";
  EXPECT_EQ(first->view()->frame(), view->bounds());
  // Index 0 repeats the address already playing, 1 has no address, and 3 and -1 lie outside the
  // list of three. In each case the current player must survive untouched.
  for (long index : {0L, 1L, 2L, 3L, -1L}) {
    view->playSourceAtIndex(index);
    EXPECT_EQ(view->player(), first) << index;
  }
  ASSERT_TRUE(prepared(view));
  EXPECT_TRUE(view->mediaControl()->loadingView()->isHidden());
  EXPECT_FALSE(first->isPlaying()) << "autoplay is off unless asked";

  view->setSources({source("/v/b.mp4")});
  view->playSourceAtIndex(0);
  ASSERT_TRUE(view->player());
  EXPECT_NE(view->player(), first);
  EXPECT_EQ(first->view()->player(), nullptr) << "the old player is shut down";
  EXPECT_EQ(first->view()->superview(), nullptr);
  // The remaining owner is this test's own pointer. A reference left behind in the view, the
  // overlay or an observer would raise the count.
  EXPECT_EQ(first.use_count(), 1) << "nobody keeps the old player";
}

TEST_F(LTIJKMediaPlayerViewTest, SecureAddressesArePlayedAsTheyAre) {
  const std::string secure = "https://127.0.0.1:1/v/a.mp4";
  view->setSources({{10, "标清", secure}});
  view->playSourceAtIndex(0);
  ASSERT_TRUE(view->player());
  // Compared right after creation, so nothing has to answer at that address.
  EXPECT_EQ(view->player()->contentURL(), secure);
}

TEST_F(LTIJKMediaPlayerViewTest, PlaysPausesAndGoesBackToTheStartAtTheEnd) {
  view->setShouldAutoplay(true);
  view->setSources({source("/v/a.mp4")});
  view->playSourceAtIndex(0);
  ASSERT_TRUE(prepared(view));
  auto player = view->player();
  // No play call was made: with autoplay on, playback begins by itself once the player is
  // prepared.
  EXPECT_TRUE(player->isPlaying());
  auto control = view->mediaControl();
  screen.advance(0.5);
  EXPECT_TRUE(control->playButton()->isSelected());
  control->playButton()->sendActions(platform::ControlEventTouchUpInside);
  EXPECT_FALSE(player->isPlaying());
  // The clock has not moved since the press, so the button must change with the action itself and
  // not wait for the next refresh.
  EXPECT_FALSE(control->playButton()->isSelected());
  control->playButton()->sendActions(platform::ControlEventTouchUpInside);
  EXPECT_TRUE(player->isPlaying());

  auto slider = control->mediaProgressSlider();
  slider->setValue(1.5);
  // A drag along a thin slider often ends beside it, so lifting the finger outside has to seek
  // just as lifting it inside does.
  slider->sendActions(platform::ControlEventTouchUpOutside);
  EXPECT_NEAR(player->currentPlaybackTime(), 1.5, 0.01);

  // From 1.5 the two-second clip ends after half a second, leaving 2.5 seconds to spare. A looping
  // player would be playing near 0.5 by then, not resting at 0.
  screen.advance(3);
  EXPECT_FALSE(player->isPlaying());
  EXPECT_DOUBLE_EQ(player->currentPlaybackTime(), 0) << "back at the start, not replayed";
  // Reaching the end also finishes playback, but it must not be reported as an error.
  EXPECT_TRUE(screen.messages().texts().empty());
}

TEST_F(LTIJKMediaPlayerViewTest, AnErrorIsToldOnceAndOnlyByTheViewWhosePlayerFailed) {
  // Two views are alive at once, one with a good clip and one with a 404. If a view reacted to a
  // failure of the other's player, a second message would appear.
  auto other = makeView();
  other->setSources({source("/v/b.mp4")});
  other->playSourceAtIndex(0);
  view->setSources({source("/v/missing.mp4")});
  view->playSourceAtIndex(0);
  ASSERT_TRUE(MainQueue::shared().runUntil([&] { return !screen.messages().texts().empty(); }));
  ASSERT_TRUE(prepared(other));
  // Gives a late duplicate message time to show up before the list is compared.
  screen.advance(1);
  EXPECT_EQ(screen.messages().texts(), std::vector<std::string>{"视频加载出错!"});
  EXPECT_TRUE(view->mediaControl()->loadingView()->isHidden());
  EXPECT_TRUE(view->player()) << "the player stays for another try";
  EXPECT_TRUE(other->player()->isPreparedToPlay());
}

TEST_F(LTIJKMediaPlayerViewTest, FullScreenAndBackRestoreTheFrameAndRunTheBackActionOnce) {
  auto control = view->mediaControl();
  control->backButton()->sendActions(platform::ControlEventTouchUpInside);
  EXPECT_EQ(backActions, 0) << "out of full screen the back button does nothing";

  control->fullScrButton()->sendActions(platform::ControlEventTouchUpInside);
  EXPECT_TRUE(view->fullScreenMode());
  EXPECT_TRUE(control->fullScreenMode());
  EXPECT_TRUE(platform::Application::shared().isStatusBarHidden());
  EXPECT_EQ(view->frame(), (Rect{0, 0, 375, 667}));
  EXPECT_EQ(control->frame(), (Rect{0, 0, 375, 667}));
  EXPECT_EQ(view->origenalBounds(), (Rect{0, 0, 375, 211}));
  // Entering again while already in full screen would save the 375 by 667 bounds over the original
  // ones, and leaving could no longer restore the small size.
  view->setFullScreenMode(true);
  EXPECT_EQ(view->origenalBounds(), (Rect{0, 0, 375, 211})) << "entering twice saves nothing";

  control->backButton()->sendActions(platform::ControlEventTouchUpInside);
  EXPECT_EQ(backActions, 1) << "right as the animation starts";
  EXPECT_FALSE(view->fullScreenMode());
  EXPECT_FALSE(platform::Application::shared().isStatusBarHidden());
  EXPECT_EQ(view->frame(), kFrame);
  // The overlay is transparent while the view moves and comes back only when the move has ended.
  EXPECT_EQ(control->alpha(), 0);
  screen.advance(LTIJKMediaPlayerView::kFullScreenDuration);
  EXPECT_EQ(control->alpha(), 1) << "faded back in after the move";
  // Already out of full screen, so this call must not count a second back action.
  view->setFullScreenMode(false);
  EXPECT_EQ(backActions, 1);
}

TEST_F(LTIJKMediaPlayerViewTest, TurnsWithTheDeviceOnlyInFullScreen) {
  auto& device = platform::Device::current();
  device.setOrientation(DeviceOrientation::LandscapeLeft);
  EXPECT_TRUE(view->transform().isIdentity());
  EXPECT_EQ(view->frame(), kFrame);

  // Turned upright again, so that full screen is entered from a known orientation.
  device.setOrientation(DeviceOrientation::Portrait);
  view->setFullScreenMode(true);
  struct Case {
    DeviceOrientation orientation;
    double angle;
    Rect bounds;
  };
  for (const auto& c :
       {Case{DeviceOrientation::LandscapeLeft, std::numbers::pi / 2, Rect{0, 0, 667, 375}},
        Case{DeviceOrientation::PortraitUpsideDown, std::numbers::pi / 2, Rect{0, 0, 667, 375}},
        Case{DeviceOrientation::LandscapeRight, -std::numbers::pi / 2, Rect{0, 0, 667, 375}},
        Case{DeviceOrientation::Portrait, 0, Rect{0, 0, 375, 667}}}) {
    device.setOrientation(c.orientation);
    EXPECT_EQ(view->transform(), Transform::rotation(c.angle));
    // A quarter turn swaps the bounds to 667 by 375, while the frame, being the box around the
    // turned view, stays 375 by 667. Bounds left unswapped would no longer fill the screen.
    EXPECT_EQ(view->bounds(), c.bounds);
    EXPECT_EQ(view->mediaControl()->frame(), c.bounds);
    const auto frame = view->frame();
    // Sine and cosine of π / 2 are not exact in floating point, hence a tolerance for the frame
    // where the bounds are compared exactly.
    EXPECT_NEAR(frame.minX(), 0, 1e-9) << "still covers the screen";
    EXPECT_NEAR(frame.minY(), 0, 1e-9);
    EXPECT_NEAR(frame.width(), 375, 1e-9);
    EXPECT_NEAR(frame.height(), 667, 1e-9);
  }
  device.setOrientation(DeviceOrientation::LandscapeRight);
  // Leaves while turned, so the rotation has to be dropped together with the full-screen size for
  // the old frame to come back.
  view->setFullScreenMode(false);
  EXPECT_TRUE(view->transform().isIdentity());
  EXPECT_EQ(view->frame(), kFrame);
}

TEST_F(LTIJKMediaPlayerViewTest, DismissInFullScreenLeavesItThenFadesOutAndLetsGo) {
  view->setSources({source("/v/a.mp4")});
  view->playSourceAtIndex(0);
  // Held by the test so the player can still be inspected after the view has dropped it; the final
  // count of 1 is this pointer.
  auto player = view->player();
  view->setFullScreenMode(true);
  view->mediaControl()->closeButton()->sendActions(platform::ControlEventTouchUpInside);
  // Closing from full screen passes through the normal exit, which runs the back action once,
  // before the fade-out.
  EXPECT_EQ(backActions, 1);
  EXPECT_EQ(view->alpha(), 0);
  EXPECT_EQ(view->superview(), window) << "removed only when the fade ends";
  screen.advance(LTIJKMediaPlayerView::kDismissDuration);
  EXPECT_EQ(view->superview(), nullptr);
  EXPECT_FALSE(view->player());
  EXPECT_EQ(player->view()->player(), nullptr) << "shut down";
  EXPECT_EQ(player.use_count(), 1);
}

TEST_F(LTIJKMediaPlayerViewTest, PausesInTheBackgroundOnlyWhenAsked) {
  view->setShouldAutoplay(true);
  view->setSources({source("/v/a.mp4")});
  view->playSourceAtIndex(0);
  ASSERT_TRUE(prepared(view));
  auto& app = platform::Application::shared();
  app.enterBackground();
  screen.settle();
  EXPECT_TRUE(view->player()->isPlaying());
  // Back to the foreground first, so the second entry is a real change of state. The same player
  // is still running then, which makes the pause attributable to the new setting.
  app.enterForeground();
  view->setPauseInBackground(true);
  app.enterBackground();
  screen.settle();
  EXPECT_FALSE(view->player()->isPlaying());
}

TEST_F(LTIJKMediaPlayerViewTest, OverlayShowsTheTitleAndHidesItsTopPanelOutOfFullScreen) {
  view->setVideoTitle("Brown Bear");
  auto control = view->mediaControl();
  EXPECT_EQ(control->titleLabel()->text(), "Brown Bear");
  EXPECT_TRUE(control->hideTopPanel());
  view->setHideCloseButton(true);
  EXPECT_TRUE(control->closeButton()->isHidden());
  view->setHideBottomPanel(true);
  EXPECT_TRUE(control->bottomPanel()->isHidden());
  EXPECT_EQ(control->backButton()->image()->name(), "pl-video-player-back");

  auto reading = std::make_shared<YQReaderClubViewController>();
  // The hook is in place before the second view is made; the view from the fixture was made
  // without it and shows the other image. Capturing the pointer by value keeps the screen alive
  // until the hook is cleared.
  YQScreenMakers::displayedScreen() = [reading] { return reading; };
  auto inCircle = makeView();
  EXPECT_EQ(inCircle->mediaControl()->backButton()->image()->name(), "pl-video-player-backclose");
}

}  // namespace
