/*
 * Checks a slider that shows a value and a buffered share on one track, through its setters, its
 * recorded drawing operations and simulated touches. The fixture collects value and touch events
 * in one list, so tests can check both how many were sent and which came first or last. Expected
 * coordinates follow from the size: a width of 216 less a thumb radius of 8 at each end leaves a
 * track of 200 points. Drawing is read back as an ordered list of operations, in which later ones
 * cover earlier ones.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/testing/TestHome.h"
#include "platform/ui/GraphicsContext.h"
#include "player/LTVideoProgressSlider.h"

using platform::Color;
using platform::ControlEventValueChanged;
using platform::GraphicsContext;
using Kind = platform::GraphicsContext::Operation::Kind;

namespace {

class LTVideoProgressSliderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    slider->addTarget([this](platform::Control&) { events.push_back("changed"); },
                      ControlEventValueChanged);
    for (auto [event, name] : {std::pair{platform::ControlEventTouchDown, "down"},
                               std::pair{platform::ControlEventTouchUpInside, "up inside"},
                               std::pair{platform::ControlEventTouchUpOutside, "up outside"},
                               std::pair{platform::ControlEventTouchCancel, "cancel"}}) {
      // The name is copied into the lambda, which is called long after this pass of the loop is
      // over.
      slider->addTarget([this, name = name](platform::Control&) { events.push_back(name); }, event);
    }
  }
  std::vector<GraphicsContext::Operation> drawn() {
    // Marked dirty first, so the returned operations belong to the current values even if nothing
    // asked for a redraw.
    slider->setNeedsDisplay();
    slider->displayIfNeeded();
    return slider->drawing()->operations();
  }

  platform::testing::TestHome home;
  std::shared_ptr<LTVideoProgressSlider> slider =
      LTVideoProgressSlider::initWithFrame({0, 0, 216, 20}, 0);
  std::vector<std::string> events;
};

TEST_F(LTVideoProgressSliderTest, ValueIsClampedAndOnlyAChangeIsSent) {
  slider->setMaxValue(120);
  struct Case {
    double set;
    double value;
    double percent;
    int sent;
  };
  // The cases build on each other, so their order matters. 30 of 120 gives 0.25 and one event, and
  // setting 30 again sends none. 500 is clamped to 120; -4 is clamped to 0, which is a change,
  // while -9 ends at 0 again and sends nothing.
  for (const auto& c : {Case{30, 30, 0.25, 1}, Case{30, 30, 0.25, 0}, Case{500, 120, 1, 1},
                        Case{-4, 0, 0, 1}, Case{-9, 0, 0, 0}}) {
    events.clear();
    slider->setValue(c.set);
    EXPECT_DOUBLE_EQ(slider->value(), c.value) << c.set;
    EXPECT_DOUBLE_EQ(slider->slidePercent(), c.percent) << c.set;
    EXPECT_EQ(static_cast<int>(events.size()), c.sent) << c.set;
  }
}

TEST_F(LTVideoProgressSliderTest, PercentsOutsideZeroToOneAreIgnored) {
  slider->setMaxValue(60);
  slider->setSlidePercent(0.5);
  EXPECT_DOUBLE_EQ(slider->value(), 30);
  EXPECT_EQ(events.size(), 1u);
  // NaN is included because each ordered comparison with it is false, so a check for "below 0 or
  // above 1" would let it through.
  for (double wrong : {-0.1, 1.5, std::nan("")}) {
    slider->setSlidePercent(wrong);
    slider->setProgressPercent(0.4);
    slider->setProgressPercent(wrong);
    EXPECT_DOUBLE_EQ(slider->slidePercent(), 0.5) << wrong;
    EXPECT_DOUBLE_EQ(slider->progressPercent(), 0.4) << wrong;
  }
  // Still the one event from setting 0.5: neither the refused values nor the buffered share send a
  // change.
  EXPECT_EQ(events.size(), 1u);
}

TEST_F(LTVideoProgressSliderTest, RangeEndsMustStayApart) {
  slider->setMaxValue(0);
  EXPECT_DOUBLE_EQ(slider->maxValue(), 1) << "not above the minimum";
  slider->setMinValue(1);
  EXPECT_DOUBLE_EQ(slider->minValue(), 0) << "not below the maximum";
  // The maximum goes up first, because a minimum of 2 would be refused against a maximum of 1.
  slider->setMaxValue(10);
  slider->setMinValue(2);
  EXPECT_DOUBLE_EQ(slider->minValue(), 2);
  EXPECT_DOUBLE_EQ(slider->maxValue(), 10);
  slider->setValue(1);
  EXPECT_DOUBLE_EQ(slider->value(), 2) << "clamped to the new minimum";
}

TEST_F(LTVideoProgressSliderTest, DrawsLineBufferedAndPlayedPartsThenTheThumb) {
  slider->setProgressPercent(0.5);
  struct Case {
    double percent;
    double thumbX;
  };
  // The thumb centre lies at 8 + 200 × percent, so the ends are 8 and 208 and a thumb of radius 8
  // stays inside the width of 216. The buffered half ends at 8 + 100 = 108 in both cases.
  for (const auto& c : {Case{0, 8}, Case{1, 208}}) {
    slider->setSlidePercent(c.percent);
    const auto ops = drawn();
    ASSERT_EQ(ops.size(), 5u);
    const double y = (20 - 2) / 2.0;
    EXPECT_EQ(ops[0].kind, Kind::Line);
    EXPECT_EQ(ops[0].from, (platform::Point{8, y}));
    EXPECT_EQ(ops[0].to, (platform::Point{208, y}));
    EXPECT_EQ(ops[0].color, slider->lineColor());
    EXPECT_EQ(ops[0].lineWidth, 2);
    EXPECT_EQ(ops[1].to, (platform::Point{108, y}));
    EXPECT_EQ(ops[1].color, slider->progressLineColor());
    EXPECT_EQ(ops[2].to, (platform::Point{c.thumbX, y}));
    EXPECT_EQ(ops[2].color, slider->slidedLineColor());
    EXPECT_EQ(ops[3].kind, Kind::FillEllipse);
    EXPECT_EQ(ops[3].rect, (platform::Rect{c.thumbX - 8, y - 8, 16, 16})) << c.percent;
    EXPECT_DOUBLE_EQ(ops[3].color.alpha, 0.5);
    ASSERT_TRUE(ops[3].shadow);
    EXPECT_EQ(ops[3].shadow->offset, (platform::Size{2, 2}));
    EXPECT_EQ(ops[3].shadow->blur, 3);
    EXPECT_EQ(ops[4].rect.center(), (platform::Point{c.thumbX, y}));
    EXPECT_NEAR(ops[4].rect.width(), 16.0 / 3, 1e-9);
    // The inner dot is drawn after the shadowed disc, so the shadow has to be switched off again
    // in between.
    EXPECT_FALSE(ops[4].shadow);
  }
}

TEST_F(LTVideoProgressSliderTest, UprightSliderRunsFromTheBottom) {
  // With a height of 116 the track runs from 108 up to 8, so 0.25 puts the thumb at 108 - 25 = 83.
  // A touch ending at 58 gives (108 - 58) / 100 = 0.5.
  auto upright = LTVideoProgressSlider::initWithFrame({0, 0, 20, 116}, 1);
  upright->setSlidePercent(0.25);
  upright->displayIfNeeded();
  const auto& ops = upright->drawing()->operations();
  ASSERT_EQ(ops.size(), 5u);
  EXPECT_EQ(ops[0].from, (platform::Point{9, 108}));
  EXPECT_EQ(ops[0].to, (platform::Point{9, 8}));
  EXPECT_EQ(ops[3].rect.center(), (platform::Point{9, 83}));

  upright->trackTouch({10, 8}, {10, 58}, 2);
  EXPECT_DOUBLE_EQ(upright->value(), 0.5);
}

TEST_F(LTVideoProgressSliderTest, FollowsTheFingerAndTellsWhereItWasLifted) {
  slider->setMaxValue(100);
  // Width 216, thumb radius 8: x = 8 + 2 × value.
  slider->trackTouch({8, 10}, {108, 10}, 4);
  EXPECT_DOUBLE_EQ(slider->value(), 50);
  EXPECT_FALSE(slider->isSliding());
  EXPECT_EQ(events.front(), "down");
  EXPECT_EQ(events.back(), "up inside");

  events.clear();
  // Ends beyond the slider in both directions: the value stops at the maximum, and the lift counts
  // as outside.
  slider->trackTouch({108, 10}, {300, 60}, 3);
  EXPECT_DOUBLE_EQ(slider->value(), 100) << "clamped";
  EXPECT_EQ(events.back(), "up outside");

  events.clear();
  slider->trackTouch({108, 10}, {58, 10}, 2, true);
  // A cancelled touch keeps the last position, (58 - 8) / 2 = 25, and does not return to the
  // earlier 100.
  EXPECT_DOUBLE_EQ(slider->value(), 25);
  EXPECT_EQ(events.back(), "cancel");
  EXPECT_FALSE(slider->isSliding());

  ASSERT_TRUE(slider->beginTracking({28, 10}));
  EXPECT_TRUE(slider->isSliding());
  slider->endTracking({28, 10});

  slider->setEnabled(false);
  slider->trackTouch({8, 10}, {208, 10}, 2);
  // 10 is what the touch at x = 28 left behind: (28 - 8) / 2.
  EXPECT_DOUBLE_EQ(slider->value(), 10) << "a disabled slider does not follow";
}

TEST_F(LTVideoProgressSliderTest, RedrawsWhenItsSizeChanges) {
  slider->displayIfNeeded();
  EXPECT_FALSE(slider->needsDisplay());
  slider->setFrame({0, 0, 300, 20});
  // No redraw is requested here; the layout after the new size has to cause it, or the track would
  // still end at 208 and not at 300 - 8 = 292.
  slider->layoutIfNeeded();
  const auto& ops = slider->drawing()->operations();
  ASSERT_FALSE(ops.empty());
  EXPECT_EQ(ops[0].to.x, 292);
}

}  // namespace
