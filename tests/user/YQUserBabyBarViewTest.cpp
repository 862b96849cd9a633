/*
 * Checks the bar that shows one avatar per child followed by an item for adding another. The host
 * hands over the children, marks one by index and receives taps through two callbacks; a tap by
 * itself changes no mark. The tests read positions, marks and views directly from the bar after it
 * has been laid out in a window of a chosen size.
 */
#include <gtest/gtest.h>

#include "platform/testing/ScreenDriver.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"
#include "records/YQBabyModel.h"
#include "user/YQUserBabyAvatar.h"
#include "user/YQUserBabyBarView.h"

namespace {

// Ids start at 30, so the child at index 1 has id 31 and the name child1. No picture is given,
// which the last test relies on.
std::vector<std::shared_ptr<YQBabyModel>> children(int count) {
  std::vector<std::shared_ptr<YQBabyModel>> out;
  for (int i = 0; i < count; ++i) {
    out.push_back(YQBabyModel::fromJSON(
        {{"baby_id", std::to_string(30 + i)}, {"name", "child" + std::to_string(i)}}));
  }
  return out;
}

// The home and the driver are declared before the window and the bar, so they exist first and are
// destroyed last. Both callbacks capture this object, so it must stay where it was built.
struct BarOnScreen {
  explicit BarOnScreen(platform::Size screen) : driver(screen) {
    window = std::make_shared<platform::Window>(platform::Rect{0, 0, screen.width, screen.height});
    bar = std::make_shared<YQUserBabyBarView>();
    bar->setFrame({0, 0, screen.width, 100});
    window->addSubview(bar);
    window->makeKeyAndVisible();
    bar->addBaby = [this] { ++adds; };
    bar->selectAtIndex = [this](int index) { taps.push_back(index); };
  }
  // One flag per item from left to right, with the add item last: three children give four flags.
  std::vector<bool> marks() const {
    std::vector<bool> out;
    for (const auto& item : bar->babies()) out.push_back(item->isHighlighted());
    return out;
  }
  platform::testing::TestHome home;
  platform::testing::ScreenDriver driver;
  platform::WindowPtr window;
  std::shared_ptr<YQUserBabyBarView> bar;
  int adds = 0;
  std::vector<int> taps;
};

TEST(YQUserBabyBarViewTest, SpreadsItemsOverTheWidthAndScrollsWhenCrowded) {
  struct Case {
    double width;
    int children;
    double spacing;
    bool scrolls;
  };
  // Items are 75 wide and the free width is shared by the gaps, including both edges. One item on
  // 375 leaves 300 for two gaps, 150 each; three items leave 150 for four gaps, 37.5 each. Four
  // items on 320 would leave 20 for five gaps, just 4 each, so a gap of 20 is used instead and the
  // content grows to 300 + 100 = 400, which scrolls.
  for (const auto& c : {Case{375, 0, (375.0 - 75) / 2, false},
                        Case{375, 2, (375.0 - 225) / 4, false}, Case{320, 3, 20, true}}) {
    SCOPED_TRACE(std::to_string(c.width) + " wide, " + std::to_string(c.children) + " children");
    BarOnScreen screen({c.width, 568});
    screen.bar->updateWithBabies(children(c.children));
    screen.driver.settle();
    const auto& items = screen.bar->babies();
    ASSERT_EQ(items.size(), static_cast<std::size_t>(c.children + 1));
    EXPECT_EQ(items.back(), screen.bar->addButton());
    EXPECT_DOUBLE_EQ(items.front()->frame().minX(), c.spacing);
    EXPECT_DOUBLE_EQ(items.front()->frame().width(), YQUserBabyAvatar::kWidth);
    EXPECT_DOUBLE_EQ(items.front()->frame().minY(), YQUserBabyBarView::kItemTop);
    for (std::size_t i = 1; i < items.size(); ++i) {
      EXPECT_DOUBLE_EQ(items[i]->frame().minX(), items[i - 1]->frame().maxX() + c.spacing);
    }
    const double contentWidth = screen.bar->scrollView()->contentSize().width;
    // The gap after the last item belongs to the content, so the right edge matches the left one
    // when scrolled to the end.
    EXPECT_DOUBLE_EQ(contentWidth, items.back()->frame().maxX() + c.spacing);
    EXPECT_EQ(contentWidth > c.width, c.scrolls);
  }
}

TEST(YQUserBabyBarViewTest, MarksOnlyTheChosenChildAndNeverTheAddItem) {
  BarOnScreen screen({375, 667});
  screen.bar->updateWithBabies(children(3));
  EXPECT_EQ(screen.marks(), (std::vector<bool>{false, false, false, false}));
  screen.bar->setSelectedIndex(1);
  EXPECT_EQ(screen.marks(), (std::vector<bool>{false, true, false, false}));
  EXPECT_FALSE(screen.bar->babies()[1]->highlightedView()->isHidden());
  EXPECT_EQ(screen.bar->babies()[1]->nameLabel()->textColor(),
            platform::Color::rgba(1, 177.0 / 255, 177.0 / 255, 1));
  // With three children, index 3 is the place of the add item. It must clear the mark just as an
  // empty index does.
  for (const std::optional<int>& none : {std::optional<int>(), std::optional<int>(3)}) {
    screen.bar->setSelectedIndex(none);
    EXPECT_EQ(screen.marks(), (std::vector<bool>{false, false, false, false}));
  }
  // A rebuild keeps no mark of its own: the host marks again.
  screen.bar->setSelectedIndex(0);
  screen.bar->updateWithBabies(children(2));
  EXPECT_EQ(screen.marks(), (std::vector<bool>{false, false, false}));
}

TEST(YQUserBabyBarViewTest, ReportsTapsWithoutMovingTheMark) {
  BarOnScreen screen({375, 667});
  screen.bar->updateWithBabies(children(2));
  screen.bar->setSelectedIndex(0);
  screen.driver.settle();
  // The name carries the id, 31, but the callback reports the position, 1. The add item goes to
  // its own callback and leaves no entry among the taps.
  ASSERT_TRUE(screen.driver.tapName("宝宝头像31"));
  ASSERT_TRUE(screen.driver.tapName("添加宝宝"));
  EXPECT_EQ(screen.taps, std::vector<int>{1});
  EXPECT_EQ(screen.adds, 1);
  EXPECT_EQ(screen.marks(), (std::vector<bool>{true, false, false}));
}

TEST(YQUserBabyBarViewTest, RebuildingTwiceLeavesOneSetOfItems) {
  BarOnScreen screen({375, 667});
  screen.bar->updateWithBabies(children(2));
  screen.bar->updateWithBabies(children(2));
  screen.driver.settle();
  EXPECT_EQ(screen.bar->babies().size(), 3u);
  // Counts the views themselves and not just the bar's own list: items left over from the first
  // build would make six.
  EXPECT_EQ(screen.bar->scrollView()->subviews().size(), 3u);
  EXPECT_EQ(screen.driver.findAll({.text = "child0"}).size(), 1u);
  EXPECT_EQ(screen.driver.findAll({.text = "添加宝宝"}).size(), 1u);
  // A child without a picture shows the default one.
  auto button = screen.bar->babies()[0]->avatarButton();
  ASSERT_TRUE(button->image(platform::ControlStateNormal));
  EXPECT_EQ(button->image(platform::ControlStateNormal)->name(), "user-baby-avatar");
}

}  // namespace
