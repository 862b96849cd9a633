/*
 * Checks a video overlay on its own, without the view that normally holds it, by putting it in a
 * window and moving time forward with a screen driver. The fixture gives the overlay a fixed frame
 * of 375 by 211, from which the expected frames are worked out. Tests either hand it a prepared
 * player and read labels and slider, or step time past the hide delays and read panel alpha and
 * the scheduled flags. Alpha already shows its end value when a fade starts, so tests that need a
 * finished fade advance the clock once more.
 */
#include <gtest/gtest.h>

#include "platform/base/MainQueue.h"
#include "platform/testing/FakeService.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/testing/ScreenDriver.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/Display.h"
#include "platform/ui/Window.h"
#include "player/LTIJKMediaPlayerControl.h"

using platform::MainQueue;
using platform::NetworkVideoPlayer;
using platform::testing::FakeService;
using platform::testing::MediaFixtures;

namespace {

class LTIJKMediaPlayerControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = std::make_shared<platform::Window>(platform::Display::main().bounds());
    window->makeKeyAndVisible();
    control = LTIJKMediaPlayerControl::init();
    control->setFrame({0, 100, 375, 211});
    window->addSubview(control);
    // Laid out before each test body, so taps and frame checks start from a placed overlay.
    screen.layout();
  }
  // A played network video of two seconds, prepared and paused.
  std::shared_ptr<NetworkVideoPlayer> preparedVideo() {
    MediaFixtures::writeMp4(home.path() / "clip.mp4", 2, 160, 120, true);
    service.serveFile("/v/clip.mp4", MediaFixtures::read(home.path() / "clip.mp4"),
                      FakeService::FileOptions().withType("video/mp4"));
    auto player = NetworkVideoPlayer::withContentURL(service.url("/v/clip.mp4"));
    player->setShouldAutoplay(false);
    player->prepareToPlay();
    // Waits for the whole clip to be buffered, not just for the prepared flag, because the buffer
    // check below expects exactly 1. EXPECT is used since ASSERT cannot appear in a function that
    // returns a value, so a failed wait is recorded and the player is still returned.
    EXPECT_TRUE(MainQueue::shared().runUntil([&] {
      return player->isPreparedToPlay() && player->playableDuration() == player->duration();
    }));
    return player;
  }
  double bottomAlpha() { return control->bottomPanel()->alpha(); }

  platform::testing::TestHome home;
  platform::testing::ScreenDriver screen;
  FakeService service;
  std::shared_ptr<platform::Window> window;
  std::shared_ptr<LTIJKMediaPlayerControl> control;
};

TEST_F(LTIJKMediaPlayerControlTest, TimeTextsRoundToWholeSecondsAndKeepMinutesPastAnHour) {
  struct Case {
    double seconds;
    const char* text;
  };
  // Seconds are rounded first and split afterwards: 59.5 becomes 60 and then 01:00, not 00:60.
  // Minutes are not carried into hours, so 3725.4 becomes 3725 = 62 × 60 + 5 and 4500 = 75 × 60.
  for (const auto& c : {Case{0, "00:00"}, Case{0.49, "00:00"}, Case{59.5, "01:00"},
                        Case{3725.4, "62:05"}, Case{4500, "75:00"}}) {
    EXPECT_EQ(LTIJKMediaPlayerControl::timeText(c.seconds), c.text) << c.seconds;
  }
}

TEST_F(LTIJKMediaPlayerControlTest, WithoutADurationTheTotalIsUnknownAndTheSliderAtZero) {
  EXPECT_EQ(control->totalDurationLabel()->text(), "--:--");
  EXPECT_EQ(control->currentTimeLabel()->text(), "00:00");
  auto slider = control->mediaProgressSlider();
  // With no duration the range stays 0 to 1, so it is never empty.
  EXPECT_DOUBLE_EQ(slider->maxValue(), 1);
  EXPECT_DOUBLE_EQ(slider->value(), 0);
  EXPECT_FALSE(control->playButton()->isSelected());
  EXPECT_TRUE(control->loadingView()->isHidden());
}

