/*
 * Checks the player's overlay on its own, with no player behind it: where bars and buttons sit,
 * which buttons a mode shows, and how the definition list and the episode list behave. The fixture
 * gives each of its tests a laid-out overlay of 375 by 211 points; a test sets state through the
 * setters and reads back frames, texts, colours and flags. Fades take time, so the tests advance
 * the screen driver before they read a final alpha or position. Choices come back through
 * callbacks that fill local vectors.
 */
#include <gtest/gtest.h>

#include "foundation/YQTheme.h"
#include "platform/testing/ScreenDriver.h"
#include "platform/testing/TestHome.h"
#include "player/DUDurodiAlbumCell.h"
#include "player/DUDurodiPlayerLayerView.h"

using platform::Color;
using platform::IndexPath;
using platform::Rect;

namespace {

class DUDurodiPlayerLayerViewTest : public ::testing::Test {
 protected:
  // The layout test reads frames straight away, so the layout pass has to happen here, after the
  // frame is set.
  void SetUp() override {
    overlay = DUDurodiPlayerLayerView::make();
    overlay->setFrame({0, 0, 375, 211});
    overlay->layoutIfNeeded();
  }
  // Ordered from the lowest definition to the highest; the list test relies on index 0 ending up
  // as the bottom row.
  std::vector<DUDurodiVideoModel> three() {
    return {{10, "标清", "https://h/v/a.f10.mp4"},
            {20, "高清", "https://h/v/a.f20.mp4"},
            {30, "超清", "https://h/v/a.f30.mp4"}};
  }
  // The table is laid out first so that its cells exist. Callers use the result unchecked, so ask
  // only for rows near the top that the table has built.
  std::shared_ptr<DUDurodiAlbumCell> row(int index) {
    overlay->albumsTableView()->layoutIfNeeded();
    return std::dynamic_pointer_cast<DUDurodiAlbumCell>(
        overlay->albumsTableView()->cellForRowAtIndexPath(IndexPath::forRow(index, 0)));
  }

