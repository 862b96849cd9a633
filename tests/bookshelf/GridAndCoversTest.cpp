// The shelf grid's rows and shelves, the cover cell and the recommended-book header, and the
// free-standing book view.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bookshelf/YQBookCoverSize.h"
#include "bookshelf/YQBookOfBookshelfOfferView.h"
#include "bookshelf/YQBookOfshelfCell.h"
#include "bookshelf/YQBookView.h"
#include "bookshelf/YQBookshelfGridLayout.h"
#include "bookshelf/YQBookshelfView.h"
#include "platform/testing/ScreenDriver.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Image.h"
#include "platform/ui/Window.h"

using platform::CollectionElementCategory;
using platform::IndexPath;
using platform::Rect;
using platform::Size;

namespace {

// Counts of books per section, as plain cells.
class Shelf : public platform::CollectionViewDataSource {
 public:
  // One section of seven books unless a test changes it. The counts are read whenever the grid
  // asks, so set them before show() lays the grid out.
  std::vector<int> counts{7};
  int numberOfSectionsInCollectionView(platform::CollectionView&) override {
    return static_cast<int>(counts.size());
  }
  int numberOfItemsInSection(platform::CollectionView&, int section) override {
    return counts[section];
  }
  platform::CollectionViewCellPtr cellForItemAtIndexPath(platform::CollectionView& grid,
                                                         const IndexPath& path) override {
    // Relies on show() having registered a cell class under "cell".
    return grid.dequeueReusableCell("cell", path);
  }
};

// Builds a record for the covers. An empty `goodsId` leaves goods_id unset, which is different
// from an empty id and is what the tests for ignored records need. The w and h in the cover's
// address tell the views the picture's size.
std::shared_ptr<YQBookOfBookshelfModel> book(const std::string& cover,
                                             const std::string& goodsId = "25") {
  auto record = std::make_shared<YQBookOfBookshelfModel>();
  if (!goodsId.empty()) record->goods_id = goodsId;
  record->bookname = "Brown Bear";
  record->bookshelf_img = cover;
  return record;
}

// Holds one layout and one data source for the whole test, while the driver, grid and window are
// made anew by each show(). Tests set shelf->counts, call show(), then read the rectangles the
// layout worked out.
class GridTest : public ::testing::Test {
 protected:
  platform::testing::TestHome home;
  std::unique_ptr<platform::testing::ScreenDriver> driver;
  std::shared_ptr<YQBookshelfGridLayout> layout = std::make_shared<YQBookshelfGridLayout>();
  std::shared_ptr<Shelf> shelf = std::make_shared<Shelf>();
  std::shared_ptr<platform::CollectionView> grid;
  std::shared_ptr<platform::Window> window;

