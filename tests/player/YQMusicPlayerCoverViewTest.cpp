/*
 * Checks the round cover picture and its endless rotation through begin, pause, resume and end.
 * Time is moved by hand on the main queue, so a turn of 24 seconds can be measured at exact
 * moments without waiting. Each expected angle counts only the seconds during which the picture
 * was moving.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/base/MainQueue.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LayerAnimation.h"
#include "player/YQMusicPlayerCoverView.h"

using platform::MainQueue;

namespace {

class YQMusicPlayerCoverViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cover = YQMusicPlayerCoverView::make();
    cover->setFrame({0, 0, 375, 450});
    cover->layoutIfNeeded();
  }
  platform::Layer& layer() { return cover->imageView()->layer(); }
  // The turn's angle now; nothing without a turn.
  std::optional<double> angle() {
    return layer().presentationValue(YQMusicPlayerCoverView::kRotationKeyPath);
  }
  static double quarterTurns(double n) { return n * std::numbers::pi / 2; }

  platform::testing::TestHome home;
  std::shared_ptr<YQMusicPlayerCoverView> cover;
};

TEST_F(YQMusicPlayerCoverViewTest, ThePictureIsACircleInANinePointRing) {
  // The ring is centred: (375 - 300) / 2 = 37.5. The picture is inset by 9 on each side, 300 - 18
  // = 282, and each radius is half its own width, which makes both shapes circles.
  EXPECT_EQ(cover->musicView()->frame(), (platform::Rect{37.5, 35, 300, 300}));
  EXPECT_EQ(cover->imageView()->frame(), (platform::Rect{9, 9, 282, 282}));
  EXPECT_DOUBLE_EQ(cover->musicView()->layer().cornerRadius(), 150);
  EXPECT_DOUBLE_EQ(layer().cornerRadius(), 141);
  EXPECT_TRUE(cover->musicView()->clipsToBounds());
  EXPECT_TRUE(cover->imageView()->clipsToBounds());
}

TEST_F(YQMusicPlayerCoverViewTest, TurnsOnceIn24SecondsAndHoldsWhilePaused) {
  cover->beginAnimate();
  const auto turn = layer().animationForKey(YQMusicPlayerCoverView::kRotationKey);
  ASSERT_TRUE(turn);
  // Compared as float because the expected number is a full turn, 2π, at float precision.
  EXPECT_FLOAT_EQ(static_cast<float>(std::get<double>(turn->toValue)), 6.2831855f);
  EXPECT_TRUE(std::isinf(turn->repeatCount));
  // 6 of 24 seconds is a quarter turn.
  MainQueue::shared().advance(6);
  EXPECT_NEAR(*angle(), quarterTurns(1), 1e-6);

  // The same animation object must remain. A fresh one would throw the picture back to its
  // starting angle.
  cover->beginAnimate();
  EXPECT_EQ(layer().animationForKey(YQMusicPlayerCoverView::kRotationKey), turn)
      << "a running turn is left alone";

  cover->pauseAnimate();
  MainQueue::shared().advance(10);
  EXPECT_NEAR(*angle(), quarterTurns(1), 1e-6) << "frozen";
  cover->resumeAnimate();
  MainQueue::shared().advance(6);
  EXPECT_NEAR(*angle(), quarterTurns(2), 1e-6) << "on from the same angle";

  // Starting again while it stands still resumes it.
  cover->pauseAnimate();
  MainQueue::shared().advance(3);
  cover->beginAnimate();
  EXPECT_EQ(layer().animationForKey(YQMusicPlayerCoverView::kRotationKey), turn);
  // The clock has moved 31 seconds by now, but 13 of them passed while paused, so 18 count: three
  // quarter turns.
  MainQueue::shared().advance(6);
  EXPECT_NEAR(*angle(), quarterTurns(3), 1e-6);

  cover->endAnimate();
  EXPECT_FALSE(layer().animationForKey(YQMusicPlayerCoverView::kRotationKey));
  EXPECT_FALSE(angle()) << "upright";
}

// Ending a paused turn must not leave the layer standing still for the next one, so beginning
// again has to bring the speed back to 1. The 5 seconds of the removed turn are not carried over:
// 6 new seconds give exactly one quarter.
TEST_F(YQMusicPlayerCoverViewTest, ATurnRemovedWhilePausedStartsMovingAgain) {
  cover->beginAnimate();
  MainQueue::shared().advance(5);
  cover->pauseAnimate();
  cover->endAnimate();
  cover->beginAnimate();
  EXPECT_EQ(layer().speed(), 1);
  MainQueue::shared().advance(6);
  EXPECT_NEAR(*angle(), quarterTurns(1), 1e-6);
}

}  // namespace