  // Members are destroyed in reverse order, so the overlay goes before the screen and the home it
  // was made under.
  platform::testing::TestHome home;
  platform::testing::ScreenDriver screen;
  std::shared_ptr<DUDurodiPlayerLayerView> overlay;
};

TEST_F(DUDurodiPlayerLayerViewTest, BarsAndButtonsSitWhereTheyBelong) {
  EXPECT_EQ(overlay->topView()->frame(), (Rect{0, 0, 375, 44}));
  // The bar hangs from the bottom edge: 211 - 44 = 167.
  EXPECT_EQ(overlay->bottomView()->frame(), (Rect{0, 167, 375, 44}));
  EXPECT_EQ(overlay->backButton()->frame().minX(), 5);
  EXPECT_EQ(overlay->backButton()->frame().width(), 34);
  EXPECT_EQ(overlay->titleLabel()->frame().minX(), 50);
  // The title keeps 50 points free on both sides: 50 on the left, 375 - 325 on the right.
  EXPECT_EQ(overlay->titleLabel()->frame().maxX(), 325);
  EXPECT_EQ(overlay->closeButton()->frame().maxX(), 375 - 18);
  EXPECT_EQ(overlay->playButton()->frame(), (Rect{0, 0, 54, 44}));
  EXPECT_EQ(overlay->currentTimeLabel()->frame().minX(), 64);
  // Centred in the 44-point bar, (44 - 34) / 2 = 5, with 15 points to the right edge, so it starts
  // at 326 and the duration label ends at 316.
  EXPECT_EQ(overlay->fullScreenButton()->frame(), (Rect{375 - 15 - 34, 5, 34, 34}));
  EXPECT_EQ(overlay->durationLabel()->frame().maxX() + 10,
            overlay->fullScreenButton()->frame().minX());
  EXPECT_EQ(overlay->playSlider()->frame().minX(), overlay->currentTimeLabel()->frame().maxX() + 5);

  // Full screen puts the definition button at the right end, at x = 291 and y = (44 - 31) / 2 =
  // 6.5. The duration label then ends at 276 instead of 316. The test runs no layout pass itself
  // after the setter.
  overlay->setFullSecreen(true);
  EXPECT_EQ(overlay->sourceButton()->frame(), (Rect{375 - 20 - 64, 6.5, 64, 31}));
  EXPECT_EQ(overlay->durationLabel()->frame().maxX() + 15, overlay->sourceButton()->frame().minX());
}

TEST_F(DUDurodiPlayerLayerViewTest, ButtonsFollowTheMode) {
  struct State {
    bool fullScreen;
    bool withAlbums;
    bool fullScreenButton, sourceButton, albumsButton;
  };
  // The first two values are the input, the last three the expected visibility. A fresh view for
  // each row keeps one mode from leaking into the next, and albums are set before the mode, so the
  // mode change must take them into account.
  for (const auto& s :
       {State{false, true, true, false, false}, State{true, false, false, true, false},
        State{true, true, false, true, true}}) {
    auto view = DUDurodiPlayerLayerView::make();
    view->setFrame({0, 0, 375, 211});
    if (s.withAlbums) view->setAlbums({std::make_shared<DUDurodiAlbumsModel>()});
    view->setFullSecreen(s.fullScreen);
    EXPECT_EQ(!view->fullScreenButton()->isHidden(), s.fullScreenButton);
    EXPECT_EQ(!view->sourceButton()->isHidden(), s.sourceButton);
    EXPECT_EQ(!view->albumsButton()->isHidden(), s.albumsButton);
    if (s.fullScreen) {
      EXPECT_FALSE(view->topView()->isHidden());
    }
  }
}

TEST_F(DUDurodiPlayerLayerViewTest, TheDefinitionListRisesWithTheLowestAtTheBottom) {
  overlay->setShowSourceView(true);
  EXPECT_FALSE(overlay->sourceView()) << "no sources: no list";
  overlay->setSources(three());
  // Index 7 is past the three sources, so the overlay falls back to the first one and its button
  // shows that title.
  overlay->setCurrentSourceIndex(7);
  EXPECT_EQ(overlay->currentSourceIndex(), 0);
  EXPECT_EQ(overlay->sourceButton()->currentAttributedTitle()->string(), "标清");
  overlay->setFullSecreen(true);
  // Off before on, so that the request is a change whatever the earlier one, made without sources,
  // left behind.
  overlay->setShowSourceView(false);
  overlay->setShowSourceView(true);
  screen.advance(0.1);
  const auto button = overlay->sourceButton()->frame();
  const auto list = overlay->sourceView()->frame();
  // One row of 31 points for each source gives 93, and the list stands on the bottom bar: it runs
  // from 74 to 167.
  EXPECT_EQ(list.height(), 3 * button.height());
  EXPECT_EQ(list.maxY(), overlay->bottomView()->frame().minY());
  EXPECT_TRUE(overlay->sourceButton()->isSelected());
  const auto& rows = overlay->sourceView()->subviews();
  ASSERT_EQ(rows.size(), 3u);
  auto title = [](const std::shared_ptr<platform::View>& v) {
    return std::static_pointer_cast<platform::Button>(v)->currentAttributedTitle()->string();
  };
  // Subviews keep the order of the sources while their positions run the other way: row 2 is at 0,
  // row 0 at 2 * 31 = 62.
  EXPECT_EQ(title(rows[2]), "超清");
  EXPECT_EQ(rows[2]->frame().minY(), 0) << "the highest on top";
  EXPECT_EQ(rows[0]->frame().minY(), 2 * button.height());

  std::vector<std::string> chosen;
  overlay->setDidSelectedSource(
      [&](const DUDurodiVideoModel& source) { chosen.push_back(*source.type); });
  // The cast yields its own shared pointer, which keeps the button alive while its action closes
  // the list it belongs to.
  std::static_pointer_cast<platform::Button>(rows[1])->sendActions(
      platform::ControlEventTouchUpInside);
  EXPECT_EQ(chosen, std::vector<std::string>{"高清"});
  EXPECT_EQ(overlay->currentSourceIndex(), 1);
  EXPECT_FALSE(overlay->isShowSourceView());
  EXPECT_FALSE(overlay->sourceButton()->isSelected());
}

TEST_F(DUDurodiPlayerLayerViewTest, HidingTheBarsFadesOnlyOnAChange) {
  overlay->setHideTopView(true);
  screen.advance(0.2);
  EXPECT_EQ(overlay->topView()->alpha(), 0);
  EXPECT_EQ(overlay->backButton()->alpha(), 0);
  EXPECT_EQ(overlay->closeButton()->alpha(), 1) << "the close button is the player's";
  overlay->setHideBottomView(true);
  screen.advance(0.2);
  EXPECT_EQ(overlay->bottomView()->alpha(), 0);
  overlay->setHideBottomView(false);
  screen.advance(0.2);
  EXPECT_EQ(overlay->bottomView()->alpha(), 1);
}

TEST_F(DUDurodiPlayerLayerViewTest, TheEpisodeListNumbersAndColoursItsRows) {
  auto locked = std::make_shared<DUDurodiAlbumsModel>(DUDurodiAlbumsModel{"Lesson 2", true});
  DUDurodiAlbumsList albums;
  for (int i = 0; i < 12; ++i) {
    albums.push_back(std::make_shared<DUDurodiAlbumsModel>(
        DUDurodiAlbumsModel{"Lesson " + std::to_string(i), false}));
  }
  // The pointer is kept so that the choice at the end can be compared by identity, not by title.
  albums[2] = locked;
  overlay->setAlbums(albums);
  EXPECT_EQ(overlay->albumsLabel()->text(), "全部视频（12）");
  // Setting the same list again must not add a second count to the label.
  overlay->setAlbums(albums);
  EXPECT_EQ(overlay->albumsLabel()->text(), "全部视频（12）");

  overlay->setCurrentAlbumIndex(2);
  overlay->setShowAlbumsView(true);
  EXPECT_TRUE(overlay->isHideTopView());
  EXPECT_TRUE(overlay->isHideBottomView());
  screen.advance(0.1);
  EXPECT_EQ(overlay->albumsView()->frame(), (Rect{375 - 306, 0, 306, 211}));
  // Numbers start at zero and are padded to two digits, so the first row is 00.
  EXPECT_EQ(row(0)->numLabel()->text(), "00");
  EXPECT_EQ(row(1)->numLabel()->text(), "01");
  EXPECT_EQ(row(2)->nameLabel()->text(), "Lesson 2");
  EXPECT_FALSE(row(2)->lockedView()->isHidden()) << "locked wins over current";
  EXPECT_EQ(row(2)->numLabel()->textColor(), Color::white(0.298));
  EXPECT_EQ(row(2)->lineView()->backgroundColor(), Color::white(0.502));
  EXPECT_EQ(row(1)->numLabel()->textColor(), Color::white(0.8));
  EXPECT_EQ(row(0)->frame().height(), 59);

  overlay->setShowAlbumsView(false);
  screen.advance(0.1);
  EXPECT_TRUE(overlay->albumsView()->isHidden());
  // Changed while the list is hidden; the next showing has to bring the new colours.
  overlay->setCurrentAlbumIndex(1);
  overlay->setShowAlbumsView(true);
  screen.advance(0.1);
  EXPECT_EQ(row(1)->nameLabel()->textColor(), yq_themeColor());
  EXPECT_EQ(row(1)->lineView()->backgroundColor(), Color::rgb(151, 49, 49));

  std::vector<std::shared_ptr<DUDurodiAlbumsModel>> chosen;
  overlay->setDidSelectedAlbum([&](const auto& album) { chosen.push_back(album); });
  // Calls the table's callback directly, without a touch. The list stays open after the choice.
  overlay->didSelectRowAtIndexPath(*overlay->albumsTableView(), IndexPath::forRow(2, 0));
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_EQ(chosen[0], locked) << "a locked row is still reported";
  EXPECT_TRUE(overlay->isShowAlbumsViwe());
}

TEST(DUDurodiAlbumCellTest, AReusedRowForgetsItWasCurrent) {
  platform::testing::TestHome home;
  DUDurodiAlbumCell cell(platform::TableViewCellStyle::Default,
                         DUDurodiAlbumCell::reuseIdentifier());
  EXPECT_EQ(cell.lineView()->backgroundColor(), Color::rgb(151, 49, 49)) << "before the first draw";
  cell.setAlbum(std::make_shared<DUDurodiAlbumsModel>(DUDurodiAlbumsModel{"A", false}));
  cell.setIndex(10);
  cell.setIsCurrentAlbum(true);
  EXPECT_EQ(cell.numLabel()->text(), "10");
  EXPECT_EQ(cell.numLabel()->textColor(), yq_themeColor());
  // Reuse has to redraw as well as reset: the number text and colour must already be the plain
  // ones, before a new album is set.
  cell.prepareForReuse();
  EXPECT_FALSE(cell.isCurrentAlbum());
  EXPECT_FALSE(cell.album());
  EXPECT_EQ(cell.index(), 0);
  EXPECT_EQ(cell.numLabel()->textColor(), Color::white(0.8));
  EXPECT_EQ(cell.numLabel()->text(), "00");
}

}  // namespace