TEST_F(LTIJKMediaPlayerControlTest, ShowsThePlayersDurationPositionBufferAndPlayingState) {
  auto player = preparedVideo();
  control->setDelegatePlayer(player);
  // Refreshed by hand, so the checks below need no clock movement while the player is paused.
  control->refreshMediaControl();
  auto slider = control->mediaProgressSlider();
  EXPECT_EQ(control->totalDurationLabel()->text(), "00:02");
  EXPECT_NEAR(slider->maxValue(), 2, 0.05);
  EXPECT_DOUBLE_EQ(slider->progressPercent(), 1);
  EXPECT_FALSE(control->playButton()->isSelected());

  player->play();
  screen.advance(1);
  EXPECT_EQ(control->currentTimeLabel()->text(), "00:01") << "the refresh loop runs";
  EXPECT_NEAR(slider->value(), 1, 0.05);
  EXPECT_TRUE(control->playButton()->isSelected());

  // While a finger is on the slider the elapsed label follows the slider, not the player.
  ASSERT_TRUE(slider->beginTracking({slider->bounds().width() - 8, 10}));
  // The touch 8 points from the right edge lies at the end of the track, so the slider stands near
  // 2 and the label reads 00:02. The player has only reached about 1.2, which would round to
  // 00:01, so the two sources can be told apart.
  screen.advance(0.2);
  EXPECT_EQ(control->currentTimeLabel()->text(), "00:02");
  EXPECT_NEAR(player->currentPlaybackTime(), 1.2, 0.05);
  slider->endTracking({slider->bounds().width() - 8, 10});
}

TEST_F(LTIJKMediaPlayerControlTest, PanelsHideFiveSecondsAfterCreationAndTheRefreshStops) {
  EXPECT_EQ(bottomAlpha(), 1);
  EXPECT_TRUE(control->isRefreshScheduled());
  // 4.9 and then 5.1 seconds in total bracket the five-second delay from both sides.
  screen.advance(4.9);
  EXPECT_EQ(bottomAlpha(), 1);
  EXPECT_TRUE(control->isRefreshScheduled());
  screen.advance(0.2);
  EXPECT_EQ(bottomAlpha(), 0);
  EXPECT_EQ(control->topPanel()->alpha(), 0);
  EXPECT_FALSE(control->isRefreshScheduled()) << "no refresh while the panel is hidden";
}

TEST_F(LTIJKMediaPlayerControlTest, ATapShowsForSevenSecondsAndASecondTapHidesAtOnce) {
  // Long enough for the first hide at five seconds and for its fade, since a tap during a fade is
  // refused.
  screen.advance(5.5);
  ASSERT_EQ(bottomAlpha(), 0);
  ASSERT_TRUE(screen.tap(control, {200, 100}));
  EXPECT_EQ(bottomAlpha(), 1);
  EXPECT_TRUE(control->isRefreshScheduled());
  // The delay after a tap is counted from the tap: 6.9 seconds is still inside the seven, 7.1 is
  // past them.
  screen.advance(6.9);
  EXPECT_EQ(bottomAlpha(), 1);
  screen.advance(0.2);
  EXPECT_EQ(bottomAlpha(), 0);
  EXPECT_FALSE(screen.tap(control, {200, 100})) << "touches are off while the panels fade";
  // Without this wait the next tap would still meet switched-off touches.
  screen.advance(LTIJKMediaPlayerControl::kFadeDuration);

  ASSERT_TRUE(screen.tap(control, {200, 100}));
  // One second lets the fade-in finish so the second tap is accepted, yet stays well inside the
  // seven seconds, so the hide below comes from the tap and not from the timer.
  screen.advance(1);
  ASSERT_TRUE(screen.tap(control, {200, 100}));
  EXPECT_EQ(bottomAlpha(), 0);
  EXPECT_FALSE(control->isHideScheduled()) << "the pending hide is cancelled";
  screen.advance(1);
  EXPECT_FALSE(control->isRefreshScheduled());
}

