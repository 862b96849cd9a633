/*
 * Checks how a video row looks and lays out, with no table around it. The fixture makes a fresh
 * cell for each test, which fills it through setModel and setIndex and then reads texts, colours
 * and frames back from its subviews. Texts and colours are right as soon as a setter returns, but
 * frames are read only after sized(), which measures the cell, gives it the measured height and
 * lays it out.
 */
#include <gtest/gtest.h>

#include "foundation/YQTheme.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/Image.h"
#include "player/YQVideoPlayerItemCell.h"

using platform::Color;

namespace {

class YQVideoPlayerItemCellTest : public ::testing::Test {
 protected:
  std::shared_ptr<YQPlayerModel> item(const std::string& title, bool invisible, bool playing) {
    auto model = std::make_shared<YQPlayerModel>();
    model->title = title;
    model->invisible = invisible;
    model->playing = playing;
    return model;
  }
  // Sized as the videos screen measures its rows: the table's width, the height it needs.
  platform::Size sized() {
    // The width goes in and the height comes out. The cell has to take that frame and lay out
    // before anyone reads a subview's frame, or the numbers would still belong to the model set
    // before.
    const auto size = cell->contentView()->systemLayoutSizeFitting(375.0);
    cell->setFrame({0, 0, 375, size.height});
    cell->layoutIfNeeded();
    return size;
  }

  platform::testing::TestHome home;
  std::shared_ptr<YQVideoPlayerItemCell> cell = std::make_shared<YQVideoPlayerItemCell>(
      platform::TableViewCellStyle::Default, YQVideoPlayerItemCell::reuseIdentifier());
};

TEST_F(YQVideoPlayerItemCellTest, TheLockDecidesBeforeThePlayingLook) {
  struct Case {
    bool invisible;
    bool playing;
    Color text;
    Color card;
    bool locked;
  };
  const Color grey = Color::rgb(212, 212, 212);
  const Color card = Color::rgb(245, 245, 245);
  // All four combinations run on one cell, so a row also has to undo the look the row before left
  // behind. The first two differ just in playing and expect the same colours, which shows that the
  // lock wins.
  for (const auto& c : {Case{true, true, grey, card, true}, Case{true, false, grey, card, true},
                        Case{false, true, Color::white(), Color::rgb(239, 200, 39), false},
                        Case{false, false, yq_titleColor(), card, false}}) {
    cell->setModel(item("Brown Bear", c.invisible, c.playing));
    const std::string what =
        std::string(c.invisible ? "locked" : "open") + (c.playing ? " playing" : "");
    EXPECT_EQ(cell->nameLabel()->textColor().hex(), c.text.hex()) << what;
    EXPECT_EQ(cell->numLabel()->textColor().hex(), c.text.hex()) << what;
    EXPECT_EQ(cell->bgView()->backgroundColor()->hex(), c.card.hex()) << what;
    EXPECT_EQ(cell->lockedView()->isHidden(), !c.locked) << what;
  }
  EXPECT_EQ(cell->nameLabel()->text(), "Brown Bear");
  EXPECT_EQ(*cell->lockedView()->image()->name(), "public-resource-locked");
  EXPECT_EQ(cell->selectionStyle(), platform::TableViewCellSelectionStyle::None);
}

TEST_F(YQVideoPlayerItemCellTest, NumbersBelowTenTakeALeadingZero) {
  // Read before the first setIndex: a new cell shows two spaces and not 00.
  EXPECT_EQ(cell->numLabel()->text(), "  ");
  struct Case {
    long index;
    const char* text;
  };
  // 9 and 10 lie on either side of the padding. 123 shows that two digits are a minimum width and
  // longer numbers are not cut.
  for (const auto& c :
       {Case{0, "00"}, Case{1, "01"}, Case{9, "09"}, Case{10, "10"}, Case{123, "123"}}) {
    cell->setIndex(c.index);
    EXPECT_EQ(cell->numLabel()->text(), c.text) << c.index;
  }
}

TEST_F(YQVideoPlayerItemCellTest, ALongTitleWrapsAndMakesTheRowTaller) {
  cell->setModel(item("Bear", false, false));
  cell->setIndex(1);
  const auto oneLine = sized();
  const auto card = cell->bgView()->frame();
  EXPECT_EQ(card.minX(), 10);
  EXPECT_EQ(card.minY(), 10);
  EXPECT_EQ(card.maxX(), 365);
  EXPECT_EQ(card.maxY(), oneLine.height) << "flush with the bottom";
  EXPECT_EQ(cell->nameLabel()->frame().minY(), 15);
  EXPECT_EQ(cell->nameLabel()->frame().minX(), 47);
  EXPECT_EQ(cell->numLabel()->frame().minX(), 11);
  // Measured against the card's width and not the cell's: the card runs from 10 to 365, so it is
  // 355 wide and the lock ends at 344.
  EXPECT_EQ(cell->lockedView()->frame().maxX(), card.width() - 11);
  EXPECT_EQ(cell->lockedView()->frame().midY(), cell->numLabel()->frame().midY());

  cell->setModel(
      item(std::string(120, 'a') + " Brown Bear, Brown Bear, What Do You See?", false, false));
  const auto wrapped = sized();
  EXPECT_GT(wrapped.height, oneLine.height + 30);
  // Twice 19.2 is 38.4; the 0.01 taken off lets exactly that height pass in spite of rounding.
  EXPECT_GT(cell->nameLabel()->frame().height(), 2 * 19.2 - 0.01) << "several lines";
  EXPECT_EQ(cell->nameLabel()->frame().minY(), 15);
  EXPECT_EQ(cell->bgView()->frame().height() - cell->nameLabel()->frame().maxY(), 15);
  EXPECT_EQ(cell->nameLabel()->preferredMaxLayoutWidth(), 375 - 111);
  EXPECT_EQ(cell->nameLabel()->lineBreakMode(), platform::LineBreakMode::CharWrap);
}

TEST_F(YQVideoPlayerItemCellTest, OnlyTheCardsTopCornersAreRound) {
  cell->setModel(item("Bear", false, true));
  sized();
  const auto& mask = cell->bgView()->layer().maskLayer();
  // Asserted first, so that the path checks below speak of the layer that really masks the card.
  ASSERT_EQ(mask, cell->cornerLayer());
  const auto& elements = cell->cornerLayer()->path().elements();
  ASSERT_EQ(elements.size(), 1u);
  EXPECT_EQ(elements[0].kind, platform::BezierPath::Kind::RoundedRect);
  EXPECT_EQ(elements[0].rect, cell->bgView()->bounds());
  EXPECT_EQ(elements[0].corners, platform::CornerTopLeft | platform::CornerTopRight);
  EXPECT_EQ(elements[0].radii, (platform::Size{5, 5}));
  // The mask follows the card at every layout.
  cell->setModel(item(std::string(200, 'b'), false, true));
  sized();
  // The path is fetched again because the longer title changed the card's height; a path left from
  // the first layout would no longer match the bounds.
  EXPECT_EQ(cell->cornerLayer()->path().elements()[0].rect, cell->bgView()->bounds());
}

}  // namespace
