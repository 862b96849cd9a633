/*
 * Checks layers through what a user would notice: which button receives a tap, what the text dump
 * of a view shows and which value an animation presents at a given time. Buttons made by the
 * fixture append their title to a shared list when tapped, so a test can compare both who was hit
 * and in which order. The animation tests move the driver's clock forward by hand and then read
 * presentation values, which makes the expected angles and opacities exact.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/driver/ScreenDriver.h"
#include "platform/testing/ShownScreen.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/Button.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

using namespace platform;

namespace {

// Members are constructed in the order they are declared, so the test home and the driver exist
// before the screen is shown.
class LayerTest : public ::testing::Test {
 protected:
  // Adds the button on top of those made earlier, which the covering tests rely on. The handler
  // captures the fixture, so the button must not be tapped after the test object is gone.
  std::shared_ptr<Button> button(const std::string& title, const Rect& frame) {
    auto b = Button::make();
    b->setTitle(title);
    b->setFrame(frame);
    b->addTarget([this, title](Control&) { taps.push_back(title); }, ControlEventTouchUpInside);
    shown.screen()->view()->addSubview(b);
    return b;
  }
  platform::testing::TestHome home;
  ScreenDriver driver;
  platform::testing::ShownScreen shown{std::make_shared<ViewController>()};
  std::vector<std::string> taps;
};

}  // namespace

TEST_F(LayerTest, ARingIsTwoShapeLayersWithArcsAndAStrokeEnd) {
  auto content = shown.screen()->view();
  auto ring = [&](double endAngle, const Color& color) {
    auto layer = std::make_shared<ShapeLayer>();
    // The x of 133.5 is (375 - 108) / 2, which centres the ring across 375 points. The arc's
    // centre of (54, 54) is in the layer's own coordinates.
    layer->setFrame({133.5, 200, 108, 108});
    layer->setPath(BezierPath::arc({54, 54}, 54, -M_PI / 2, endAngle, true));
    layer->setFillColor(std::nullopt);
    layer->setStrokeColor(color);
    layer->setLineWidth(3);
    content->layer().addSublayer(layer);
    return layer;
  };
  // From -π/2, the top of the circle, to 3π/2 is a full turn.
  auto cycle = ring(3 * M_PI / 2, Color::rgb(204, 204, 204));
  // 0.7 of a turn from the top ends at -0.5π + 1.4π = 0.9π. The stroke end set next leaves the
  // path alone, so the end angle can still be read back unchanged.
  auto rank = ring(-M_PI / 2 + 2 * M_PI * 0.7, Color::rgb(255, 102, 0));
  rank->setStrokeEnd(0.7);
  rank->setLineCap(LineCap::Round);

  ASSERT_EQ(content->layer().sublayers().size(), 2u);
  const auto& arc = rank->path().elements().front();
  EXPECT_EQ(arc.kind, BezierPath::Kind::Arc);
  EXPECT_EQ(arc.center, (Point{54, 54}));
  EXPECT_EQ(arc.radius, 54);
  EXPECT_NEAR(arc.endAngle, -M_PI / 2 + 1.4 * M_PI, 1e-9);
  // The arc ends at 162 degrees, short of the circle's leftmost point, yet the expected bounds are
  // those of the whole circle.
  EXPECT_EQ(rank->path().bounds(), (Rect{0, 0, 108, 108}));
  auto dump = driver.dump(content);
  EXPECT_NE(dump.find("  ShapeLayer (133.5,200,108,108) path=arc(54,54 r54"), std::string::npos)
      << dump;
  EXPECT_NE(dump.find("stroke=0..0.7"), std::string::npos) << dump;
  EXPECT_NE(dump.find("no-fill"), std::string::npos);
  rank->removeFromSuperlayer();
  EXPECT_EQ(content->layer().sublayers(), (std::vector<std::shared_ptr<Layer>>{cycle}));
}

TEST_F(LayerTest, ZPositionDecidesWhatIsInFrontForTouchesAndTheDump) {
  auto back = button("后", {0, 100, 200, 100});
  auto front = button("前", {0, 100, 200, 100});
  ASSERT_FALSE(driver.tap(back));  // covered by the later button
  // Position 10 beats the order of adding, so the earlier button comes to the front and the later
  // one is now the covered one.
  back->layer().setZPosition(10);
  ASSERT_TRUE(driver.tap(back));
  EXPECT_FALSE(driver.tap(front));
  EXPECT_EQ(taps, std::vector<std::string>{"后"});
  auto dump = driver.dump(shown.screen()->view());
  EXPECT_LT(dump.find("\"前\""), dump.find("\"后\"")) << "drawn back to front";
  EXPECT_NE(dump.find("z=10"), std::string::npos);
}

TEST_F(LayerTest, MasksClipTouchesToTheirShape) {
  // A card whose top corners are rounded by a shape-layer mask.
  auto card = button("卡片", {0, 100, 200, 100});
  auto mask = std::make_shared<ShapeLayer>();
  // The mask is placed in the card's own coordinates, hence bounds and not frame.
  mask->setFrame(card->bounds());
  mask->setPath(BezierPath::roundedRect(card->bounds(), CornerTopLeft | CornerTopRight, {20, 20}));
  card->layer().setMaskLayer(mask);
  // The corner's circle has its centre at (20, 20) and radius 20. (1, 1) is about 26.9 away and
  // falls outside; (10, 10), tried below, is about 14.1 away and falls inside.
  EXPECT_FALSE(driver.tap(card, Point{1, 1}));  // cut off by the rounded corner
  EXPECT_TRUE(driver.tap(card, Point{1, 99}));  // the bottom corners stay square
  EXPECT_TRUE(driver.tap(card, Point{10, 10}));
  // A mask view keeps only its frame.
  auto strip = button("条", {0, 300, 200, 100});
  // Leaves the top 20 of the strip's 100 points, so a tap at y 50 misses while the default tap
  // point moves up into the visible part.
  strip->setMaskView(std::make_shared<View>(Rect{0, 0, 200, 20}));
  EXPECT_FALSE(driver.tap(strip, Point{100, 50}));
  EXPECT_TRUE(driver.tap(strip));  // lands in the middle of what shows
  EXPECT_EQ(taps, (std::vector<std::string>{"卡片", "卡片", "条"}));
  EXPECT_NE(driver.dump(card).find(" masked"), std::string::npos);
}

TEST_F(LayerTest, RoundedCornersOfAViewsOwnLayerShapeTheViewsBounds) {
  // A view's own layer keeps no frame: its corners are those of the view.
  auto tab = button("标签", {0, 100, 55, 43});
  tab->layer().setMask(RoundedCornerMask{CornerTopLeft | CornerBottomLeft, {20, 20}});
  EXPECT_TRUE(driver.tap(tab));
  EXPECT_FALSE(driver.tap(tab, Point{1, 1}));  // cut off by a rounded corner
  EXPECT_TRUE(driver.tap(tab, Point{54, 1}));  // the right corners stay square
  EXPECT_EQ(taps, (std::vector<std::string>{"标签", "标签"}));
}

TEST_F(LayerTest, ARotationPausesAtItsAngleAndResumesFromThere) {
  auto cover = std::make_shared<View>(Rect{100, 100, 100, 100});
  shown.screen()->view()->addSubview(cover);
  auto& layer = cover->layer();
  auto spin = LayerAnimation::basic("transform.rotation.z");
  spin->fromValue = 0.0;
  spin->toValue = 2 * M_PI;
  // One turn takes four seconds, so each second adds π/2.
  spin->duration = 4;
  spin->repeatCount = INFINITY;
  layer.addAnimation(spin, "rotation");
  driver.advance(1);
  EXPECT_NEAR(*layer.presentationValue("transform.rotation.z"), M_PI / 2, 1e-9);

  // Pause: speed 0 with the time offset at the paused moment.
  double paused = layer.convertTime(Layer::currentMediaTime(), nullptr);
  // At speed 0 the layer's local time no longer follows the clock and equals the time offset.
  // Without the offset the angle would jump away from where it was paused.
  layer.setSpeed(0);
  layer.setTimeOffset(paused);
  driver.advance(5);
  EXPECT_NEAR(*layer.presentationValue("transform.rotation.z"), M_PI / 2, 1e-9);

  // Resume: the time spent paused becomes the begin time.
  layer.setSpeed(1);
  layer.setTimeOffset(0);
  // The begin time must be 0 before the conversion below, as it takes part in it. If the pause
  // came at local time T and lasted 5 seconds, the conversion gives T + 5, the new begin time is 5
  // and local time continues at T.
  layer.setBeginTime(0);
  layer.setBeginTime(layer.convertTime(Layer::currentMediaTime(), nullptr) - paused);
  EXPECT_NEAR(*layer.presentationValue("transform.rotation.z"), M_PI / 2, 1e-9);
  driver.advance(1);
  EXPECT_NEAR(*layer.presentationValue("transform.rotation.z"), M_PI, 1e-9);
}

TEST_F(LayerTest, ARepeatDurationEndsTheAnimation) {
  auto view = std::make_shared<View>(Rect{0, 0, 10, 10});
  shown.screen()->view()->addSubview(view);
  auto pulse = LayerAnimation::basic("opacity");
  pulse->fromValue = 1.0;
  pulse->toValue = 0.0;
  pulse->duration = 0.5;
  pulse->autoreverses = true;
  pulse->repeatCount = INFINITY;
  // Puts an end to the infinite repeat. Forth and back take 0.5 seconds each, so three round trips
  // fit.
  pulse->repeatDuration = 3;
  bool finished = false;
  pulse->onStop = [&](bool done) { finished = done; };
  view->layer().addAnimation(pulse, "pulse");
  driver.advance(0.25);
  EXPECT_NEAR(*view->layer().presentationValue("opacity"), 0.5, 1e-9);
  // Brings the clock to 3.05 seconds, just past the repeat duration; the finished animation is
  // then gone from the layer's keys as well.
  driver.advance(2.8);
  EXPECT_TRUE(finished);
  EXPECT_TRUE(view->layer().animationKeys().empty());
}

TEST_F(LayerTest, AWindowLowOnTheScreenCoversOnlyWhereItLies) {
  auto back = button("返回", {0, 200, 80, 44});
  // A bar in a window at the bottom of the screen, at the top of its own window.
  auto low = std::make_shared<Window>(Rect{0, 500, 375, 167});
  low->setWindowLevel(WindowLevel::Alert);
  // In screen coordinates the bar spans y 500 to 544. The first button ends at 244 and stays
  // reachable; the one added later, from 510 to 540, lies under the bar.
  low->addSubview(std::make_shared<View>(Rect{0, 0, 375, 44}));
  low->setHidden(false);
  EXPECT_TRUE(driver.tap(back));
  auto covered = button("底部", {0, 510, 80, 30});
  EXPECT_FALSE(driver.tap(covered));
  EXPECT_EQ(taps, (std::vector<std::string>{"返回"}));
  low->setHidden(true);
}
