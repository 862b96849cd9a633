// The books of a group over the blurred shelf: the title header, the bar against scrolling,
// the covers' sizes, opening a book and closing.
#include <gtest/gtest.h>

#include <limits>

#include "bookshelf/YQBookshelfDetailViewController.h"
#include "bookshelf/YQBookshelfGroupBookCell.h"
#include "bookshelf/YQBookshelfGroupBookHeaderView.h"
#include "bookshelf/YQBookshelfGroupBooksViewController.h"
#include "foundation/YQTheme.h"
#include "platform/base/MainQueue.h"
#include "platform/testing/ScreenDriver.h"
#include "platform/testing/ShownScreen.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/Window.h"

using platform::Rect;
using platform::Size;

namespace {

// The query is the only place where a cover's size is declared, so the default makes a 3:4 cover
// of 600 × 800, and an empty query makes a book whose size is unknown until an image is there.
std::shared_ptr<YQBookOfBookshelfModel> member(int id, const std::string& query = "?w=600&h=800") {
  auto book = std::make_shared<YQBookOfBookshelfModel>();
  book->goods_id = std::to_string(id);
  book->bookname = "Book " + std::to_string(id);
  book->bookshelf_img = "http://127.0.0.1:1/cover-" + std::to_string(id) + ".png" + query;
  return book;
}

// Ids start at 1, so the second cell is "Book 2", and names such as "Book 3" can be looked up
// directly.
YQBookshelfGroupBooksViewController::Books members(int count) {
  YQBookshelfGroupBooksViewController::Books list;
  for (int id = 1; id <= count; ++id) list.push_back(member(id));
  return list;
}

// The driver and the opener are made in present() rather than in a constructor, because the
// screen's width differs between tests. A test therefore has to call present() before it touches
// either of them.
class GroupBooksTest : public ::testing::Test {
 protected:
  platform::testing::TestHome home;
  std::unique_ptr<platform::testing::ScreenDriver> driver;
  std::unique_ptr<platform::testing::ShownScreen> opener;