  // A grid as wide as a screen of `width`, with the bookshelf's sizes for that width.
  void show(double width, double header = 217) {
    // A second show() in the same test must first take the previous window off the screen.
    if (window) window->setHidden(true);
    driver = std::make_unique<platform::testing::ScreenDriver>(Size{width, 667});
    // Header and item sizes are given before the grid exists, so its first layout already uses
    // them.
    layout->setHeaderReferenceSize({width, header});
    // Screens from 375 points up use the larger item, so 414 has the same item size as 375; 320
    // gets the smaller one.
    layout->setItemSize(width >= 375 ? Size{91, 125} : Size{77, 98});
    grid = std::make_shared<platform::CollectionView>(Rect{0, 0, width, 667}, layout);
    grid->registerCellClass<platform::CollectionViewCell>("cell");
    grid->setDataSource(shelf);
    window = std::make_shared<platform::Window>(Rect{0, 0, width, 667});
    window->addSubview(grid);
    window->makeKeyAndVisible();
    // Forces the layout pass; the tests read shelfRects() straight after show().
    driver->layout();
  }
  // Takes the window off the screen before the grid and its data source are released.
  ~GridTest() override {
    if (window) window->setHidden(true);
  }
};

TEST_F(GridTest, SevenBooksStandOnThreeShelvesAtWidth375) {
  show(375);
  // Seven books at three a row fill two rows and start a third, and a partly filled row still gets
  // a full shelf.
  ASSERT_EQ(layout->shelfRects().size(), 3u);
  // Keys are row and section, not book and section. Row 0 starts at 217 + 4 = 221 and ends at 221
  // + 125 = 346, where its shelf begins. Rows are 20 apart, so the next shelves are at 346 + 20 +
  // 125 = 491 and 491 + 20 + 125 = 636. A shelf leaves 5 points free on both sides: 375 - 10 =
  // 365.
  EXPECT_EQ(layout->shelfRects().at(IndexPath::forItem(0, 0)), (Rect{5, 346, 365, 10}));
  EXPECT_EQ(layout->shelfRects().at(IndexPath::forItem(1, 0)), (Rect{5, 491, 365, 10}));
  EXPECT_EQ(layout->shelfRects().at(IndexPath::forItem(2, 0)), (Rect{5, 636, 365, 10}));
  // Each shelf lies directly under its row.
  auto first = layout->layoutAttributesForItemAtIndexPath(IndexPath::forItem(0, 0));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->frame.minY(), 221);
  EXPECT_EQ(first->frame.maxY(), 346);
  EXPECT_EQ(first->zIndex, 1);
  // Item 3 is the first of the second row: 346 + 20 = 366.
  auto fourth = layout->layoutAttributesForItemAtIndexPath(IndexPath::forItem(3, 0));
  EXPECT_EQ(fourth->frame.minY(), 366);

  // Shelves are drawn under the covers; the shelf views are there.
  int shelves = 0;
  // The rectangle is taller than the content, so all three shelves come back. Everything that is
  // not a shelf, the header as well as the covers, must be at level 1.
  for (const auto& a : layout->layoutAttributesForElementsInRect({0, 0, 375, 2000})) {
    if (a.category == CollectionElementCategory::DecorationView) {
      EXPECT_EQ(a.elementKind, "YQBookshelfView");
      EXPECT_EQ(a.zIndex, 0);
      ++shelves;
    } else {
      EXPECT_EQ(a.zIndex, 1) << a.indexPath.describe();
    }
  }
  EXPECT_EQ(shelves, 3);
  // Only the shelves that meet the rectangle.
  int near = 0;
  // This strip runs from 480 to 500 and meets the shelf at 491 to 501; the shelves at 346 and 636
  // lie outside it.
  for (const auto& a : layout->layoutAttributesForElementsInRect({0, 480, 375, 20})) {
    if (a.category == CollectionElementCategory::DecorationView) ++near;
  }
  EXPECT_EQ(near, 1);
  EXPECT_FALSE(grid->visibleDecorationViews("YQBookshelfView").empty());

  auto decoration = layout->layoutAttributesForDecorationViewOfKind(YQBookshelfView::kind(),
                                                                    IndexPath::forItem(2, 0));
  ASSERT_TRUE(decoration);
  EXPECT_EQ(decoration->frame, (Rect{5, 636, 365, 10}));
  // Rows are numbered 0 to 2, so row 3 has no shelf and the lookup gives null, as it does for a
  // kind the layout does not know.
  EXPECT_FALSE(layout->layoutAttributesForDecorationViewOfKind(YQBookshelfView::kind(),
                                                               IndexPath::forItem(3, 0)));
  EXPECT_FALSE(layout->layoutAttributesForDecorationViewOfKind("Other", IndexPath::forItem(0, 0)));
}

TEST_F(GridTest, ThreeBooksARowOnEveryPhoneWidth) {
  struct Case {
    double width;
    int books;
    std::size_t shelves;
  };
  // The cases sit around full rows: 3 books need one shelf, 4 already need two, 6 still two, 7
  // three, and an empty section gets none.
  for (const auto& c : std::vector<Case>{
           {320, 3, 1}, {320, 4, 2}, {375, 6, 2}, {414, 7, 3}, {414, 9, 3}, {375, 0, 0}}) {
    shelf->counts = {c.books};
    show(c.width);
    EXPECT_EQ(layout->shelfRects().size(), c.shelves) << c.width << " " << c.books;
    // With no books the map is empty and begin() must not be read.
    if (c.shelves > 0) {
      EXPECT_EQ(layout->shelfRects().begin()->second.width(), c.width - 10);
    }
  }
}

