/*
 * Tests a segmented control in a window, from its layout to taps and changes of its item list.
 * Taps go through the driver by visible title and reach the owner's callback, which writes them to
 * a log the tests compare. Selection shows in three places, the index, the buttons' selected flags
 * and the frame of the selection image, and the tests check that these agree after a tap or a new
 * list.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/base/MainQueue.h"
#include "platform/testing/ScreenDriver.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/Window.h"
#include "widgets/YQSegmentControl.h"

using platform::Color;
using platform::ControlStateNormal;
using platform::ControlStateSelected;
using platform::Rect;

namespace {

class YQSegmentControlTest : public ::testing::Test {
 protected:
  YQSegmentControlTest() {
    window->setHidden(false);
    control->setFrame({40, 7, 240, 30});
    window->addSubview(control);
    // Each tap is logged as index and title in one string, such as "2 报告", so a single comparison
    // covers both the order of the taps and their arguments.
    control->setDidSelected([this](long index, const std::string& item) {
      taps.push_back(std::to_string(index) + " " + item);
      // Where the selection image is said to be when the owner hears of the tap.
      clockAtTap = platform::MainQueue::shared().now();
    });
    // Gives the buttons their frames before a test taps them.
    driver.layout();
  }

  // Reads the buttons' own flags, not the control's index, so two marked buttons, none, or a mark
  // on the wrong one would show up.
  std::vector<long> selectedButtons() const {
    std::vector<long> selected;
    for (const auto& button : control->buttons()) {
      if (button->isSelected()) selected.push_back(button->tag());
    }
    return selected;
  }

  platform::testing::TestHome home;
  platform::testing::ScreenDriver driver;
  std::shared_ptr<platform::Window> window = std::make_shared<platform::Window>();
  std::shared_ptr<YQSegmentControl> control =
      YQSegmentControl::initWithItems({"课程", "资料", "报告"});
  std::vector<std::string> taps;
  // No clock reading is negative, so a later 0 proves that the callback ran.
  double clockAtTap = -1;
};

TEST_F(YQSegmentControlTest, LaysOutEqualSegmentsOverItsImages) {
  EXPECT_EQ(YQSegmentControl::initWithItems({"a"})->frame(), Rect{}) << "made with no size";
  // Asserted before the loop below, which indexes three buttons.
  ASSERT_EQ(control->buttons().size(), 3u);
  // Back to front: background, selection image, buttons.
  const auto& views = control->subviews();
  ASSERT_EQ(views.size(), 5u);
  EXPECT_EQ(views[0], control->background());
  EXPECT_EQ(views[1], control->selectedView());
  EXPECT_EQ(control->background()->image()->name(), "navigation-segmentControl-bg");
  EXPECT_EQ(control->selectedView()->image()->name(), "navigation-segmentControl-selected");

  EXPECT_EQ(control->background()->frame(), (Rect{0, 0, 240, 30}));
  // 240 / 3 = 80 for each segment, and the selection image starts over the first.
  EXPECT_EQ(control->selectedView()->frame(), (Rect{0, 0, 80, 30}));
  const std::vector<std::string> titles{"课程", "资料", "报告"};
  for (std::size_t i = 0; i < 3; ++i) {
    auto& button = control->buttons()[i];
    EXPECT_EQ(views[i + 2], button);
    EXPECT_EQ(button->frame(), (Rect{80.0 * static_cast<double>(i), 0, 80, 30}));
    // The tag is the button's index in the list; a tap is turned into a segment through it.
    EXPECT_EQ(button->tag(), static_cast<int>(i));
    auto normal = button->attributedTitle(ControlStateNormal);
    auto selected = button->attributedTitle(ControlStateSelected);
    ASSERT_TRUE(normal && selected);
    EXPECT_EQ(normal->string(), titles[i]);
    EXPECT_EQ(normal->attributesAt(0).foregroundColor, Color::rgb(26, 26, 26));
    EXPECT_EQ(normal->attributesAt(0).font, platform::Font::system(17));
    EXPECT_EQ(selected->attributesAt(0).foregroundColor, Color::white());
  }
  EXPECT_EQ(selectedButtons(), (std::vector<long>{0}));
  EXPECT_EQ(control->selectedIndex(), 0);
}

TEST_F(YQSegmentControlTest, ATapSelectsTheSegmentAndTellsTheOwnerAtOnce) {
  ASSERT_TRUE(driver.tap("报告"));
  EXPECT_EQ(taps, (std::vector<std::string>{"2 报告"}));
  EXPECT_EQ(clockAtTap, 0) << "before the 0.1 s slide has ended";
  EXPECT_EQ(control->selectedIndex(), 2);
  EXPECT_EQ(selectedButtons(), (std::vector<long>{2}));
  // The frame already holds the slide's end, 2 × 80 = 160, before the clock has moved; advancing
  // 0.1 s must leave it there.
  EXPECT_EQ(control->selectedView()->frame(), (Rect{160, 0, 80, 30}));
  driver.advance(0.1);
  EXPECT_EQ(control->selectedView()->frame(), (Rect{160, 0, 80, 30}));
  EXPECT_EQ(control->buttons()[2]->currentAttributedTitle()->attributesAt(0).foregroundColor,
            Color::white());

  // The selected segment again: the same steps, the owner told again.
  ASSERT_TRUE(driver.tap("报告"));
  ASSERT_TRUE(driver.tap("课程"));
  EXPECT_EQ(taps, (std::vector<std::string>{"2 报告", "2 报告", "0 课程"}));
  EXPECT_EQ(selectedButtons(), (std::vector<long>{0}));
  EXPECT_EQ(control->selectedView()->frame(), (Rect{0, 0, 80, 30}));
}

TEST_F(YQSegmentControlTest, AButtonWhoseTagIsNoSegmentDoesNothing) {
  platform::Button stray;
  // Three segments have tags 0 to 2, so 3 is the first one out of range.
  stray.setTag(3);
  control->buttonAction(stray);
  EXPECT_TRUE(taps.empty());
  EXPECT_EQ(control->selectedIndex(), 0);
  EXPECT_EQ(selectedButtons(), (std::vector<long>{0}));
}

TEST_F(YQSegmentControlTest, ANewListRebuildsTheButtonsAndKeepsTheSelection) {
  ASSERT_TRUE(driver.tap("资料"));
  // A copy of the list, not a reference. It shows whether the very same buttons are kept, and it
  // keeps the old ones alive for the superview check after they are replaced.
  auto before = control->buttons();
  control->setItems({"课程", "资料", "报告"});
  EXPECT_EQ(control->buttons(), before) << "the same list changes nothing";

  control->setItemColor(Color::gray());
  EXPECT_EQ(control->buttons()[0]->attributedTitle()->attributesAt(0).foregroundColor,
            Color::rgb(26, 26, 26))
      << "colours show once the buttons are rebuilt";

  control->setItems({"文章", "作者"});
  ASSERT_EQ(control->buttons().size(), 2u);
  // Replaced buttons must leave the view tree, or they would still be drawn and tapped under the
  // new ones.
  EXPECT_FALSE(before[0]->superview());
  EXPECT_EQ(control->buttons()[0]->attributedTitle()->attributesAt(0).foregroundColor,
            Color::gray());
  // Index 1 exists in the new list of two, so it stays selected although its title is now another.
  // Segments are 240 / 2 = 120 wide, which puts the second one at 120.
  EXPECT_EQ(control->selectedIndex(), 1);
  EXPECT_EQ(selectedButtons(), (std::vector<long>{1})) << "the marked title follows the selection";
  EXPECT_EQ(control->buttons()[1]->frame(), (Rect{120, 0, 120, 30}));
  EXPECT_EQ(control->selectedView()->frame(), (Rect{120, 0, 120, 30}));

  // A list too short for the selection starts again at the first segment.
  control->setItems({"全部"});
  // Index 1 is past the end of a one-item list, so the selection falls back to 0 and the only
  // segment takes the full 240.
  EXPECT_EQ(control->selectedIndex(), 0);
  EXPECT_EQ(selectedButtons(), (std::vector<long>{0}));
  EXPECT_EQ(control->selectedView()->frame(), (Rect{0, 0, 240, 30}));
  // The callback set in the fixture must still be reached through buttons made after it was set.
  ASSERT_TRUE(driver.tap("全部"));
  EXPECT_EQ(taps.back(), "0 全部");
}

TEST_F(YQSegmentControlTest, AnEmptyListShowsNoSegments) {
  control->setItems({});
  driver.layout();
  EXPECT_TRUE(control->buttons().empty());
  // Just the background and the selection image remain. With no items to divide the width by, the
  // selection image gets a width of 0 while the background keeps its full size.
  EXPECT_EQ(control->subviews().size(), 2u);
  EXPECT_EQ(control->background()->frame(), (Rect{0, 0, 240, 30}));
  EXPECT_EQ(control->selectedView()->frame().width(), 0);
  // An empty list is not final: items set afterwards get their buttons again.
  control->setItems({"课程"});
  EXPECT_EQ(control->buttons().size(), 1u);
}

}  // namespace
