/*
 * Checks the sheet that lists the player's items, from sliding up in its own window to being
 * closed again. The fixture fills it with three items, the second marked as current and the third
 * locked, and a recording delegate collects what gets tapped. Showing and closing are animated, so
 * the tests advance the clock by the slide duration before they look at the final position or at
 * the removal from the window.
 */
#include <gtest/gtest.h>

#include "foundation/YQTheme.h"
#include "platform/testing/ScreenDriver.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "player/YQMusicPlayerMusicListCell.h"
#include "player/YQMusicPlayerMusicListView.h"
#include "player/YQPlayerModel.h"

namespace {

// Keeps the titles of the reported items in the order of the taps. An item without a title is
// recorded as an empty string.
class Chooser : public YQMusicPlayerMusicListViewDelegate {
 public:
  void musicPlayerMusicListView(YQMusicPlayerMusicListView&,
                                const std::shared_ptr<YQPlayerModel>& music) override {
    chosen.push_back(music->title.value_or(""));
  }
  std::vector<std::string> chosen;
};

std::shared_ptr<YQPlayerModel> item(const std::string& title, bool invisible = false) {
  auto model = std::make_shared<YQPlayerModel>();
  model->title = title;
  model->type = static_cast<double>(YQPlayerModel::Audio);
  model->invisible = invisible;
  return model;
}

class YQMusicPlayerMusicListViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sheet = YQMusicPlayerMusicListView::initWithDelegate(chooser);
    sheet->setMusics({item("Brown Bear"), item("Red Bird"), item("Blue Horse", true)});
    sheet->setCurrentIndex(1);
    sheet->reloadData();
  }
  // The cast is unchecked and a row that has no cell gives null, so show the sheet first and test
  // the result before using it.
  std::shared_ptr<YQMusicPlayerMusicListCell> row(int index) {
    return std::static_pointer_cast<YQMusicPlayerMusicListCell>(
        sheet->tableView()->cellForRowAtIndexPath(platform::IndexPath::forRow(index, 0)));
  }
  void showUp() {
    sheet->show();
    screen.advance(YQMusicPlayerMusicListView::kSlideDuration);
  }

  platform::testing::TestHome home;
  platform::testing::ScreenDriver screen{platform::Size{375, 667}};
  // Declared before the sheet, so it is destroyed after it and outlives every report the sheet can
  // make.
  std::shared_ptr<Chooser> chooser = std::make_shared<Chooser>();
  std::shared_ptr<YQMusicPlayerMusicListView> sheet;
};

TEST_F(YQMusicPlayerMusicListViewTest, TheSheetIsTallerOnWiderScreens) {
  for (const auto& [width, height] :
       {std::pair{375.0, 424.0}, std::pair{414.0, 424.0}, std::pair{320.0, 324.0}}) {
    // The height function takes no argument, so each case sets up a screen of its own width for it
    // to look at.
    platform::testing::ScreenDriver sized{platform::Size{width, 600}};
    EXPECT_EQ(YQMusicPlayerMusicListView::selfHeight(), height) << width;
  }
}

TEST_F(YQMusicPlayerMusicListViewTest, SlidesUpInItsOwnWindowAndCountsEveryItem) {
  EXPECT_FALSE(sheet->window());
  sheet->show();
  auto window = sheet->window();
  ASSERT_TRUE(window);
  EXPECT_EQ(window->windowLevel(), platform::WindowLevel::Alert);
  // The dimmed background covers the whole screen as soon as the sheet is shown, before the slide
  // has run.
  EXPECT_EQ(sheet->backgroundView()->frame(), (platform::Rect{0, 0, 375, 667}));
  screen.advance(YQMusicPlayerMusicListView::kSlideDuration);
  EXPECT_EQ(sheet->frame(), (platform::Rect{0, 667 - 424, 375, 424}));
  // The count in the title includes the locked item.
  EXPECT_EQ(sheet->titleLabel()->text(), "全部音频（3）");
  EXPECT_DOUBLE_EQ(sheet->bottomView()->frame().height(), 44);
  EXPECT_DOUBLE_EQ(sheet->bottomView()->frame().maxY(), 424);
  EXPECT_DOUBLE_EQ(sheet->closeButton()->frame().width(), 64);
}

