/*
 * These tests drive a collection view in a real window and compare where its layout puts cells,
 * footers and decorations with numbers worked out by hand. One data source and delegate serves the
 * collection view tests; a test sets its counts and sizes, calls show(), and then scrolls, taps or
 * reloads. Four small flow layout subclasses change positions, stacking, alpha or transforms, and
 * the tests follow those attributes through to the views. After a change to the data or the
 * offset, a layout pass has to run before the views are looked at. One further test checks the 3D
 * transform arithmetic without any view.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "platform/testing/ScreenDriver.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/EmptyDataSetView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Window.h"

using namespace platform;
using platform::testing::ScreenDriver;

namespace {

class TextCell : public CollectionViewCell {
 public:
  TextCell() : label(std::make_shared<Label>()) { contentView()->addSubview(label); }
  std::shared_ptr<Label> label;
};

class Footer : public CollectionReusableView {};

// Items with sizes per item (or the layout's), named "Item s-i".
class Items : public CollectionViewDataSource, public CollectionViewDelegateFlowLayout {
 public:
  // One entry per section, so its length is the number of sections. After the view is shown, a
  // change here is followed by reloadData() so that the view asks again.
  std::vector<int> counts{10};
  std::map<IndexPath, Size> sizes;
  // Empty means the delegate gives no footer size of its own.
  std::optional<Size> footerSize;
  std::vector<std::string> events;
  bool selectable = true;

  int numberOfSectionsInCollectionView(CollectionView&) override {
    return static_cast<int>(counts.size());
  }
  int numberOfItemsInSection(CollectionView&, int section) override { return counts[section]; }
  CollectionViewCellPtr cellForItemAtIndexPath(CollectionView& view,
                                               const IndexPath& path) override {
    // The cast is unchecked. It holds because show() registers TextCell under "text"; registering
    // another class there would make the label access undefined.
    auto cell = std::static_pointer_cast<TextCell>(view.dequeueReusableCell("text", path));
    // The text is set on each request because a reused cell still carries the label of the item it
    // showed before.
    cell->label->setText("Item " + path.describe());
    cell->label->setFrame({0, 0, 60, 20});
    return cell;
  }
  std::shared_ptr<CollectionReusableView> viewForSupplementaryElementOfKind(
      CollectionView& view, const std::string& kind, const IndexPath& path) override {
    return view.dequeueReusableSupplementaryView(kind, "footer", path);
  }
  std::optional<Size> sizeForItemAtIndexPath(CollectionView&, CollectionViewFlowLayout&,
                                             const IndexPath& path) override {
    auto it = sizes.find(path);
    // No entry means no answer from the delegate, which leaves the item at the layout's own
    // itemSize.
    if (it == sizes.end()) return std::nullopt;
    return it->second;
  }
  std::optional<Size> referenceSizeForFooterInSection(CollectionView&, CollectionViewFlowLayout&,
                                                      int) override {
    return footerSize;
  }
  bool shouldSelectItemAtIndexPath(CollectionView&, const IndexPath&) override {
    return selectable;
  }
  void didSelectItemAtIndexPath(CollectionView&, const IndexPath& path) override {
    events.push_back("select " + path.describe());
  }
  void didDeselectItemAtIndexPath(CollectionView&, const IndexPath& path) override {
    events.push_back("deselect " + path.describe());
  }
  void willDisplayCell(CollectionView&, CollectionViewCell&, const IndexPath& path) override {
    events.push_back("display " + path.describe());
  }
};

class CollectionViewTest : public ::testing::Test {
 protected:
  CollectionViewTest() { window->makeKeyAndVisible(); }

  // Builds a view with its cell and footer classes registered, puts it in the window and runs one
  // layout pass, so cells exist on return. Counts and sizes should be set before the call.
  CollectionViewPtr show(const CollectionViewLayoutPtr& layout, Rect frame = {0, 0, 375, 667}) {
    auto view = std::make_shared<CollectionView>(frame, layout);
    // Registration comes before the layout pass because the data source dequeues by these
    // identifiers as soon as cells are wanted.
    view->registerCellClass<TextCell>("text");
    view->registerSupplementaryViewClass<Footer>(CollectionView::kElementKindSectionFooter,
                                                 "footer");
    view->setDataSource(items);
    view->setDelegate(items);
    window->addSubview(view);
    driver.layout();
    return view;
  }

  Rect frameOf(const CollectionViewPtr& view, int item, int section = 0) {
    auto a = view->layoutAttributesForItemAtIndexPath(IndexPath::forItem(item, section));
    // An item without attributes gives a rectangle no test expects, so the comparison fails with a
    // readable value and an empty optional is never dereferenced.
    return a ? a->frame : Rect{-1, -1, -1, -1};
  }

  platform::testing::TestHome home;
  ScreenDriver driver;
  WindowPtr window = std::make_shared<Window>(Rect{0, 0, 375, 667});
  std::shared_ptr<Items> items = std::make_shared<Items>();
};

// The bookshelf grid: a shelf under every row of books, computed as the grid computes it.
class ShelfLayout : public CollectionViewFlowLayout {
 public:
  static constexpr const char* kKind = "ShelfView";
  // Keyed by row and section, not by item: forItem(1, 0) is the shelf under the second row of
  // section 0.
  std::map<IndexPath, Rect> shelfRects;

  ShelfLayout() {
    setSectionInset({4, 18, 14, 18});
    setMinimumInteritemSpacing(10);
    setMinimumLineSpacing(20);
    registerDecorationClass<CollectionReusableView>(kKind);
  }
  void prepareLayout() override {
    // The base class has to prepare first, since the content width read below comes from its
    // result.
    CollectionViewFlowLayout::prepareLayout();
    // Preparation can run again with fewer rows, and shelves from the last run would otherwise
    // stay behind.
    shelfRects.clear();
    auto view = collectionView();
    float width = static_cast<float>(collectionViewContentSize().width);
    EdgeInsets in = sectionInset();
    // A row of n items has only n - 1 gaps, so one spacing is added to the width before dividing.
    // With 375 wide, insets of 18 and items of 105: (375 - 36 + 10) / (105 + 10) = 3.03, so 3 per
    // row.
    auto perRow = static_cast<int>(
        std::floor((width - in.left - in.right + minimumInteritemSpacing()) /
                   static_cast<float>(itemSize().width + minimumInteritemSpacing())));
    // Runs down the content as the grid does: header, top inset, rows with spacing between them,
    // bottom inset, footer. It carries over from one section to the next.
    double y = 0;
    for (int s = 0; s < view->numberOfSections(); ++s) {
      y += headerReferenceSize().height + in.top;
      // The float division keeps the part row: 7 items at 3 per row give 2.33, rounded up to 3
      // rows. Integer division would lose the last shelf.
      int rows = static_cast<int>(std::ceil(view->numberOfItemsInSection(s) / float(perRow)));
      for (int r = 0; r < rows; ++r) {
        y += itemSize().height;
        // y is at the bottom edge of the row here, so the shelf starts right where the books end.
        shelfRects[IndexPath::forItem(r, s)] = {5, y, width - 10, 10};
        // Line spacing lies only between rows; adding it after the last would push every later
        // section down.
        if (r + 1 < rows) y += minimumLineSpacing();
      }
      y += in.bottom + footerReferenceSize().height;
    }
  }
  std::vector<CollectionViewLayoutAttributes> layoutAttributesForElementsInRect(
      const Rect& rect) override {
    auto all = CollectionViewFlowLayout::layoutAttributesForElementsInRect(rect);
    // Lifts everything the flow layout returns above the shelves, whose zIndex is left as created.
    for (auto& a : all) a.zIndex = 1;
    for (auto& [path, shelf] : shelfRects) {
      if (shelf.intersection(rect).isEmpty()) continue;
      auto a = CollectionViewLayoutAttributes::forDecorationView(kKind, path);
      a.frame = shelf;
      all.push_back(a);
    }
    return all;
  }
};

TEST_F(CollectionViewTest, GridLayoutPlacesBooksAndShelvesAtTheirNumbers) {
  auto layout = std::make_shared<ShelfLayout>();
  layout->setItemSize({105, 125});
  layout->setHeaderReferenceSize({375, 217});
  items->counts = {7};
  auto view = show(layout);

  // Three books of 105 leave 24 of the 339 points between the insets, so the gaps are 12 and the
  // lefts 18, 135 and 252. The top is the header's 217 plus the inset of 4.
  EXPECT_EQ(frameOf(view, 0), (Rect{18, 221, 105, 125}));
  EXPECT_EQ(frameOf(view, 1), (Rect{135, 221, 105, 125}));
  EXPECT_EQ(frameOf(view, 2), (Rect{252, 221, 105, 125}));
  EXPECT_EQ(frameOf(view, 3), (Rect{18, 366, 105, 125}));
  // A lone book in the last row is centred.
  EXPECT_EQ(frameOf(view, 6), (Rect{135, 511, 105, 125}));
  EXPECT_EQ(layout->shelfRects.size(), 3u);
  // Row bottoms: 221 + 125 = 346, then 346 + 20 + 125 = 491, then 491 + 20 + 125 = 636. The bottom
  // inset of 14 makes the content 650 high.
  EXPECT_EQ(layout->shelfRects[IndexPath::forItem(0, 0)], (Rect{5, 346, 365, 10}));
  EXPECT_EQ(layout->shelfRects[IndexPath::forItem(1, 0)], (Rect{5, 491, 365, 10}));
  EXPECT_EQ(layout->shelfRects[IndexPath::forItem(2, 0)], (Rect{5, 636, 365, 10}));
  EXPECT_EQ(view->contentSize(), (Size{375, 650}));

  auto shelves = view->visibleDecorationViews(ShelfLayout::kKind);
  ASSERT_EQ(shelves.size(), 3u);
  // Shelves lie below the books: first among the subviews.
  auto book = view->cellForItemAtIndexPath(IndexPath::forItem(0, 0));
  auto& subs = view->subviews();
  // Position among the subviews, where a later one is drawn over an earlier one.
  auto at = [&](const ViewPtr& v) { return std::find(subs.begin(), subs.end(), v) - subs.begin(); };
  for (auto& shelf : shelves) EXPECT_LT(at(shelf), at(book));
  EXPECT_EQ(book->layoutAttributes().zIndex, 1);
}

// The course map: one column of full-width pictures, every item for any rectangle, each item
// stacked by its index, the footer at the bottom of the stack.
class MapLayout : public CollectionViewFlowLayout {
 public:
  MapLayout() {
    setMinimumLineSpacing(0);
    setMinimumInteritemSpacing(0);
  }
  std::vector<CollectionViewLayoutAttributes> layoutAttributesForElementsInRect(
      const Rect&) override {
    std::vector<CollectionViewLayoutAttributes> all;
    auto view = collectionView();
    for (int s = 0; s < view->numberOfSections(); ++s) {
      for (int i = 0; i < view->numberOfItemsInSection(s); ++i) {
        // An unqualified call, so it reaches the override below and the attributes come back with
        // their zIndex already set.
        all.push_back(*layoutAttributesForItemAtIndexPath(IndexPath::forItem(i, s)));
      }
    }
    // Asks for the footer of section 0 alone, and adds nothing if there is none.
    if (auto footer = layoutAttributesForSupplementaryViewOfKind(
            CollectionView::kElementKindSectionFooter, IndexPath::forItem(0, 0))) {
      all.push_back(*footer);
    }
    return all;
  }
  std::optional<CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(
      const IndexPath& path) override {
    auto a = CollectionViewFlowLayout::layoutAttributesForItemAtIndexPath(path);
    // Later items cover earlier ones. The footer does not pass through here and keeps its own
    // zIndex.
    if (a) a->zIndex = path.item;
    return a;
  }
};

TEST_F(CollectionViewTest, CustomFlowLayoutStacksFullWidthItems) {
  items->counts = {5};
  items->sizes = {{IndexPath::forItem(0, 0), {375, 667}},
                  {IndexPath::forItem(1, 0), {0, 0}},
                  {IndexPath::forItem(2, 0), {375, 225}},
                  {IndexPath::forItem(3, 0), {375, 225}},
                  {IndexPath::forItem(4, 0), {375, 225}}};
  items->footerSize = Size{375, 100};
  auto view = show(std::make_shared<MapLayout>());
  EXPECT_EQ(frameOf(view, 0), (Rect{0, 0, 375, 667}));
  EXPECT_EQ(frameOf(view, 2), (Rect{0, 667, 375, 225})) << "a zero-size item takes no room";
  EXPECT_EQ(frameOf(view, 3), (Rect{0, 892, 375, 225}));
  // 667 + 675 + 100 = 1442; the empty item 1 adds nothing, and neither does line spacing, which
  // this layout sets to 0.
  EXPECT_EQ(view->contentSize(), (Size{375, 667 + 3 * 225 + 100}));
  // Only what meets the visible rectangle has a view, though the layout answers everything.
  EXPECT_TRUE(view->cellForItemAtIndexPath(IndexPath::forItem(0, 0)));
  // Item 1 has no area to show, and item 3 starts at 892, below the 667 points visible.
  EXPECT_FALSE(view->cellForItemAtIndexPath(IndexPath::forItem(1, 0)));
  EXPECT_FALSE(view->cellForItemAtIndexPath(IndexPath::forItem(3, 0)));
  // Item 3 spans 892 to 1117 and the footer 1342 to 1442. A window 667 high starting anywhere from
  // 775, the last offset within the content, to 1000 meets both.
  driver.scroll(view, {0, 1000});
  auto third = view->cellForItemAtIndexPath(IndexPath::forItem(3, 0));
  ASSERT_TRUE(third);
  EXPECT_EQ(third->layoutAttributes().zIndex, 3);
  auto footer = view->supplementaryViewForElementKind(CollectionView::kElementKindSectionFooter,
                                                      IndexPath::forItem(0, 0));
  ASSERT_TRUE(footer);
  EXPECT_EQ(footer->frame(), (Rect{0, 1342, 375, 100}));
  // Stacked by index: item 4 above item 3.
  auto& subs = view->subviews();
  auto at = [&](const ViewPtr& v) { return std::find(subs.begin(), subs.end(), v) - subs.begin(); };
  EXPECT_LT(at(third), at(view->cellForItemAtIndexPath(IndexPath::forItem(4, 0))));
  EXPECT_LT(at(footer), at(third));
}

// Lines that dim away from the middle and snap one line to the middle after a drag.
class LyricsLayout : public CollectionViewFlowLayout {
 public:
  LyricsLayout() {
    setSectionInset({10, 0, 10, 0});
    setMinimumInteritemSpacing(10);
    setMinimumLineSpacing(0);
  }
  std::vector<CollectionViewLayoutAttributes> layoutAttributesForElementsInRect(
      const Rect&) override {
    std::vector<CollectionViewLayoutAttributes> all;
    auto view = collectionView();
    // Measured in content coordinates, like the item centres, so it moves with the scroll offset.
    double middle = view->contentOffset().y + view->bounds().height() / 2;
    for (int i = 0; i < view->numberOfItemsInSection(0); ++i) {
      auto a =
          *CollectionViewFlowLayout::layoutAttributesForItemAtIndexPath(IndexPath::forItem(i, 0));
      // itemSize() is the layout's own value, not a size the delegate gives for a line. The band
      // has to stay narrower than the distance between lines, or two would light up at once.
      bool near =
          std::abs(a.center().y - middle) < (minimumInteritemSpacing() + itemSize().height) / 2;
      a.alpha = near ? 1 : 0.2;
      a.zIndex = near ? 100 : -100;
      all.push_back(a);
    }
    return all;
  }
  // Alpha and zIndex depend on the offset, so each bounds change has to recompute them; otherwise
  // the highlight would stay on the old line while scrolling.
  bool shouldInvalidateLayoutForBoundsChange(const Rect&) override { return true; }
  // Takes the offset a drag would end at and shifts it so that the nearest line's centre falls on
  // the middle of the view. Only lines meeting the proposed rectangle are candidates.
  Point targetContentOffsetForProposedContentOffset(Point proposed, Point) override {
    auto view = collectionView();
    double height = view->bounds().height();
    double middle = proposed.y + height / 2;
    std::optional<double> best;
    // The base version is called by name because only positions matter here; the override would
    // return all lines, dimmed for the current offset and not the proposed one.
    for (auto& a : CollectionViewFlowLayout::layoutAttributesForElementsInRect(
             {0, proposed.y, view->bounds().width(), height})) {
      double distance = a.center().y - middle;
      // The signed distance is kept, as its sign gives the direction to shift. On a tie the
      // earlier line stays.
      if (!best || std::abs(distance) < std::abs(*best)) best = distance;
    }
    // With no line in the rectangle there is nothing to snap to, and the proposal stands.
    return best ? Point{proposed.x, proposed.y + *best} : proposed;
  }
};

TEST_F(CollectionViewTest, SnappingLayoutCentresALineAfterADrag) {
  items->counts = {20};
  for (int i = 0; i < 20; ++i) items->sizes[IndexPath::forItem(i, 0)] = {300, 44};
  auto view = show(std::make_shared<LyricsLayout>(), {0, 0, 300, 300});
  ASSERT_TRUE(driver.scroll(view, {0, 100}));
  // The middle (100 + 150) was nearest line 5's centre (32 + 44 × 5 = 252).
  EXPECT_EQ(view->contentOffset(), (Point{0, 102}));
  EXPECT_EQ(view->cellForItemAtIndexPath(IndexPath::forItem(5, 0))->alpha(), 1);
  EXPECT_EQ(view->cellForItemAtIndexPath(IndexPath::forItem(4, 0))->alpha(), 0.2);
  // Every scroll step asks the layout again.
  view->setContentOffset({0, 102 - 44});
  driver.layout();
  EXPECT_EQ(view->cellForItemAtIndexPath(IndexPath::forItem(4, 0))->alpha(), 1);
  EXPECT_EQ(view->cellForItemAtIndexPath(IndexPath::forItem(5, 0))->alpha(), 0.2);
}

// A carousel: the middle card is flat and full height; the others shrink and lie behind.
class TiltLayout : public CollectionViewFlowLayout {
 public:
  TiltLayout() {
    setScrollDirection(CollectionScrollDirection::Horizontal);
    setItemSize({100, 100});
    setMinimumLineSpacing(0);
  }
  std::vector<CollectionViewLayoutAttributes> layoutAttributesForElementsInRect(
      const Rect& rect) override {
    auto all = CollectionViewFlowLayout::layoutAttributesForElementsInRect(rect);
    auto view = collectionView();
    double middle = view->contentOffset().x + view->bounds().width() / 2;
    for (auto& a : all) {
      double distance = std::abs(a.center().x - middle);
      // The card in the middle keeps the flat attributes from the base class. One point of slack
      // absorbs rounding in the offset.
      if (distance < 1) continue;
      Transform3D t;
      // m34 holds the perspective term. Scaling only y, with x and z at 1, leaves it unchanged, so
      // the test can read back both -1/500 and 0.75.
      t.m34 = -1.0 / 500;
      a.transform3D = t.scaled(1, 0.75, 1);
      a.zIndex = -100;
    }
    return all;
  }
  // Which card is flat depends on the offset, so the attributes have to be rebuilt on every
  // scroll.
  bool shouldInvalidateLayoutForBoundsChange(const Rect&) override { return true; }
};

TEST_F(CollectionViewTest, ThreeDTransformAndZIndexReachTheCellsAndTheDump) {
  items->counts = {10};
  auto view = show(std::make_shared<TiltLayout>(), {0, 0, 300, 100});
  // At offset 0 the middle is 150, the centre of item 1 (100 to 200). Item 2's centre is 250, so
  // it counts as a side card.
  view->setContentOffset({0, 0});
  driver.layout();
  auto middle = view->cellForItemAtIndexPath(IndexPath::forItem(1, 0));
  auto side = view->cellForItemAtIndexPath(IndexPath::forItem(2, 0));
  ASSERT_TRUE(middle && side);
  EXPECT_TRUE(middle->layer().transform3D().isIdentity());
  EXPECT_EQ(middle->layer().zPosition(), 0);
  EXPECT_EQ(side->layer().transform3D().m22, 0.75);
  EXPECT_EQ(side->layer().transform3D().m34, -1.0 / 500);
  EXPECT_EQ(side->layer().zPosition(), -100);
  auto dump = driver.dump(side);
  EXPECT_NE(dump.find("transform3D=[m22=0.75,m34=-0.002]"), std::string::npos) << dump;
  EXPECT_NE(dump.find("z=-100"), std::string::npos) << dump;
  // A flat card's dump leaves the transform out altogether.
  EXPECT_EQ(driver.dump(middle).find("transform3D"), std::string::npos);
  // The flat middle card lies in front of its shrunk neighbours.
  auto& subs = view->subviews();
  auto at = [&](const ViewPtr& v) { return std::find(subs.begin(), subs.end(), v) - subs.begin(); };
  EXPECT_GT(at(middle), at(side));

  // Scrolled on, item 2 is in the middle and flat again, whatever it was before.
  view->setContentOffset({100, 0});
  driver.layout();
  EXPECT_TRUE(
      view->cellForItemAtIndexPath(IndexPath::forItem(2, 0))->layer().transform3D().isIdentity());
  EXPECT_EQ(view->cellForItemAtIndexPath(IndexPath::forItem(1, 0))->layer().zPosition(), -100);
  // Cells that went back to the reuse pool come out flat.
  view->setContentOffset({700, 0});
  driver.layout();
  auto reused = view->dequeueReusableCell("text", IndexPath::forItem(0, 0));
  ASSERT_TRUE(reused);
  EXPECT_TRUE(reused->layer().transform3D().isIdentity());
  EXPECT_EQ(reused->layer().zPosition(), 0);
}

TEST(Transform3DTest, ScalingPerspectiveAndTheirText) {
  Transform3D perspective;
  // 312 × 4.6777 is about 1459.44, so m34 is about -0.00068519, which the text below shortens to
  // three significant digits.
  perspective.m34 = -1.0 / (312 * 4.6777);
  auto t = perspective.scaled(1, 0.8, 1);
  EXPECT_EQ(t.m22, 0.8);
  EXPECT_DOUBLE_EQ(t.m34, perspective.m34);
  EXPECT_EQ(describe(t), "[m22=0.8,m34=-0.000685]");
  // The text names only entries that differ from the identity, so the identity itself is empty.
  EXPECT_EQ(describe(Transform3D::identity()), "[]");
  // Moved, then scaled: the move is scaled too.
  auto expected = Transform3D::scale(2, 2, 2);
  expected.m41 = 2, expected.m42 = 4, expected.m43 = 6;
  EXPECT_EQ(Transform3D::translation(1, 2, 3).concat(Transform3D::scale(2, 2, 2)), expected);
  auto quarter = Transform3D::rotation(M_PI / 2, 0, 0, 1);
  // Near and not equal, because M_PI / 2 is itself rounded. The signs fix the convention: a
  // quarter turn about z takes x to y, with the translation held in m41 to m43.
  EXPECT_NEAR(quarter.m12, 1, 1e-12);
  EXPECT_NEAR(quarter.m21, -1, 1e-12);
}

TEST_F(CollectionViewTest, FlowLayoutWrapsItemsWithInsetsAndSpacing) {
  auto layout = std::make_shared<CollectionViewFlowLayout>();
  layout->setItemSize({100, 50});
  layout->setSectionInset({10, 20, 30, 20});
  layout->setMinimumLineSpacing(5);
  items->counts = {4, 1};
  items->sizes[IndexPath::forItem(1, 0)] = {100, 70};
  auto view = show(layout, {0, 0, 375, 400});
  // 335 across: three items per line with the rest spread between them.
  EXPECT_EQ(frameOf(view, 0), (Rect{20, 20, 100, 50})) << "centred in its taller line";
  EXPECT_EQ(frameOf(view, 1), (Rect{137.5, 10, 100, 70}));
  EXPECT_EQ(frameOf(view, 2), (Rect{255, 20, 100, 50}));
  // The second line starts at 10 + 70 + 5 = 85, and its only item is centred: 20 + (335 - 100) / 2
  // = 137.5.
  EXPECT_EQ(frameOf(view, 3), (Rect{137.5, 85, 100, 50}));
  // Section 0 ends at 85 + 50 + 30 = 165, and section 1 adds its own top inset of 10.
  EXPECT_EQ(frameOf(view, 0, 1), (Rect{137.5, 165 + 10, 100, 50}));
  EXPECT_EQ(view->contentSize(), (Size{375, 175 + 50 + 30}));

  layout->setScrollDirection(CollectionScrollDirection::Horizontal);
  driver.layout();
  // Columns now: down the 400 points, then across.
  EXPECT_EQ(frameOf(view, 0), (Rect{20, 10, 100, 50}));
  // The same left edge as item 0 shows that item 1 went below it in the same column.
  EXPECT_EQ(frameOf(view, 1).minX(), 20);
}

TEST_F(CollectionViewTest, SelectionAndDisplayCallbacks) {
  auto layout = std::make_shared<CollectionViewFlowLayout>();
  layout->setItemSize({100, 100});
  items->counts = {30};
  auto view = show(layout);
  EXPECT_EQ(items->events.front(), "display 0-0");
  auto shown = items->events.size();
  // Nothing has been tapped yet, so the log holds display calls alone, one for each visible item.
  EXPECT_EQ(shown, view->indexPathsForVisibleItems().size());
  items->events.clear();

  driver.tap(view->cellForItemAtIndexPath(IndexPath::forItem(1, 0)));
  driver.tap(view->cellForItemAtIndexPath(IndexPath::forItem(2, 0)));
  // With single selection, the second tap drops the old item before it reports the new one.
  EXPECT_EQ(items->events, (std::vector<std::string>{"select 0-1", "deselect 0-1", "select 0-2"}));
  EXPECT_TRUE(view->cellForItemAtIndexPath(IndexPath::forItem(2, 0))->isSelected());

  items->events.clear();
  // Item 2 is still selected at this point. Now a tap adds to the selection, and a tap on a
  // selected item takes it out.
  view->setAllowsMultipleSelection(true);
  driver.tap(view->cellForItemAtIndexPath(IndexPath::forItem(3, 0)));
  driver.tap(view->cellForItemAtIndexPath(IndexPath::forItem(2, 0)));
  EXPECT_EQ(items->events, (std::vector<std::string>{"select 0-3", "deselect 0-2"}));
  EXPECT_EQ(view->indexPathsForSelectedItems(), (std::vector{IndexPath::forItem(3, 0)}));

  // Two separate refusals: first the delegate says no, then the view's own switch does. The
  // delegate is set back to yes before the last tap so that only the switch can stop it.
  items->selectable = false;
  driver.tap(view->cellForItemAtIndexPath(IndexPath::forItem(5, 0)));
  view->setAllowsSelection(false);
  items->selectable = true;
  driver.tap(view->cellForItemAtIndexPath(IndexPath::forItem(6, 0)));
  EXPECT_EQ(view->indexPathsForSelectedItems(), (std::vector{IndexPath::forItem(3, 0)}));
}

TEST_F(CollectionViewTest, ScrollToItemAndReuse) {
  auto layout = std::make_shared<CollectionViewFlowLayout>();
  layout->setItemSize({375, 100});
  items->counts = {50};
  auto view = show(layout);
  EXPECT_FALSE(driver.findText("Item 0-40"));
  view->scrollToItemAtIndexPath(IndexPath::forItem(40, 0), ScrollPosition::Top, false);
  driver.layout();
  // Rows are 100 high with 10 between them, so item 40 starts at 4400. The content is 5490 high
  // and allows offsets up to 4823, so the item can reach the top.
  EXPECT_EQ(view->contentOffset().y, 40 * 110);
  EXPECT_TRUE(driver.findText("Item 0-40"));
  EXPECT_FALSE(driver.findText("Item 0-0"));
  // A reused cell with stale text, or one filed under the wrong path, would show up here.
  for (auto& cell : view->visibleCells()) {
    auto path = view->indexPathForCell(*cell);
    EXPECT_EQ(std::static_pointer_cast<TextCell>(cell)->label->text(), "Item " + path->describe());
  }
  items->counts = {3};
  view->reloadData();
  driver.layout();
  // Three rows take only 320 points, less than the view's 667, so the old offset of 4400 cannot
  // stand.
  EXPECT_EQ(view->contentOffset().y, 0) << "settles within the shorter content";
  EXPECT_TRUE(driver.findText("Item 0-2"));
  EXPECT_EQ(view->visibleCells().size(), 3u);
}

// The lyrics view's placeholder: its own source only while it has no lines.
class NoLines : public EmptyDataSetSource {
 public:
  std::optional<AttributedString> titleForEmptyDataSet(ScrollView&) override {
    return AttributedString("暂无歌词");
  }
};

TEST_F(CollectionViewTest, EmptyStateShowsOnlyWhileThereAreNoItems) {
  auto layout = std::make_shared<CollectionViewFlowLayout>();
  layout->setItemSize({300, 44});
  items->counts = {0};
  auto view = show(layout, {0, 0, 300, 300});
  auto noLines = std::make_shared<NoLines>();
  // Setting the source is followed by a reload and a layout pass before the placeholder is looked
  // for.
  view->setEmptyDataSetSource(noLines);
  view->reloadData();
  driver.layout();
  EXPECT_TRUE(view->isEmptyDataSetVisible());
  EXPECT_TRUE(driver.findText("暂无歌词"));

  // Lines arrive and the source is switched off, as the lyrics view does.
  items->counts = {5};
  view->setEmptyDataSetSource(nullptr);
  view->reloadData();
  driver.layout();
  EXPECT_FALSE(view->isEmptyDataSetVisible());
  EXPECT_FALSE(driver.findText("暂无歌词"));
  EXPECT_TRUE(driver.findText("Item 0-4"));

  // With the source kept, items coming and going decide alone.
  view->setEmptyDataSetSource(noLines);
  view->reloadData();
  driver.layout();
  // Having a source is not enough: five items are present, so the placeholder stays away.
  EXPECT_FALSE(driver.findText("暂无歌词"));
  items->counts = {0};
  view->reloadData();
  driver.layout();
  EXPECT_TRUE(driver.findText("暂无歌词"));
  EXPECT_FALSE(driver.findText("Item 0-0"));
}

}  // namespace
