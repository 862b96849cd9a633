/*
 * Checks the scrolling lyrics view: its empty state, how it follows the current line, how it
 * treats a drag, and which lines stand at full opacity. The view sits in a real window, and each
 * test feeds it lines, moves it by index, by offset or by drag, and then reads offsets and layout
 * attributes back. Most numbers rest on one geometry: the view is 300 high, so its middle lies 150
 * below the offset, and rows are 44 high after a 10 point top margin.
 */
#include <gtest/gtest.h>

#include "platform/testing/ScreenDriver.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "player/YQMusicPlayerLrcCell.h"
#include "player/YQMusicPlayerLrcView.h"

using platform::IndexPath;
using platform::Point;

namespace {

// Lines are 2 seconds apart and numbered from 0. Each call makes new objects, so two equal lists
// share no pointers, and another prefix changes the texts but not the times.
std::vector<std::shared_ptr<YQLRCModel>> lyrics(int count, const std::string& prefix = "Line") {
  std::vector<std::shared_ptr<YQLRCModel>> out;
  for (int i = 0; i < count; ++i) {
    auto line = std::make_shared<YQLRCModel>();
    line->time = 2.0 * i;
    line->lrcString = prefix + " " + std::to_string(i);
    out.push_back(line);
  }
  return out;
}

class YQMusicPlayerLrcViewTest : public ::testing::Test {
 protected:
  // The view must be inside the visible window and laid out before a test reads offsets or cells,
  // so the window comes first and the layout pass last.
  void SetUp() override {
    window = std::make_shared<platform::Window>(platform::Rect{0, 0, 375, 667});
    window->setRootViewController(std::make_shared<platform::ViewController>());
    window->makeKeyAndVisible();
    view = YQMusicPlayerLrcView::make();
    view->setFrame({0, 64, 375, 300});
    window->rootViewController()->view()->addSubview(view);
    screen.layout();
  }
  double offsetY() { return view->collectionView()->contentOffset().y; }
  // Lines at full opacity now, by index.
  std::vector<int> opaqueLines() {
    // Opacity is read from the layout and not from cells, so lines scrolled out of sight are
    // considered as well. An index without attributes is skipped.
    std::vector<int> out;
    auto layout = view->collectionView()->collectionViewLayout();
    for (int i = 0; i < static_cast<int>(view->lrcSource().size()); ++i) {
      auto attributes = layout->layoutAttributesForItemAtIndexPath(IndexPath::forRow(i, 0));
      if (attributes && attributes->alpha == 1) out.push_back(i);
    }
    return out;
  }

  platform::testing::TestHome home;
  platform::testing::ScreenDriver screen;
  std::shared_ptr<platform::Window> window;
  std::shared_ptr<YQMusicPlayerLrcView> view;
};

TEST_F(YQMusicPlayerLrcViewTest, NoLinesShowsTheEmptyStateUntilLinesCome) {
  EXPECT_TRUE(view->collectionView()->isEmptyDataSetVisible());
  EXPECT_TRUE(screen.findText("暂无歌词"));
  view->setLrcSource(lyrics(5));
  screen.layout();
  EXPECT_FALSE(view->collectionView()->isEmptyDataSetVisible());
  EXPECT_FALSE(screen.findText("暂无歌词"));
  view->setLrcSource({});
  screen.layout();
  EXPECT_TRUE(screen.findText("暂无歌词"));
}

TEST_F(YQMusicPlayerLrcViewTest, AResetPutsTheMiddleAboveTheFirstLine) {
  view->setLrcSource(lyrics(10));
  screen.layout();
  EXPECT_EQ(view->collectionView()->frame(), (platform::Rect{37.5, 0, 300, 300}));
  EXPECT_EQ(view->lastIndex(), YQMusicPlayerLrcView::kNoIndex);
  // One row height plus half the view, -44 - 150 = -194, puts the middle at -44. The first line's
  // centre is at 10 + 22 = 32, which is 76 points away, so no line is opaque yet.
  EXPECT_DOUBLE_EQ(view->originOffsetY(), -44 - 150);
  EXPECT_DOUBLE_EQ(offsetY(), -194);
  EXPECT_TRUE(opaqueLines().empty());

  auto cell = std::static_pointer_cast<YQMusicPlayerLrcCell>(
      view->collectionView()->cellForItemAtIndexPath(IndexPath::forRow(0, 0)));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->lrcLabel()->text(), "Line 0");
  EXPECT_EQ(cell->frame(), (platform::Rect{0, 10, 300, 44}));
}