TEST_F(GridTest, EverySectionGetsItsOwnShelvesAfterItsHeader) {
  // An empty section stands between two filled ones to show that it takes up height without
  // getting a shelf.
  shelf->counts = {3, 0, 4};
  show(375, 60);
  ASSERT_EQ(layout->shelfRects().size(), 3u);
  // Section 0: header 60, inset 4, one row of 125.
  EXPECT_EQ(layout->shelfRects().at(IndexPath::forItem(0, 0)).minY(), 189);
  // The empty section adds its header and insets; section 2 then has two rows.
  const double section2 = 189 + 14 + 60 + 4 + 14 + 60 + 4 + 125;
  EXPECT_EQ(layout->shelfRects().at(IndexPath::forItem(0, 2)).minY(), section2);
  // Row numbers start again at 0 in every section, so this is the second row of section 2, at 470
  // + 20 + 125 = 615.
  EXPECT_EQ(layout->shelfRects().at(IndexPath::forItem(1, 2)).minY(), section2 + 20 + 125);
  EXPECT_FALSE(layout->shelfRects().count(IndexPath::forItem(0, 1)));
}

// ---- Covers

class CoverTest : public ::testing::Test {
 protected:
  platform::testing::TestHome home;
};

TEST_F(CoverTest, CoversFitTheBoxOfTheScreen) {
  struct Case {
    double screen;
    YQTool::Size picture;
    Size cover;
  };
  // Covers keep their proportions inside a box of 88 by 115, or 67 by 80 on the 320 screen; the
  // tighter side decides. For 600 by 800 the scales are 88/600 = 0.1467 and 115/800 = 0.14375, and
  // the smaller gives 86.25 by 115. Small pictures are enlarged: 100 by 100 becomes 88 by 88. A
  // side of zero gives an empty size.
  for (const auto& c : std::vector<Case>{
           {375, {600, 800}, {86.25, 115}},
           {375, {800, 600}, {88, 66}},
           {320, {300, 400}, {60, 80}},
           {414, {100, 100}, {88, 88}},
           {320, {800, 200}, {67, 16.75}},
           {375, {100, 1000}, {11.5, 115}},
           {375, {0, 400}, {0, 0}},
       }) {
    // fit() is given the picture alone and takes the screen's width from the running driver, so
    // every case needs a driver of its own.
    platform::testing::ScreenDriver driver(Size{c.screen, 667});
    EXPECT_EQ(YQBookCoverSize::fit(c.picture), c.cover)
        << c.screen << " " << c.picture.width << "x" << c.picture.height;
  }
}

TEST_F(CoverTest, CellStandsItsCoverOnTheBottomCentred) {
  platform::testing::ScreenDriver driver(Size{320, 667});
  auto cell = std::make_shared<YQBookOfshelfCell>();
  cell->setFrame({0, 0, 77, 98});
  cell->updateWithModel(book("http://127.0.0.1:1/c.png?w=300&h=400"));
  cell->layoutIfNeeded();
  EXPECT_EQ(cell->calculateImageSize(), (Size{60, 80}));
  // Centred across, (77 - 60) / 2 = 8.5, and standing on the bottom, 98 - 80 = 18.
  EXPECT_EQ(cell->bookView()->frame(), (Rect{8.5, 18, 60, 80}));
  EXPECT_EQ(cell->name(), "Brown Bear");
  EXPECT_TRUE(cell->readedView()->isHidden());
  // The placeholder picture is still showing, yet the frame already has the cover's proportions:
  // they come from the address, not from a loaded image.
  EXPECT_EQ(cell->bookView()->image()->name(), "user-bookshelf-default-book");
}

