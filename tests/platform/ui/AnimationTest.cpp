/*
 * Checks timed animations and view geometry on a clock that moves only when a test calls advance()
 * on the shared main queue, so no real waiting is involved. Each timing test starts an animation,
 * steps to just short of its expected end, then takes the last hundredth of a second and looks at
 * what the callback recorded. Layer animations are stored under a string key and report through
 * onStop, with true for a natural end and false for removal. The last test needs no clock and
 * works through frames and point conversions by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/base/MainQueue.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/Layer.h"
#include "platform/ui/View.h"

using namespace platform;

namespace {

class AnimationTest : public ::testing::Test {
 protected:
  // Declared first, so it is built before the view and destroyed after it.
  platform::testing::TestHome home;
  std::shared_ptr<View> view = std::make_shared<View>(Rect(0, 0, 100, 100));
  std::vector<bool> stops;
};

TEST_F(AnimationTest, ViewAnimationChangesAtOnceAndCompletesAfterDelayPlusDuration) {
  bool done = false;
  View::animate(
      0.3, 0.2, AnimationCurveEaseIn, [&] { view->setAlpha(0); },
      [&](bool finished) { done = finished; });
  // The new alpha is readable before the clock moves; only the completion waits, for 0.3 + 0.2 =
  // 0.5 seconds.
  EXPECT_EQ(view->alpha(), 0);
  MainQueue::shared().advance(0.49);
  EXPECT_FALSE(done);
  MainQueue::shared().advance(0.01);
  EXPECT_TRUE(done);
}

TEST_F(AnimationTest, LayerAnimationsAreKeptByKeyWithTheirParametersUntilTheyEnd) {
  auto spring = LayerAnimation::spring("transform");
  spring->toValue = Transform::translation(1, -2.8);
  spring->duration = 0.5;
  spring->initialVelocity = 9;
  spring->mass = 80;
  spring->autoreverses = true;
  spring->repeatCount = 3;
  spring->onStop = [&](bool finished) { stops.push_back(finished); };
  view->layer().addAnimation(spring, "mission.transform");
  auto found = view->layer().animationForKey("mission.transform");
  ASSERT_EQ(found, spring);
  EXPECT_EQ(found->kind, LayerAnimation::Kind::Spring);
  EXPECT_EQ(std::get<Transform>(found->toValue), Transform::translation(1, -2.8));
  // Autoreversing doubles each 0.5 second pass to 1.0, and three repeats make 3.0.
  EXPECT_DOUBLE_EQ(found->totalDuration(), 3.0);
  MainQueue::shared().advance(2.99);
  EXPECT_TRUE(stops.empty());
  MainQueue::shared().advance(0.01);
  // One entry, not three: onStop runs once for the whole animation, not per repeat.
  EXPECT_EQ(stops, (std::vector<bool>{true}));
  EXPECT_EQ(view->layer().animationForKey("mission.transform"), nullptr);
}

TEST_F(AnimationTest, RemovingOrReplacingStopsUnfinishedAndForeverRepeatsNeverEnd) {
  auto forever = LayerAnimation::spring("position.y");
  forever->repeatCount = INFINITY;
  forever->parameters["bounciness"] = 4.5;
  forever->onStop = [&](bool finished) { stops.push_back(finished); };
  view->layer().addAnimation(forever, "course.positon.y");
  MainQueue::shared().advance(1000);
  EXPECT_TRUE(stops.empty());
  auto shrink = LayerAnimation::basic("transform.scale");
  shrink->toValue = Size{0.95, 0.95};
  shrink->duration = 0.4;
  view->layer().addAnimation(shrink, "layerScaleSmallAnimation");
  EXPECT_EQ(view->layer().animationKeys(),
            (std::vector<std::string>{"course.positon.y", "layerScaleSmallAnimation"}));
  // Removal reports false right away, without another advance().
  view->layer().removeAnimationForKey("course.positon.y");
  EXPECT_EQ(stops, (std::vector<bool>{false}));
  auto replacement = LayerAnimation::basic("transform.scale");
  replacement->onStop = [&](bool finished) { stops.push_back(finished); };
  view->layer().addAnimation(replacement, "layerScaleSmallAnimation");
  EXPECT_EQ(view->layer().animationForKey("layerScaleSmallAnimation"), replacement);
}

TEST_F(AnimationTest, TransformChangesTheFrameAndPointConversions) {
  auto parent = std::make_shared<View>(Rect(0, 0, 375, 667));
  parent->addSubview(view);
  view->setFrame({10, 20, 100, 50});
  view->setTransform(Transform::scale(2, 2));
  // Scaling is about the centre, (60, 45) here: the doubled size of 200 by 100 puts the origin at
  // (60 - 100, 45 - 50).
  EXPECT_EQ(view->frame(), Rect(-40, -5, 200, 100));
  EXPECT_EQ(view->convertPointTo({0, 0}, parent.get()), (Point{-40, -5}));
  // Replaces the scale instead of adding to it, so the size returns to 100 by 50 and y becomes 20
  // + 667 = 687.
  view->setTransform(Transform::translation(0, 667));
  EXPECT_EQ(view->frame(), Rect(10, 687, 100, 50));
  EXPECT_EQ(parent->convertRectFrom({0, 0, 10, 10}, view.get()), Rect(10, 687, 10, 10));
  EXPECT_EQ(view->convertPointFrom({10, 687}, parent.get()), (Point{0, 0}));
}

}  // namespace