TEST_F(YQMusicPlayerLrcViewTest, ScrollingToALineHighlightsTheOneBeforeIt) {
  view->setLrcSource(lyrics(10));
  screen.layout();
  struct Case {
    long index;
    std::vector<int> opaque;
  };
  for (const auto& c : {Case{0, {}}, Case{1, {0}}, Case{3, {2}}, Case{9, {8}}}) {
    view->scrollToIndex(c.index);
    screen.advance(platform::ScrollView::kScrollAnimationDuration);
    EXPECT_DOUBLE_EQ(offsetY(), -194 + 44.0 * static_cast<double>(c.index + 1)) << c.index;
    EXPECT_EQ(opaqueLines(), c.opaque) << c.index;
    EXPECT_EQ(view->lastIndex(), c.index);
  }
}

TEST_F(YQMusicPlayerLrcViewTest, TwoLinesNearTheMiddleAreBothOpaque) {
  view->setLrcSource(lyrics(10));
  screen.layout();
  // The middle between lines 2 and 3 (centres 120 and 164): both within 30 points.
  view->collectionView()->setContentOffset({0, 142 - 150});
  // The offset of -8 puts the middle at 142, 22 points from both centres.
  EXPECT_EQ(opaqueLines(), (std::vector<int>{2, 3}));
  view->collectionView()->setContentOffset({0, 120 + 31 - 150});
  EXPECT_EQ(opaqueLines(), (std::vector<int>{3}));
}

TEST_F(YQMusicPlayerLrcViewTest, ADragSnapsAndTheNextNewLineUndoesIt) {
  view->setLrcSource(lyrics(10));
  screen.layout();
  view->scrollToIndex(3);
  screen.advance(platform::ScrollView::kScrollAnimationDuration);
  const double followed = offsetY();

  view->collectionView()->drag({0, -100});
  screen.settle();
  const double rest = offsetY();
  EXPECT_NE(rest, followed);
  // One line centred: the middle lies on a line centre (32 + 44k).
  const double middle = rest + 150;
  EXPECT_NEAR(std::fmod(middle - 32, 44), 0, 1e-9) << middle;

  // A repeated index does nothing, which lets a user's drag stand while the same line is still
  // being sung. Only a different index moves the view again.
  view->scrollToIndex(3);
  EXPECT_DOUBLE_EQ(offsetY(), rest) << "the same line leaves the drag alone";
  view->scrollToIndex(4);
  screen.advance(platform::ScrollView::kScrollAnimationDuration);
  EXPECT_DOUBLE_EQ(offsetY(), -194 + 44 * 5);
  EXPECT_DOUBLE_EQ(view->lastOffset().y, -194 + 44 * 5);
}

TEST_F(YQMusicPlayerLrcViewTest, TheSameLinesAgainChangeNothing) {
  view->setLrcSource(lyrics(10));
  screen.layout();
  view->scrollToIndex(5);
  // These are new objects with the same content, so the view has to compare the lines themselves.
  // Otherwise the repeated list would reset the position.
  view->setLrcSource(lyrics(10));
  EXPECT_EQ(view->lastIndex(), 5);
  // No time is advanced after the scroll, yet the final offset, -194 + 264 = 70, is expected at
  // once.
  EXPECT_DOUBLE_EQ(offsetY(), -194 + 44 * 6);

  // The times are the same as before and only the words differ, which is enough to count as a new
  // list.
  view->setLrcSource(lyrics(10, "Other"));
  EXPECT_EQ(view->lastIndex(), YQMusicPlayerLrcView::kNoIndex) << "new lines reset";
  EXPECT_DOUBLE_EQ(offsetY(), -194);
}

TEST_F(YQMusicPlayerLrcViewTest, ALongLineKeepsItsHeight) {
  auto lines = lyrics(3);
  // Far too wide for 300 points. The label may wrap without limit, but the row must keep its 44
  // points, because the offsets for following a line assume equal heights.
  lines[1]->lrcString = std::string(400, 'w') + " end";
  view->setLrcSource(lines);
  screen.layout();
  auto attributes =
      view->collectionView()->collectionViewLayout()->layoutAttributesForItemAtIndexPath(
          IndexPath::forRow(1, 0));
  ASSERT_TRUE(attributes);
  EXPECT_DOUBLE_EQ(attributes->frame.height(), 44);
}

TEST_F(YQMusicPlayerLrcViewTest, ALyricCellShowsItsTextOnce) {
  auto cell = std::make_shared<YQMusicPlayerLrcCell>();
  EXPECT_EQ(cell->lrcLabel()->text(), "");
  EXPECT_EQ(cell->lrcLabel()->numberOfLines(), 0);
  EXPECT_EQ(cell->lrcLabel()->textAlignment(), platform::TextAlignment::Center);
  cell->setLrcString("Hello");
  EXPECT_EQ(cell->lrcLabel()->text(), "Hello");
  EXPECT_EQ(YQMusicPlayerLrcCell::reuseIdentifier(), "YQMusicPlayerLrcCell");
}

}  // namespace