TEST_F(CoverTest, ACoverOfUnknownSizeTakesThePlaceholdersProportions) {
  for (double width : {320.0, 375.0}) {
    platform::testing::ScreenDriver driver(Size{width, 667});
    auto cell = std::make_shared<YQBookOfshelfCell>();
    const Size item = width >= 375 ? Size{91, 125} : Size{77, 98};
    cell->setFrame({{0, 0}, item});
    // Without w and h in the address the size is unknown, so the frame follows the placeholder
    // picture.
    cell->updateWithModel(book("http://127.0.0.1:1/c.png"));
    cell->layoutIfNeeded();
    // These sides are larger than the 88 and 67 wide boxes used for covers of known size.
    const double side = width >= 375 ? 90 : 77;  // the placeholder is square
    EXPECT_EQ(cell->bookView()->frame().size, (Size{side, side})) << width;
    EXPECT_EQ(cell->bookView()->frame().maxY(), item.height);
  }
}

TEST_F(CoverTest, ARecordWithoutGoodsIdLeavesTheCellAsItWas) {
  platform::testing::ScreenDriver driver(Size{375, 667});
  auto cell = std::make_shared<YQBookOfshelfCell>();
  cell->setFrame({0, 0, 91, 125});
  cell->updateWithModel(book("http://127.0.0.1:1/c.png?w=600&h=800"));
  // This record has no goods id but a different picture size. Had it been used, the cover would
  // measure 88 by 66 instead of 86.25 by 115.
  cell->updateWithModel(book("http://127.0.0.1:1/d.png?w=800&h=600", ""));
  cell->layoutIfNeeded();
  EXPECT_EQ(cell->imageSize(), (YQTool::Size{600, 800}));
  EXPECT_EQ(cell->bookView()->frame().size, (Size{86.25, 115}));
}

TEST_F(CoverTest, TheCheckMarkShowsOnlyInEditModeAndFollowsSelection) {
  platform::testing::ScreenDriver driver(Size{375, 667});
  auto cell = std::make_shared<YQBookOfshelfCell>();
  cell->setFrame({0, 0, 91, 125});
  cell->updateWithModel(book("http://127.0.0.1:1/c.png?w=600&h=800"));
  EXPECT_TRUE(cell->selectedView()->isHidden());
  cell->setEditable(true);
  cell->layoutIfNeeded();
  EXPECT_FALSE(cell->selectedView()->isHidden());
  // 11 pt above the cover's top, its left edge 11 pt left of the cover's right edge.
  const auto cover = cell->bookView()->frame();
  // The cover is 86.25 by 115 in a cell of 91 by 125, so its top is at 10 and the mark starts at
  // -1, slightly above the cell's own top edge.
  EXPECT_EQ(cell->selectedView()->frame().minY(), cover.minY() - 11);
  EXPECT_EQ(cell->selectedView()->frame().minX(), cover.maxX() - 11);
  // The highlighted state stands for "checked": entering edit mode shows the mark unchecked, and
  // selecting the cell highlights it.
  EXPECT_FALSE(cell->selectedView()->isHighlighted());
  cell->setSelected(true);
  cell->layoutIfNeeded();
  EXPECT_TRUE(cell->selectedView()->isHighlighted());
  // A reused cell shows no check mark until the screen says so again.
  cell->prepareForReuse();
  EXPECT_FALSE(cell->editable());
  EXPECT_TRUE(cell->selectedView()->isHidden());
}

