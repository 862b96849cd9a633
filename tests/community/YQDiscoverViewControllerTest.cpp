/*
 * Drives the discovery screen inside a navigation stack and checks its four rows, the marks on
 * them and the screens they open. DiscoverWorld makes the screen the root of the window; the tests
 * set flags and avatars on it, let the interface settle and read the rendered cells back. A mark
 * has two parts, a picture and a dot, and comes from two values on the screen: a flag changed
 * through a setter and an avatar address assigned directly. Opening a marked row takes its flag
 * and picture away, which the tests read after going back. The cell's own colours and reuse are
 * tested on a cell without a table.
 */
#include <gtest/gtest.h>

#include "FeedFixture.h"
#include "community/YQDiscoverItemCell.h"
#include "community/YQDiscoverViewController.h"
#include "foundation/YQTheme.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {

// The discovery screen as the root of a tab's navigation stack, over the feed's service.
struct DiscoverWorld : FeedFixture {
  std::shared_ptr<YQDiscoverViewController> discover = std::make_shared<YQDiscoverViewController>();

  // The base fixture is built first, so its window exists by now; its nav is replaced by a stack
  // that has the discovery screen at the bottom.
  DiscoverWorld() {
    nav = platform::NavigationController::make(discover);
    window->setRootViewController(nav);
    settle();
  }
  // Settles before asking the table, so a reload caused by a flag set just before is already in
  // the returned cell. The cast gives null for a cell of another class.
  std::shared_ptr<YQDiscoverItemCell> row(int section, int item) {
    driver.settle();
    return std::dynamic_pointer_cast<YQDiscoverItemCell>(
        discover->tableView()->cellForRowAtIndexPath(platform::IndexPath::forRow(item, section)));
  }
  // What a row shows of its mark: an avatar picture, a dot.
  std::pair<bool, bool> mark(int section, int item) {
    // Any image counts, so the default picture that stands in while an avatar loads already reads
    // as a shown avatar. No picture has to arrive for these tests.
    auto cell = row(section, item);
    return {cell->avatarView()->image() != nullptr, !cell->badgeView()->isHidden()};
  }
  // A failed assertion in here returns from this helper and not from the calling test, which then
  // runs on with the row unopened.
  void tapRow(int section, int item) {
    const auto tapped = driver.tap(row(section, item));
    ASSERT_TRUE(tapped) << tapped.reason;
    settle();
  }
};

TEST(YQDiscoverViewController, ShowsTwoGroupsOfTwoRowsWithTheirIconsAndSizes) {
  DiscoverWorld world;
  auto table = world.discover->tableView();
  EXPECT_EQ(world.discover->title(), "发现");
  EXPECT_EQ(table->style(), platform::TableViewStyle::Grouped);
  ASSERT_EQ(table->numberOfSections(), 2);
  // Indexed as [section][item], each entry holding the row's text and the name of its icon.
  const std::vector<std::vector<std::pair<std::string, std::string>>> expected = {
      {{"阅读圈", "discover-reader-club"}, {"专栏", "discover-columnist"}},
      {{"消息", "discover-message"}, {"扫一扫", "discover-scan"}}};
  for (int section = 0; section < 2; ++section) {
    ASSERT_EQ(table->numberOfRowsInSection(section), 2);
    for (int item = 0; item < 2; ++item) {
      auto cell = world.row(section, item);
      ASSERT_TRUE(cell);
      EXPECT_EQ(cell->textLabel()->text(), expected[section][item].first);
      EXPECT_EQ(cell->imageView()->image()->name(), expected[section][item].second);
      EXPECT_EQ(cell->style(), platform::TableViewCellStyle::Value1);
      EXPECT_EQ(cell->accessoryType(), platform::TableViewCellAccessoryType::DisclosureIndicator);
      EXPECT_EQ(table->rectForRowAtIndexPath(platform::IndexPath::forRow(item, section)).height(),
                50);
    }
    EXPECT_EQ(table->rectForHeaderInSection(section).height(), 10);
    EXPECT_EQ(table->rectForFooterInSection(section).height(), 12);
  }
  auto cell = world.row(0, 0);
  EXPECT_EQ(cell->avatarView()->frame().size, (platform::Size{32, 32}));
  EXPECT_EQ(cell->badgeView()->frame().size, (platform::Size{10, 10}));
  // The dot overlaps the avatar's upper right corner.
  EXPECT_EQ(cell->badgeView()->frame().minY(), cell->avatarView()->frame().minY() + 1);
  // The dot is 10 wide and starts 5 before the avatar's right edge, so half of it sticks out. The
  // avatar ends 10 before the content view's edge, which leaves 5 free beside the dot.
  EXPECT_EQ(cell->badgeView()->frame().minX(), cell->avatarView()->frame().maxX() - 5);
  EXPECT_EQ(cell->avatarView()->frame().maxX(), cell->contentView()->bounds().maxX() - 10);
}