  // Shows the group from a plain opener and digs the controller out of the navigation controller
  // that was presented around it. The result is null when nothing was presented or when another
  // screen is on top, so callers assert it before use.
  std::shared_ptr<YQBookshelfGroupBooksViewController> present(
      const std::optional<std::string>& name,
      const YQBookshelfGroupBooksViewController::Books& list, double width = 375) {
    driver = std::make_unique<platform::testing::ScreenDriver>(Size{width, 667});
    opener = std::make_unique<platform::testing::ShownScreen>(
        std::make_shared<platform::ViewController>());
    YQBookshelfGroupBooksViewController::presentGroup(opener->navigation(), name, list);
    driver->settle();
    auto nav = std::dynamic_pointer_cast<platform::NavigationController>(
        opener->navigation()->presentedViewController());
    return nav ? std::dynamic_pointer_cast<YQBookshelfGroupBooksViewController>(
                     nav->topViewController())
               : nullptr;
  }
  std::shared_ptr<platform::NavigationBar> bar(
      const std::shared_ptr<YQBookshelfGroupBooksViewController>& group) {
    return group->navigationController()->navigationBar();
  }
  // Transparent means three things at once: an empty 0 × 0 background image, a shadow image that
  // is set, and no title. With no background image at all the bar has its ordinary look, so a null
  // image counts as not transparent.
  bool transparent(const std::shared_ptr<YQBookshelfGroupBooksViewController>& group) {
    auto image = bar(group)->backgroundImage();
    return image && image->size() == Size{0, 0} && bar(group)->shadowImage() &&
           !group->navigationItem()->title();
  }
  // The windows are hidden and the main queue is drained in the body, while the driver, the opener
  // and the home directory still exist. Work queued by the closing screens would otherwise run
  // after those members are gone.
  ~GroupBooksTest() override {
    for (const auto& shown : platform::Application::shared().windows()) shown->setHidden(true);
    platform::MainQueue::shared().runUntilIdle();
  }
};

TEST_F(GroupBooksTest, TheNameHeadsTheCoversAndTheBarShowsItOnceScrolledAway) {
  auto group = present("Bear 绘本合集", members(24));
  ASSERT_TRUE(group);
  auto grid = group->collectionView();
  // The measured header: the name's text height at 315 pt, plus 94.
  platform::ParagraphStyle paragraph;
  // The line spacing, the font and the width must match the header's own, or the heights differ.
  // On a 375 pt screen 315 leaves 375 − 315 = 60 pt, twice the 30 pt at which the label starts.
  paragraph.lineSpacing = 5;
  platform::TextAttributes attributes;
  attributes.font = yq_large_title();
  attributes.paragraphStyle = paragraph;
  const double textHeight =
      platform::TextMetrics::boundingSize(platform::AttributedString("Bear 绘本合集", attributes),
                                          yq_large_title(), 315)
          .height;
  EXPECT_EQ(group->headerHeight(), textHeight + 94);
  auto header = driver->findClass<YQBookshelfGroupBookHeaderView>();
  ASSERT_TRUE(header);
  EXPECT_EQ(header->headerLabel()->text(), "Bear 绘本合集");
  EXPECT_EQ(header->headerLabel()->frame().minY(), 55);
  EXPECT_EQ(header->headerLabel()->frame().minX(), 30);
  EXPECT_EQ(header->frame().height(), group->headerHeight());

  EXPECT_TRUE(transparent(group));
  EXPECT_EQ(bar(group)->barTint(), platform::Color::rgba(0.2, 0.2, 0.2, 1));
  EXPECT_TRUE(bar(group)->isTranslucent());
  // The limit itself still counts as not scrolled away: at exactly the header's height the bar
  // stays transparent, and one point further it gets its look and the title.
  grid->setContentOffset({0, group->headerHeight()});
  EXPECT_TRUE(transparent(group));
  grid->setContentOffset({0, group->headerHeight() + 1});
  EXPECT_FALSE(bar(group)->backgroundImage());
  EXPECT_FALSE(bar(group)->shadowImage());
  EXPECT_EQ(group->navigationItem()->title(), "Bear 绘本合集");
  grid->setContentOffset({0, 0});
  EXPECT_TRUE(transparent(group));

  // Pulling down at the top does not move the grid.
  driver->scroll(grid, {0, -120});
  EXPECT_EQ(grid->contentOffset().y, 0);
  // Setting the offset directly is checked as well as dragging, so the clamp at the top must hold
  // for both ways of moving the grid.
  grid->setContentOffset({0, -30});
  EXPECT_EQ(grid->contentOffset().y, 0);
}

TEST_F(GroupBooksTest, ALongNameWrapsAndGrowsTheHeaderAnEmptyOneHasNone) {
  // For a double, min() is the smallest positive normal value and not a negative one. A missing or
  // blank name thus gives a height that is practically nothing yet still above zero.
  EXPECT_EQ(YQBookshelfGroupBookHeaderView::heightForBookname(std::nullopt),
            std::numeric_limits<double>::min());
  EXPECT_EQ(YQBookshelfGroupBookHeaderView::heightForBookname("  "),
            std::numeric_limits<double>::min());
  const double one = YQBookshelfGroupBookHeaderView::heightForBookname("Bear");
  const double many = YQBookshelfGroupBookHeaderView::heightForBookname(
      "A very long name of a group of picture books that needs several lines to be read");
  // The margin of 20 pt makes sure that the long name took at least one more line, whatever the
  // exact font metrics are.
  EXPECT_GT(many, one + 20);

  auto group = present(std::nullopt, members(2));
  ASSERT_TRUE(group);
  EXPECT_LT(group->headerHeight(), 1);
  // No header to scroll away: the bar stays transparent only at the top.
  EXPECT_TRUE(transparent(group));
  // One point is already more than the tiny height of a missing header, so the same comparison as
  // with a name turns the bar opaque.
  group->collectionView()->setContentOffset({0, 1});
  EXPECT_FALSE(bar(group)->backgroundImage());
}

TEST_F(GroupBooksTest, CoversFitTheBoxAndStandOnTheCellsBottom) {
  struct Case {
    double width;
    Size item;
    Size cover;
  };
  // At 375 the height limits the cover: 115 × 600 / 800 = 86.25 wide. It is centred at (90 −
  // 86.25) / 2 = 1.875 and starts at 125 − 115 = 10, so its lower edge meets the cell's. At 320
  // the cover is 80 × 0.75 = 60 wide and stands at 8.5, 18.
  for (const auto& c : std::vector<Case>{{375, {90, 125}, {86.25, 115}},
                                         {414, {90, 125}, {86.25, 115}},
                                         {320, {77, 98}, {60, 80}}}) {
    auto group = present("Bear", members(3), c.width);
    ASSERT_TRUE(group);
    auto cell = std::dynamic_pointer_cast<YQBookshelfGroupBookCell>(driver->findName("Book 2"));
    ASSERT_TRUE(cell) << c.width;
    EXPECT_EQ(cell->frame().size, c.item) << c.width;
    EXPECT_EQ(cell->coverView()->frame(),
              (Rect{(c.item.width - c.cover.width) / 2, c.item.height - c.cover.height,
                    c.cover.width, c.cover.height}))
        << c.width;
    EXPECT_EQ(cell->coverView()->layer().shadowOffset(), (Size{0, 2}));
    // The placeholder is still showing here, so the 3:4 frame checked above must come from the
    // declared size and not from the picture.
    EXPECT_EQ(cell->coverView()->image()->name(), "user-bookshelf-default-book");
    // Every width presents its own screen, so the windows of this pass are hidden before the next
    // one starts. The destructor would do it only after the last width.
    for (const auto& shown : platform::Application::shared().windows()) shown->setHidden(true);
  }
}

TEST_F(GroupBooksTest, ACoverOfUndeclaredSizeTakesItsImagesProportionsAndReuseForgetsSizes) {
  auto group = present("Bear", {member(1, ""), member(2)});
  ASSERT_TRUE(group);
  auto cell = std::dynamic_pointer_cast<YQBookshelfGroupBookCell>(driver->findName("Book 1"));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->imageSize(), (YQTool::Size{0, 0}));
  // The square placeholder fits the box as 88 × 88.
  EXPECT_EQ(cell->coverView()->frame().size, (Size{88, 88}));
  // The same cell given a sized book, then an unsized one, never keeps the old size.
  cell->setBook(member(5, "?w=800&h=600"));
  // The cover's frame is read only after a layout pass, since a new book is given to the cell
  // outside the grid's own layout.
  cell->layoutIfNeeded();
  // A landscape cover is limited by the width: 88 × 600 / 800 = 66.
  EXPECT_EQ(cell->coverView()->frame().size, (Size{88, 66}));
  cell->setBook(member(6, ""));
  cell->layoutIfNeeded();
  // A size kept from the previous book would give 88 × 66 again; the square shows that the
  // placeholder's proportions are back in use.
  EXPECT_EQ(cell->coverView()->frame().size, (Size{88, 88}));
  EXPECT_EQ(cell->name(), "Book 6");
}