TEST_F(CoverTest, RecommendedCoverSits69PointsDownAndAnswersATap) {
  platform::testing::ScreenDriver driver(Size{375, 667});
  auto offer = std::make_shared<YQBookOfBookshelfOfferView>();
  offer->setFrame({0, 0, 375, 217});
  offer->updateWithModel(book("http://127.0.0.1:1/c.png?w=800&h=600"));
  offer->layoutIfNeeded();
  // The fitted cover, 88 by 66, is centred at x = 143.5 and placed from the top, unlike in the
  // cell, where it stands on the bottom.
  EXPECT_EQ(offer->bookView()->frame(), (Rect{(375 - 88) / 2.0, 69, 88, 66}));
  EXPECT_EQ(offer->descLabel()->text(), "推荐阅读");
  // The label follows the cover's fitted height, so it moves with the picture's proportions: here
  // 69 + 66 + 10 = 145.
  EXPECT_EQ(offer->descLabel()->frame().minY(), 69 + 66 + 10);
  EXPECT_EQ(offer->bookView()->name(), "Brown Bear");

  int taps = 0;
  // The driver finds and taps views on screen, so the offer needs a visible window.
  auto window = std::make_shared<platform::Window>(Rect{0, 0, 375, 667});
  window->addSubview(offer);
  window->makeKeyAndVisible();
  EXPECT_TRUE(driver.tapName("Brown Bear"));  // nothing set: nothing happens
  offer->didSelectBooks = [&] { ++taps; };
  EXPECT_TRUE(driver.tapName("Brown Bear"));
  EXPECT_EQ(taps, 1);
  // A record without goods id changes nothing.
  offer->updateWithModel(book("http://127.0.0.1:1/c.png?w=600&h=800", ""));
  // The second record's 600 by 800 is ignored and the size of the first one stays.
  EXPECT_EQ(offer->imageSize(), (YQTool::Size{800, 600}));
  window->setHidden(true);
}

// ---- The free-standing book view

TEST_F(CoverTest, BookViewPagesShowRightOfAndBelowTheCover) {
  platform::testing::ScreenDriver driver(Size{375, 667});
  auto bookView = std::make_shared<YQBookView>();
  bookView->setFrame({0, 0, 80, 100});
  bookView->layoutIfNeeded();
  // The back part and the cover have the same size, 18 points less than the view's height. The
  // back is shifted by 3 both ways, so it shows as a 3 point edge: it reaches 18 + 82 = 100 at the
  // bottom, while the cover ends at 15 + 82 = 97, and its right edge at 83 goes past the view's
  // 80.
  EXPECT_EQ(bookView->coverBackView()->frame(), (Rect{3, 18, 80, 82}));
  EXPECT_EQ(bookView->coverView()->frame(), (Rect{0, 15, 80, 82}));
  EXPECT_EQ(bookView->coverFrontView()->frame(), (Rect{0, 15, 80, 82}));
  // The masks round the right-hand corners of each part.
  EXPECT_FALSE(bookView->coverShape()->path().contains({79.5, 0.5}));
  // Mask points are in the part's own coordinates, 80 by 82 from its top left corner. Points half
  // a point inside the left corners are kept, while those at the right are cut off by the
  // rounding.
  EXPECT_TRUE(bookView->coverShape()->path().contains({0.5, 0.5}));
  EXPECT_TRUE(bookView->coverShape()->path().contains({0.5, 81.5}));
  EXPECT_FALSE(bookView->backShape()->path().contains({79.5, 81.5}));

  EXPECT_TRUE(bookView->coverFrontView()->isHidden());
  EXPECT_TRUE(bookView->readedView()->isHidden());
  // Locking shows the front veil and unlocking hides it again; the lock picture is checked further
  // down.
  bookView->setLocked(true);
  EXPECT_TRUE(bookView->isLocked());
  EXPECT_FALSE(bookView->coverFrontView()->isHidden());
  bookView->setLocked(false);
  EXPECT_TRUE(bookView->coverFrontView()->isHidden());
  bookView->setReaded(true);
  bookView->layoutIfNeeded();
  EXPECT_FALSE(bookView->readedView()->isHidden());
  EXPECT_EQ(bookView->readedView()->frame().origin, (platform::Point{0, 0}));
  EXPECT_EQ(bookView->lockedView()->image()->name(), "classroom-book-lock");
  // The lock sits in the middle of the veil.
  EXPECT_EQ(bookView->lockedView()->frame().center(), (platform::Point{40, 41}));
}

}  // namespace