TEST_F(LTIJKMediaPlayerControlTest, FadesSwitchTouchesOffWhileTheyRun) {
  control->hide();
  EXPECT_FALSE(control->isUserInteractionEnabled());
  screen.advance(LTIJKMediaPlayerControl::kFadeDuration);
  EXPECT_TRUE(control->isUserInteractionEnabled());
}

TEST_F(LTIJKMediaPlayerControlTest, FullScreenShowsMarkedPanelsAndDropsTheFullScreenButton) {
  // The top panel is marked hidden here to show that full screen overrides the mark and that
  // leaving brings it back.
  control->setHideTopPanel(true);
  control->setHideCloseButton(false);
  EXPECT_TRUE(control->topPanel()->isHidden());
  screen.layout();
  EXPECT_EQ(control->fullScrButton()->frame().size, (platform::Size{34, 34}));
  EXPECT_EQ(control->fullScrButton()->frame().maxX(), 375 - 10);

  control->setFullScreenMode(true);
  screen.layout();
  EXPECT_TRUE(control->fullScreenMode());
  EXPECT_FALSE(control->topPanel()->isHidden());
  EXPECT_EQ(control->topPanel()->alpha(), 1);
  EXPECT_EQ(control->closeButton()->alpha(), 0);
  // The button collapses to zero size instead of being removed, so the label before it can stay
  // attached to its left edge. Its right margin shrinks from 10 to 5, which puts both button edges
  // at 370 and the end of the label at 360.
  EXPECT_EQ(control->fullScrButton()->frame().size, (platform::Size{0, 0}));
  EXPECT_EQ(control->fullScrButton()->frame().maxX(), 375 - 5);
  EXPECT_EQ(control->totalDurationLabel()->frame().maxX() + 10,
            control->fullScrButton()->frame().minX());

  control->setFullScreenMode(false);
  screen.layout();
  EXPECT_EQ(control->closeButton()->alpha(), 1);
  EXPECT_EQ(control->topPanel()->alpha(), 0);
  EXPECT_FALSE(control->topPanel()->isHidden()) << "hidden only once the fade is over";
  screen.advance(0.31);
  EXPECT_TRUE(control->topPanel()->isHidden());
  EXPECT_EQ(control->fullScrButton()->frame().size, (platform::Size{34, 34}));
}

TEST_F(LTIJKMediaPlayerControlTest, LaysOutBothPanelsAndTheirControls) {
  screen.layout();
  EXPECT_EQ(control->topPanel()->frame(), (platform::Rect{0, 0, 375, 44}));
  EXPECT_EQ(control->bottomPanel()->frame(), (platform::Rect{0, 211 - 44, 375, 44}));
  // The bottom row is chained from the left: the button covers 5 to 59, the label starts 5 later
  // at 64 and ends at 102, and the slider starts 2 later at 104. Changing one width moves
  // everything after it.
  EXPECT_EQ(control->playButton()->frame(), (platform::Rect{5, 0, 54, 44}));
  EXPECT_EQ(control->currentTimeLabel()->frame().minX(), 64);
  EXPECT_EQ(control->currentTimeLabel()->frame().width(), 38);
  const auto slider = control->mediaProgressSlider()->frame();
  EXPECT_EQ(slider.minX(), 104);
  EXPECT_EQ(slider.height(), 20);
  EXPECT_EQ(control->totalDurationLabel()->frame().minX(), slider.maxX() + 5);
  EXPECT_EQ(control->titleLabel()->frame().minX(), 50);
  EXPECT_EQ(control->titleLabel()->frame().maxX(), 375 - 50);
  EXPECT_EQ(control->closeButton()->frame().maxX(), 375 - 18);
  EXPECT_EQ(control->closeButton()->frame().midY(), 22);
  EXPECT_EQ(control->loadingView()->frame().center(), (platform::Point{187.5, 105.5}));
}

}  // namespace