TEST_F(YQMusicPlayerMusicListViewTest, RowsMarkThePlayingAndTheLockedItems) {
  showUp();
  struct Expect {
    const char* title;
    bool locked;
    bool marked;
    platform::Color color;
  };
  // One row for each look: plain, playing and locked.
  const Expect rows[] = {{"Brown Bear", false, false, yq_titleColor()},
                         {"Red Bird", false, true, yq_themeColor()},
                         {"Blue Horse", true, false, platform::Color::rgb(204, 204, 204)}};
  for (int i = 0; i < 3; ++i) {
    auto cell = row(i);
    ASSERT_TRUE(cell) << i;
    EXPECT_EQ(cell->musicLabel()->text(), rows[i].title);
    EXPECT_EQ(cell->lockedView()->isHidden(), !rows[i].locked) << i;
    EXPECT_EQ(cell->playingView()->isHidden(), !rows[i].marked) << i;
    // The marker animates only in the row where it is visible.
    EXPECT_EQ(cell->playingView()->isAnimating(), rows[i].marked) << i;
    EXPECT_EQ(cell->musicLabel()->textColor(), rows[i].color) << i;
    EXPECT_DOUBLE_EQ(cell->frame().height(), 44);
  }
  EXPECT_EQ(row(1)->playingView()->animationImages().size(), 6U);
  EXPECT_DOUBLE_EQ(row(1)->playingView()->animationDuration(), 0.8);
}

TEST_F(YQMusicPlayerMusicListViewTest, ATappedRowIsReportedAndTheSheetStays) {
  showUp();
  ASSERT_TRUE(screen.tap("Brown Bear"));
  EXPECT_EQ(chooser->chosen, std::vector<std::string>{"Brown Bear"});
  // The tap itself moves the current index, here from 1 to 0, without any help from the delegate.
  EXPECT_EQ(sheet->currentIndex(), 0);
  EXPECT_TRUE(sheet->window());
  // A locked item is reported like the others. The sheet does not filter it, so the receiver has
  // to decide what a locked choice means.
  ASSERT_TRUE(screen.tap("Blue Horse"));
  EXPECT_EQ(chooser->chosen, (std::vector<std::string>{"Brown Bear", "Blue Horse"}));
}

TEST_F(YQMusicPlayerMusicListViewTest, TheDimmedAreaAndTheCloseButtonCloseIt) {
  // Both rounds use the same sheet, so the second also proves that it can be shown again after
  // being closed.
  for (int way = 0; way < 2; ++way) {
    showUp();
    // Kept in a local because the sheet lets go of its window once closed, and the window's hidden
    // state is checked after that.
    auto window = sheet->window();
    if (way == 0) {
      // The sheet's top edge is at 667 - 424 = 243, so this point lies well inside the dimmed area
      // above it.
      ASSERT_TRUE(screen.tap(sheet->backgroundView(), {100, 100}));
    } else {
      ASSERT_TRUE(screen.tap("关闭"));
    }
    EXPECT_TRUE(sheet->window()) << "until the slide down ends";
    screen.advance(YQMusicPlayerMusicListView::kSlideDuration);
    EXPECT_FALSE(sheet->window()) << way;
    EXPECT_TRUE(window->isHidden());
    EXPECT_FALSE(sheet->superview());
    EXPECT_FALSE(sheet->backgroundView()->superview());
  }
  EXPECT_TRUE(chooser->chosen.empty());
}

// Table rows are recycled. Without this reset a row could show the lock or the playing marker of
// the item it held before.
TEST_F(YQMusicPlayerMusicListViewTest, AReusedRowForgetsItsItem) {
  auto cell =
      std::make_shared<YQMusicPlayerMusicListCell>(platform::TableViewCellStyle::Default, "x");
  cell->setMusicName("Song");
  cell->setInvisible(true);
  cell->setIsPlaying(true);
  cell->prepareForReuse();
  EXPECT_EQ(cell->musicName(), std::nullopt);
  EXPECT_FALSE(cell->invisible());
  EXPECT_FALSE(cell->isPlaying());
  EXPECT_TRUE(cell->lockedView()->isHidden());
  EXPECT_TRUE(cell->playingView()->isHidden());
}

}  // namespace