TEST_F(GroupBooksTest, ACoverOpensTheBookAndTheCloseButtonDismisses) {
  auto group = present("Bear", members(3));
  ASSERT_TRUE(group);
  ASSERT_TRUE(driver->tapName("Book 3"));
  driver->settle();
  auto detail = std::dynamic_pointer_cast<YQBookshelfDetailViewController>(driver->visibleScreen());
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->book()->bookname, "Book 3");
  EXPECT_TRUE(detail->hidesBottomBarWhenPushed());
  // The detail is pushed on the presented stack, so it shares the bar with the group, and the
  // bar's look has to be switched both on leaving and on returning.
  EXPECT_EQ(detail->navigationController(), group->navigationController());
  // The bar got its look back for the detail; it is transparent again on return.
  EXPECT_FALSE(bar(group)->backgroundImage());
  ASSERT_TRUE(driver->goBack());
  driver->settle();
  EXPECT_TRUE(transparent(group));

  // The close button belongs to the group's screen, so the test has to go back from the detail
  // before it can be tapped.
  ASSERT_TRUE(driver->tap(driver->findImage("navigation-bar-close-2")));
  driver->settle();
  EXPECT_FALSE(opener->navigation()->presentedViewController());
}

TEST_F(GroupBooksTest, AnEmptyGroupShowsOnlyItsNameUntilItGetsBooks) {
  auto group = present("Bear", {});
  ASSERT_TRUE(group);
  EXPECT_EQ(group->collectionView()->numberOfItemsInSection(0), 0);
  EXPECT_TRUE(driver->findText("Bear"));
  // The books arrive after the screen is shown, and the grid has to pick them up without being
  // presented again.
  group->setBooks(members(2));
  driver->settle();
  EXPECT_TRUE(driver->findName("Book 2"));
}

}  // namespace
