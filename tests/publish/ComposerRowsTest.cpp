/*
 * Lays out single composer rows in a ComposeFixture's screen and checks their text limit, tile
 * grid, bar width, cover and callbacks without opening a composer. shownRow() takes its width from
 * the main display, so the fixture's screen size decides it. Layout tests convert frames to a
 * containing view's coordinates through frameIn() and compare them with worked-out numbers; input
 * tests settle first and then act through the fixture's driver.
 */
#include <gtest/gtest.h>

#include "ComposeFixture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Display.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "player/YQWriteRecordAudioPlayView.h"
#include "publish/YQWriteRecordAudioCell.h"
#include "publish/YQWriteRecordTextAndPhotoCell.h"
#include "publish/YQWriteRecordTextCell.h"
#include "publish/YQWriteRecordVideoCell.h"
#include "widgets/YQTextView.h"

namespace {

// A row laid out at the screen's width in a window.
template <class Row>
std::shared_ptr<Row> shownRow(ComposeFixture& f, double height = 235) {
  auto row = std::make_shared<Row>();
  const double width = platform::Display::main().size().width;
  row->setFrame({{0, 0}, {width, height}});
  f.screen->view()->addSubview(row);
  row->layoutIfNeeded();
  return row;
}

template <class V>
platform::Rect frameIn(const std::shared_ptr<V>& view, const std::shared_ptr<platform::View>& row) {
  // Starts from bounds because a frame is relative to the direct superview, while a tile may sit
  // deeper in the row.
  return view->convertRectTo(view->bounds(), row.get());
}

TEST(ComposerRows, TheCutAt512NeverSplitsACharacterOfTwoUnits) {
  const std::string emoji = "\xF0\x9F\x98\x80";  // two UTF-16 units
  const std::string a511(511, 'a');
  // 511 + 2 units make 513, so the emoji goes whole and 511 remain; in the next case 510 + 2 is
  // exactly 512 and it stays.
  EXPECT_EQ(YQWriteRecordTextEntryCell::cutText(a511 + emoji, 512), a511);
  EXPECT_EQ(YQWriteRecordTextEntryCell::cutText(std::string(510, 'a') + emoji, 512),
            std::string(510, 'a') + emoji);
  EXPECT_EQ(YQWriteRecordTextEntryCell::cutText(std::string(600, 'b'), 512), std::string(512, 'b'));
  EXPECT_EQ(YQWriteRecordTextEntryCell::cutText("短", 512), "短");
}

TEST(ComposerRows, TypingPastTheLimitKeepsTheFirst512UnitsAndReportsThem) {
  ComposeFixture f({375, 667}, 0);
  auto row = shownRow<YQWriteRecordTextCell>(f);
  std::vector<std::string> changes;
  std::vector<std::string> ends;
  row->didTextChange = [&](const std::string& text) { changes.push_back(text); };
  row->didEndEditing = [&](const std::string& text) { ends.push_back(text); };
  f.settle();
  EXPECT_TRUE(row->textView()->isFirstResponder());
  EXPECT_EQ(row->textView()->placeholder(), "想写点什么？");
  // 514 units in all: the emoji would take units 512 and 513, so the text ends before it. The y is
  // lost too, although one unit is free, because the cut keeps a prefix.
  f.driver.type(row->textView(), std::string(511, 'x') + "\xF0\x9F\x98\x80" + "y");
  EXPECT_EQ(row->textView()->text(), std::string(511, 'x'));
  ASSERT_FALSE(changes.empty());
  EXPECT_EQ(changes.back(), std::string(511, 'x'));
  EXPECT_FALSE(row->textView()->placeholder());
  // The return key closes the keyboard and inserts nothing.
  f.driver.pressReturn(row->textView());
  f.settle();
  EXPECT_FALSE(row->textView()->isFirstResponder());
  EXPECT_EQ(row->textView()->text(), std::string(511, 'x'));
  ASSERT_FALSE(ends.empty());
  EXPECT_EQ(ends.back(), std::string(511, 'x'));
  f.driver.clear(row->textView());
  EXPECT_EQ(row->textView()->placeholder(), "想写点什么？");
  // The lists go before the screen does.
  row->didTextChange = nullptr;
  row->didEndEditing = nullptr;
}

TEST(ComposerRows, TilesFillFourColumnsAndTheAddTileTakesTheNextPlace) {
  struct Case {
    int photos;
    int tiles;
    // Column and line of the add tile; none at -1.
    int addColumn;
    int addLine;
  };
  // With n photos the add tile is at column n % 4, line n / 4, so 4 gives 0 and 1. Nine tiles are
  // the most: at 9 the add tile is gone, and a tenth photo shows no tile.
  const std::vector<Case> cases = {{0, 0, 0, 0}, {3, 3, 3, 0},   {4, 4, 0, 1},
                                   {8, 8, 0, 2}, {9, 9, -1, -1}, {10, 9, -1, -1}};
  for (const auto& c : cases) {
    ComposeFixture f({375, 667}, 10);
    auto row = shownRow<YQWriteRecordTextAndPhotoCell>(f, 500);
    const auto all = f.photos();
    row->setAssets(std::vector<platform::PhotoAsset>(all.begin(), all.begin() + c.photos));
    // The row as tall as its content asks.
    row->setFrame({{0, 0}, {375, row->contentView()->systemLayoutSizeFitting(375).height}});
    row->layoutIfNeeded();
    // Five gaps of 12 (two edges, three between) leave 315 for four tiles, so s is 78.75 and a
    // tile starts 90.75 after its neighbour. Tile 5 thus sits at x 102.75, y 238.75.
    const double s = (375.0 - 60) / 4;
    const double gridTop = 11 + 109 + 16 + 12;
    ASSERT_EQ(static_cast<int>(row->imageViews().size()), c.tiles) << c.photos;
    for (int i = 0; i < c.tiles; ++i) {
      EXPECT_EQ(frameIn(row->imageViews()[i], row),
                (platform::Rect{{12 + (i % 4) * (s + 12), gridTop + (i / 4) * (s + 12)}, {s, s}}))
          << c.photos << " tile " << i;
    }
    const bool hasAdd = row->addButton()->superview() != nullptr;
    EXPECT_EQ(hasAdd, c.addColumn >= 0) << c.photos;
    if (hasAdd) {
      EXPECT_EQ(frameIn(row->addButton(), row).origin,
                (platform::Point{12 + c.addColumn * (s + 12), gridTop + c.addLine * (s + 12)}))
          << c.photos;
    }
    EXPECT_EQ(row->addLabel()->superview() != nullptr, c.photos == 0);
  }
}

TEST(ComposerRows, AnEqualListKeepsTheTilesAndATapReportsItsIndex) {
  ComposeFixture f({375, 667}, 4);
  auto row = shownRow<YQWriteRecordTextAndPhotoCell>(f, 239.75);
  const auto all = f.photos();
  std::vector<long> tapped;
  int adds = 0;
  row->didSelectPhotoAtIndex = [&](long index) { tapped.push_back(index); };
  row->addPhotoAction = [&] { ++adds; };
  row->setAssets({all[0], all[1], all[2]});
  // A copy that keeps the old tiles alive, so a rebuilt tile cannot get an old one's address and
  // pass for it.
  const auto first = row->imageViews();
  row->setAssets({all[0], all[1], all[2]});
  EXPECT_EQ(row->imageViews(), first);
  f.settle();
  f.driver.tap(row->imageViews()[2]);
  f.driver.tap(std::shared_ptr<platform::View>(row->addButton()));
  EXPECT_EQ(tapped, std::vector<long>{2});
  EXPECT_EQ(adds, 1);
  // Only the middle photo differs, yet the tile of the unchanged first photo is replaced as well.
  row->setAssets({all[0], all[3], all[2]});
  EXPECT_NE(row->imageViews()[0], first[0]);
}

TEST(ComposerRows, TheAudioBarWidensWithTheRecordingsLength) {
  struct Case {
    platform::Size screen;
    std::string duration;
    double gap;
    std::string label;
  };
  // The gap is what stays free to the right of the bar. 03:05 is 185 seconds, 125 past the first
  // minute, so it shrinks from 255 by 117 * 125 / 240 to 194.0625. At 15:00 it stands at 138. The
  // narrow screen has 200, which ends the bar at 120 just as 255 does on the wide one.
  const std::vector<Case> cases = {
      {{375, 667}, "00:45", 255, "45\""},
      {{375, 667}, "03:05", 255 - (255 - 138) * 125.0 / 240, "03'05\""},
      {{375, 667}, "15:00", 138, "15'00\""},
      {{320, 568}, "00:30", 200, "30\""}};
  for (const auto& c : cases) {
    ComposeFixture f(c.screen, 0);
    auto row = shownRow<YQWriteRecordAudioCell>(f);
    row->setMediaDuration(c.duration);
    row->setNeedsUpdateConstraints();
    row->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(row->getDistanceWithDuration(), c.gap) << c.duration;
    const auto bar = frameIn(row->audioPlayView(), row);
    EXPECT_DOUBLE_EQ(bar.maxX(), c.screen.width - c.gap) << c.duration;
    EXPECT_EQ(bar.minX(), 12);
    EXPECT_EQ(bar.size.height, 35);
    EXPECT_EQ(bar.minY(), 11 + 148 + 16 + 12);
    EXPECT_EQ(row->audioPlayView()->dateLabel()->text(), c.label);
  }
}

TEST(ComposerRows, TheVideoRowShowsItsCoverStripAndAsksForANewCoverFromEitherPart) {
  ComposeFixture f({375, 667}, 0);
  auto row = shownRow<YQWriteRecordVideoCell>(f);
  int asks = 0;
  row->changeCoverAction = [&] { ++asks; };
  row->setMediaDuration("00:03");
  row->layoutIfNeeded();
  EXPECT_EQ(frameIn(row->coverView(), row), (platform::Rect{{12, 11 + 109 + 16 + 12}, {75, 75}}));
  EXPECT_EQ(frameIn(row->changeCoverLabel(), row->coverView()),
            (platform::Rect{{0, 55}, {75, 20}}));
  EXPECT_EQ(row->dateLabel()->text(), "00:03");
  f.settle();
  // The strip starts at y 55 of the cover, so (10, 10) hits the picture itself. The total of two
  // also shows that a tap on the strip is not counted twice.
  f.driver.tap(row->coverView(), {10, 10});
  f.driver.tap(row->changeCoverLabel());
  EXPECT_EQ(asks, 2);
}

}  // namespace
