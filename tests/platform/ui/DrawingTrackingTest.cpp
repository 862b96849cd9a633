/*
 * Checks that drags and taps reach controls and gesture recognisers, and that a control's own
 * drawing is kept as a list of operations. A hand-drawn control overrides the drawing and tracking
 * hooks, and its one value feeds both. The fixture shows a plain screen, the tests add views to
 * it, and the driver sends touches given in a view's own coordinates. Recorded drawing is read
 * after the driver's layout has run, values and event logs after a touch.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/driver/ScreenDriver.h"
#include "platform/testing/ShownScreen.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/Control.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Slider.h"
#include "platform/ui/ViewController.h"

using namespace platform;

namespace {

// A slider drawn by hand: a track line and a round thumb with a shadow, moved by the finger.
class DrawnSlider : public Control {
 public:
  double value() const { return value_; }
  std::vector<std::string> events;

  // Records line, ellipse and text in that order; the first test reads them by index, so an added
  // operation shifts its numbers. With a value of 0.5 and a width of 300 the thumb's centre is x =
  // 150 and its ellipse starts at 140.
  void draw(GraphicsContext& context, const Rect& rect) override {
    double y = rect.midY();
    context.strokeLine({0, y}, {rect.width(), y}, Color::rgb(204, 204, 204), 2);
    context.setShadow(GraphicsContext::Shadow{{0, 1}, 3, Color::black()});
    double x = value_ * rect.width();
    context.fillEllipse({x - 10, y - 10, 20, 20}, Color::white());
    // The shadow is state of the context, so it is cleared before the text is drawn.
    context.setShadow(std::nullopt);
    context.drawText(std::to_string(static_cast<int>(value_ * 100)) + "%", {0, 0}, Font::system(10),
                     Color::black());
  }
  bool beginTracking(Point point) override {
    events.push_back("begin");
    follow(point);
    return true;
  }
  bool continueTracking(Point point) override {
    follow(point);
    return true;
  }
  void endTracking(Point) override {
    events.push_back(isTouchInside() ? "end inside" : "end outside");
  }

 private:
  // Takes the value from the finger's place, not from the distance moved, and holds it to 0..1: x
  // = 350 on a width of 300 gives 1.17 and becomes 1. The value is stored before the actions go
  // out, so a listener that reads it sees the new one.
  void follow(Point point) {
    value_ = std::clamp(point.x / bounds().width(), 0.0, 1.0);
    sendActions(ControlEventValueChanged);
    setNeedsDisplay();
  }
  double value_ = 0;
};

class DrawingTrackingTest : public ::testing::Test {
 protected:
  platform::testing::TestHome home;
  ScreenDriver driver;
  platform::testing::ShownScreen shown{std::make_shared<ViewController>()};
};

}  // namespace

TEST_F(DrawingTrackingTest, ADrawnSliderDraggedFromZeroToHalfwayRedrawsItsThumb) {
  auto slider = std::make_shared<DrawnSlider>();
  slider->setFrame({20, 200, 300, 40});
  shown.screen()->view()->addSubview(slider);
  int changes = 0;
  slider->addTarget([&](Control&) { ++changes; }, ControlEventValueChanged);
  driver.layout();
  ASSERT_TRUE(slider->drawing());
  const auto& first = slider->drawing()->operations();
  ASSERT_EQ(first.size(), 3u);
  EXPECT_EQ(first[1].kind, GraphicsContext::Operation::Kind::FillEllipse);
  // At value 0 the thumb is centred on the left edge: 0 - 10 = -10, and half the height of 40 less
  // 10 gives 10.
  EXPECT_EQ(first[1].rect, (Rect{-10, 10, 20, 20}));
  EXPECT_TRUE(first[1].shadow);
  EXPECT_FALSE(first[0].shadow);

  ASSERT_TRUE(driver.drag(slider, {0, 20}, {150, 20}));
  EXPECT_DOUBLE_EQ(slider->value(), 0.5);
  // The begin and the moves after it send a change apiece, so ten or more shows that the drag is
  // delivered in steps.
  EXPECT_GE(changes, 10);
  EXPECT_EQ(slider->events, (std::vector<std::string>{"begin", "end inside"}));
  EXPECT_FALSE(slider->isTracking());
  // Fetched again, because the drag asked for a redraw.
  const auto& after = slider->drawing()->operations();
  EXPECT_EQ(after[1].rect, (Rect{140, 10, 20, 20}));
  EXPECT_EQ(after[2].text, "50%");
  EXPECT_NE(driver.dump(slider).find("drew[line(0,20)-(300,20) 2"), std::string::npos);

  // Dragged past its end: the finger leaves the control.
  ASSERT_TRUE(driver.drag(slider, {150, 20}, {350, 20}));
  EXPECT_DOUBLE_EQ(slider->value(), 1);
  EXPECT_EQ(slider->events.back(), "end outside");
}

TEST_F(DrawingTrackingTest, ASliderFollowsAFingerThatLandsOnItsThumb) {
  // 331 points wide with the 31-point thumb: the thumb's centre travels from 15.5 to 315.5.
  auto slider = std::make_shared<Slider>();
  slider->setFrame({20, 200, 331, 31});
  slider->setMaximumValue(120);
  shown.screen()->view()->addSubview(slider);
  std::vector<double> told;
  slider->addTarget([&](Control& c) { told.push_back(static_cast<Slider&>(c).value()); },
                    ControlEventValueChanged);

  ASSERT_TRUE(driver.drag(slider, {300, 15}, {320, 15}));
  EXPECT_EQ(slider->value(), 0) << "a touch beside the thumb leaves it";
  EXPECT_TRUE(told.empty());

  // The finger lands 5.5 points left of the thumb's centre, yet the value comes from where it
  // ends: (165.5 - 15.5) / 300 * 120 = 60.
  ASSERT_TRUE(driver.drag(slider, {10, 15}, {165.5, 15}));
  EXPECT_DOUBLE_EQ(slider->value(), 60);
  EXPECT_GE(told.size(), 2u) << "a continuous slider tells each move";
  EXPECT_DOUBLE_EQ(told.back(), 60);

  told.clear();
  slider->setContinuous(false);
  ASSERT_TRUE(driver.drag(slider, {165.5, 15}, {500, 15}));
  EXPECT_DOUBLE_EQ(slider->value(), 120) << "held at its end past the track";
  EXPECT_EQ(told, (std::vector<double>{120})) << "told once, when the finger lifts";
}

TEST_F(DrawingTrackingTest, ADragWithoutAControlGoesToTheDragGesture) {
  auto pad = std::make_shared<View>(Rect{0, 100, 300, 300});
  shown.screen()->view()->addSubview(pad);
  Point moved;
  auto pan = std::make_shared<PanGestureRecognizer>([&](GestureRecognizer& g) {
    // Written at the end only, so it holds the whole movement: (60 - 10, 30 - 10).
    if (g.state() == GestureState::Ended)
      moved = static_cast<PanGestureRecognizer&>(g).translationInView(nullptr);
  });
  pad->addGestureRecognizer(pan);
  ASSERT_TRUE(driver.drag(pad, {10, 10}, {60, 30}));
  EXPECT_EQ(moved, (Point{50, 20}));
  // x = 400 lies past the pad's width of 300, so the drag is refused.
  EXPECT_FALSE(driver.drag(pad, {400, 10}, {0, 0}));
}

TEST_F(DrawingTrackingTest, ATapRecogniserOnAControlItselfTakesTheTapBeforeTheControl) {
  auto panel = std::make_shared<DrawnSlider>();
  panel->setFrame({0, 100, 300, 100});
  shown.screen()->view()->addSubview(panel);
  auto button = std::make_shared<DrawnSlider>();
  button->setFrame({10, 10, 50, 50});
  panel->addSubview(button);
  std::vector<std::string> heard;
  panel->addTarget([&](Control&) { heard.push_back("panel up"); }, ControlEventTouchUpInside);
  button->addTarget([&](Control&) { heard.push_back("button up"); }, ControlEventTouchUpInside);
  auto tap = std::make_shared<TapGestureRecognizer>(
      [&](GestureRecognizer&) { heard.push_back("panel tap"); });
  panel->addGestureRecognizer(tap);
  driver.layout();

  // x = 200 is on the panel but clear of the button, which ends at 60.
  ASSERT_TRUE(driver.tap(panel, {200, 50}));
  ASSERT_TRUE(driver.tap(button));
  EXPECT_EQ(heard, (std::vector<std::string>{"panel tap", "button up"}))
      << "a control inside keeps its own taps";
  tap->setEnabled(false);
  ASSERT_TRUE(driver.tap(panel, {200, 50}));
  EXPECT_EQ(heard.back(), "panel up");
}