TEST(YQDiscoverViewController, AMarkNeedsTheAvatarForEitherAndTheFlagForTheDot) {
  struct Case {
    std::optional<std::string> avatar;
    bool flag;
    bool avatarShown;
    bool dotShown;
  };
  // The first case is the one that is easy to break: a set flag without an avatar shows nothing,
  // not even the dot. With an avatar, the flag decides about the dot alone.
  const std::vector<Case> cases = {{std::nullopt, true, false, false},
                                   {"http://127.0.0.1:1/a.png", false, true, false},
                                   {"http://127.0.0.1:1/a.png", true, true, true},
                                   {std::nullopt, false, false, false}};
  for (const auto& c : cases) {
    // A new world for each case keeps the flag and avatar of one case out of the next.
    DiscoverWorld world;
    // As the main tab screen does it: the flag first, then the avatar, before the next layout.
    world.discover->setHasUnreadMessage(c.flag);
    world.discover->unreadMessageAvatar = c.avatar;
    EXPECT_EQ(world.mark(1, 0), std::make_pair(c.avatarShown, c.dotShown))
        << c.avatar.value_or("none") << " " << c.flag;
    EXPECT_EQ(world.mark(0, 0), std::make_pair(false, false)) << "other rows unmarked";
  }
}

TEST(YQDiscoverViewController, AnAvatarAloneDoesNotReloadTheList) {
  DiscoverWorld world;
  world.discover->unreadColumnistAvatar = "http://127.0.0.1:1/a.png";
  // Gives a reload the chance to happen, so the unmarked row below is not merely one that was read
  // too early.
  world.driver.settle();
  EXPECT_EQ(world.mark(0, 1), std::make_pair(false, false));
  // The setter is what brings the row up to date, and it then picks up the avatar assigned
  // earlier.
  world.discover->setHasUnreadColumnist(true);
  EXPECT_EQ(world.mark(0, 1), std::make_pair(true, true));
}

// All three markable rows start marked, one is opened, and after going back the other two must be
// as before. For the row at 0-1, the rows 0-0 and 1-0 still expect picture and dot, while 0-1
// expects neither.
TEST(YQDiscoverViewController, OpeningAMarkedRowClearsOnlyItsMarkAndPushesItsScreen) {
  struct Case {
    int section;
    int item;
    std::string title;
  };
  for (const auto& c : std::vector<Case>{{0, 0, "阅读圈"}, {0, 1, "专栏"}, {1, 0, "消息"}}) {
    DiscoverWorld world;
    const std::string avatar = "http://127.0.0.1:1/a.png";
    world.discover->setHasUnreadReaderClub(true);
    world.discover->unreadReaderClubAvatar = avatar;
    world.discover->setHasUnreadColumnist(true);
    world.discover->unreadColumnistAvatar = avatar;
    world.discover->setHasUnreadMessage(true);
    world.discover->unreadMessageAvatar = avatar;
    world.tapRow(c.section, c.item);
    auto shown = world.nav->topViewController();
    ASSERT_NE(shown, world.discover) << c.title;
    // The columnist screen shows its segments in place of a title.
    if (c.title == "专栏") {
      EXPECT_EQ(shown->className(), "YQColumnistViewController");
    } else {
      EXPECT_EQ(shown->title(), c.title);
    }
    EXPECT_TRUE(shown->hidesBottomBarWhenPushed());
    ASSERT_TRUE(world.driver.goBack());
    world.settle();
    for (const auto& [section, item] : std::vector<std::pair<int, int>>{{0, 0}, {0, 1}, {1, 0}}) {
      const bool opened = section == c.section && item == c.item;
      EXPECT_EQ(world.mark(section, item), std::make_pair(!opened, !opened))
          << c.title << " row " << section << "-" << item;
    }
    // The flags are checked besides the cells, because a cleared cell over a flag still set would
    // show its mark again at a later reload.
    EXPECT_EQ(world.discover->hasUnreadReaderClub(), c.title != "阅读圈");
    EXPECT_EQ(world.discover->hasUnreadColumnist(), c.title != "专栏");
    EXPECT_EQ(world.discover->hasUnreadMessage(), c.title != "消息");
  }
}

TEST(YQDiscoverViewController, TheReadingCircleRowOpensTheFeedAndEachTapANewOne) {
  DiscoverWorld world;
  world.tapRow(0, 0);
  auto first =
      std::dynamic_pointer_cast<YQReaderClubViewController>(world.nav->topViewController());
  ASSERT_TRUE(first);
  world.screen = first;
  EXPECT_TRUE(world.driver.goBack());
  world.driver.advance(1);  // the pop's animation
  world.settle();
  world.tapRow(0, 0);
  auto second = world.nav->topViewController();
  // The first screen is still owned here, so its address cannot have been reused and different
  // pointers do mean different screens.
  EXPECT_NE(second, first);
  world.screen = std::dynamic_pointer_cast<YQReaderClubViewController>(second);
}

TEST(YQDiscoverViewController, TheScannerIsNeverMarkedAndOpeningItClearsNothing) {
  DiscoverWorld world;
  // Another row is marked so that opening the scanner has something it could wrongly clear.
  world.discover->setHasUnreadReaderClub(true);
  world.discover->unreadReaderClubAvatar = "http://127.0.0.1:1/a.png";
  EXPECT_EQ(world.mark(1, 1), std::make_pair(false, false));
  world.tapRow(1, 1);
  auto shown = world.nav->topViewController();
  EXPECT_EQ(shown->title(), "二维码/条码");
  EXPECT_TRUE(shown->hidesBottomBarWhenPushed());
  world.driver.goBack();
  world.settle();
  EXPECT_TRUE(world.discover->hasUnreadReaderClub());
  EXPECT_EQ(world.mark(0, 0), std::make_pair(true, true));
}

TEST(YQDiscoverItemCell, TheDotStaysRedWhenHighlightedOrSelectedAndReuseHidesIt) {
  FeedFixture world;
  // Asks for Subtitle on purpose: the cell settles on Value1 whatever style it is given here.
  auto cell = std::make_shared<YQDiscoverItemCell>(platform::TableViewCellStyle::Subtitle, "x");
  EXPECT_EQ(cell->style(), platform::TableViewCellStyle::Value1);
  cell->updateWithAvatarUrl("http://127.0.0.1:1/a.png", true);
  EXPECT_FALSE(cell->badgeView()->isHidden());
  EXPECT_EQ(cell->avatarView()->image()->name(), "user-default-avatar") << "until it loads";
  // The colour is wiped by hand before each state change. Without that, the red left from before
  // would satisfy the check even if the cell did nothing.
  cell->badgeView()->setBackgroundColor(platform::Color::clear());
  cell->setHighlighted(true);
  EXPECT_EQ(cell->badgeView()->backgroundColor(), yq_themeColor());
  cell->badgeView()->setBackgroundColor(platform::Color::clear());
  cell->setSelected(true);
  EXPECT_EQ(cell->badgeView()->backgroundColor(), yq_themeColor());
  cell->prepareForReuse();
  EXPECT_TRUE(cell->badgeView()->isHidden());
}

TEST(YQDiscoverViewController, ReportsItsPageView) {
  DiscoverWorld world;
  // Pushing another screen is what ends the discovery screen's page view; without it there would
  // be a begin and no end. The checks look for both events anywhere in the list, so events of the
  // pushed screen may stand between them.
  world.tapRow(1, 1);
  const auto& events = world.statistics->events();
  ASSERT_GE(events.size(), 2u);
  EXPECT_NE(std::find(events.begin(), events.end(), "begin discover.home"), events.end());
  EXPECT_NE(std::find(events.begin(), events.end(), "end discover.home"), events.end());
}

}  // namespace
